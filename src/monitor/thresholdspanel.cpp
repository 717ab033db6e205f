/*
 * Builds three stacked group boxes, for memory, processor and disks, each with a monitoring box, a
 * medium and a high slider, plus an "Update display" button that only re-emits its click as a
 * signal. Every control writes its value straight into the live thresholds through CheckOf,
 * MediumOf and HighOf as it changes, and each slider's label follows it. LoadMonitorSettings
 * pushes the live values into the controls, then copies back what they show.
 */
#include "monitor/thresholdspanel.h"

#include "resources/icons.h"
#include "storage/monitorsettings.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

namespace {

struct TGroupText {
    const char16_t *Name;
    const char16_t *Caption;
    const char16_t *CheckCaption;
};

// Object names follow the controls' names: MemoryGroup, MemoryCheck, MemoryMTrack...
constexpr TGroupText Texts[] = {
    {u"Memory", u" Memory ", u"Monitor used space (physical)"},
    {u"Processor", u" Processor ", u"Monitor utilization (average)"},
    {u"Disk", u" Hard Disks ", u"Monitor used space"},
};

// Tops step by 108 px, the 102 px group height plus a 6 px gap; like Texts, this array is indexed
// by TResource in enum order.
constexpr int GroupTops[] = {8, 116, 224};

// Joins a resource name and a control suffix, e.g. "Memory" and "Group" give "MemoryGroup".
QString Name(const char16_t *resource, const char *control)
{
    return QString::fromUtf16(resource) + QLatin1StringView(control);
}

} // namespace

TThresholdsPanel::TThresholdsPanel(TThresholds *live, QWidget *parent) : QWidget(parent), FLive(live)
{
    for (int r = 0; r < ResourceCount; ++r)
        BuildGroup(TResource(r), GroupTops[r]);

    auto *update = new QPushButton(UpdateIcon(), QStringLiteral("Update display"), this);
    update->setObjectName(QStringLiteral("UpdateMonitorBt"));
    // At 332 the button sits below the last group, which ends at 224 + 102 = 326.
    update->setGeometry(80, 332, 120, 22);
    // Signal to signal: the panel only forwards the click and evaluates nothing itself.
    connect(update, &QPushButton::clicked, this, &TThresholdsPanel::UpdateMonitorBtClicked);
}

void TThresholdsPanel::BuildGroup(TResource resource, int top)
{
    const TGroupText &t = Texts[resource];
    TGroup &g = FGroups[resource];
    g.Group = new QGroupBox(QString::fromUtf16(t.Caption), this);
    g.Group->setObjectName(Name(t.Name, "Group"));
    g.Group->setGeometry(15, top, 250, 102);

    g.Check = new QCheckBox(QString::fromUtf16(t.CheckCaption), g.Group);
    g.Check->setObjectName(Name(t.Name, "Check"));
    g.Check->move(11, 21);
    g.Check->resize(230, g.Check->sizeHint().height());
    g.Check->setCursor(Qt::PointingHandCursor);
    connect(g.Check, &QCheckBox::toggled, this, [this, resource](bool on) { CheckOf(resource) = on; });

    // The medium row shows ball 1 and the high row ball 2; names expand to e.g. MemoryMTrack and
    // MemoryHLabel.
    g.MTrack = BuildRow(g, Name(t.Name, "M"), 1, 46, &g.MLabel);
    g.HTrack = BuildRow(g, Name(t.Name, "H"), 2, 70, &g.HLabel);
    connect(g.MTrack, &QSlider::valueChanged, this, [this, resource](int v) { MediumOf(resource) = v; });
    connect(g.HTrack, &QSlider::valueChanged, this, [this, resource](int v) { HighOf(resource) = v; });
}

// One threshold row: the ball of its level, the slider and its percentage.
QSlider *TThresholdsPanel::BuildRow(TGroup &g, const QString &name, int statImage, int top, QLabel **label)
{
    auto *ball = new QLabel(g.Group);
    ball->setObjectName(name + QStringLiteral("Image"));
    ball->setGeometry(11, top, 16, 16);
    ball->setPixmap(StatImage(statImage));

    auto *track = new QSlider(Qt::Horizontal, g.Group);
    track->setObjectName(name + QStringLiteral("Track"));
    track->setGeometry(29, top, 180, 18);
    track->setRange(0, 100);
    track->setSingleStep(1);
    track->setPageStep(10);
    track->setTickInterval(10);
    track->setTickPosition(QSlider::NoTicks);
    track->setCursor(Qt::PointingHandCursor);

    *label = new QLabel(QStringLiteral("0%"), g.Group);
    (*label)->setObjectName(name + QStringLiteral("Label"));
    (*label)->setGeometry(211, top + 1, 36, 16);
    QLabel *shown = *label;
    // The label is the connection's context, so the connection ends with the label; "0%" matches
    // the slider's initial 0, and 45 later shows as "45%".
    connect(track, &QSlider::valueChanged, shown,
            [shown](int v) { shown->setText(QString::number(v) + u'%'); });
    return track;
}

void TThresholdsPanel::LoadMonitorSettings()
{
    // In the file's order: disks, memory, processor. Copies first: setting a
    // control writes the live value back.
    const TThresholds loaded = *FLive;
    const struct {
        TResource R;
        bool Check;
        int Medium;
        int High;
    } order[] = {
        {Disk, loaded.DiskCheck, loaded.DiskMTrack, loaded.DiskHTrack},
        {Memory, loaded.MemoryCheck, loaded.MemoryMTrack, loaded.MemoryHTrack},
        {Processor, loaded.ProcessorCheck, loaded.ProcessorMTrack, loaded.ProcessorHTrack},
    };
    for (const auto &o : order) {
        const TGroup &g = FGroups[o.R];
        // A control whose value does not change emits nothing, so the writes below also cover
        // values the controls already showed.
        g.Check->setChecked(o.Check);
        g.MTrack->setValue(o.Medium);
        g.HTrack->setValue(o.High);
        // The sliders hold 0 to 100: the live values are what they show, also
        // where a value outside the range left a slider unmoved.
        CheckOf(o.R) = g.Check->isChecked();
        MediumOf(o.R) = g.MTrack->value();
        HighOf(o.R) = g.HTrack->value();
    }
}

bool &TThresholdsPanel::CheckOf(TResource r) const
{
    // Any value other than Memory or Processor selects the disk field; the method can be const
    // because only the pointee changes.
    return r == Memory ? FLive->MemoryCheck : r == Processor ? FLive->ProcessorCheck : FLive->DiskCheck;
}

int &TThresholdsPanel::MediumOf(TResource r) const
{
    return r == Memory ? FLive->MemoryMTrack : r == Processor ? FLive->ProcessorMTrack : FLive->DiskMTrack;
}

int &TThresholdsPanel::HighOf(TResource r) const
{
    return r == Memory ? FLive->MemoryHTrack : r == Processor ? FLive->ProcessorHTrack : FLive->DiskHTrack;
}
