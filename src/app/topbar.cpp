/*
 * Builds the top bar's widgets and lays them out in one row: the start button and its lamp, Style
 * and the two panel toggles, the client and online counters, then About and Exit after a stretch.
 * Two local helpers give the toggles and the grey counters a common look. ShowRunning changes the
 * start button's caption and icon and shows Exit only while running. The constructor calls
 * ShowRunning once, so the bar starts in the stopped state.
 */
#include "app/topbar.h"

#include "monitor/lamp.h"
#include "resources/icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>

namespace {

QToolButton *ToggleButton(const char *name, const QIcon &icon, const char16_t *hint)
{
    auto *b = new QToolButton;
    b->setObjectName(QLatin1StringView(name));
    b->setIcon(icon);
    b->setCheckable(true); // each its own group: both panels may be open at once
    b->setToolTip(QString::fromUtf16(hint));
    b->setFixedSize(26, 24);
    return b;
}

QLabel *CountLabel(const char *name)
{
    auto *l = new QLabel(QStringLiteral("0"));
    l->setObjectName(QLatin1StringView(name));
    // A copy of the label's palette with grey text, so only this label changes.
    QPalette grey = l->palette();
    grey.setColor(QPalette::WindowText, QColor(128, 128, 128));
    l->setPalette(grey);
    // Reserves the width of five digits, so counts up to 99999 do not widen the label and push the
    // widgets to its right.
    l->setMinimumWidth(l->fontMetrics().horizontalAdvance(QStringLiteral("00000")));
    return l;
}

} // namespace

TTopBar::TTopBar(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("TopPanel"));
    setFixedHeight(32);

    StartBt = new QPushButton;
    StartBt->setObjectName(QStringLiteral("StartBt"));
    StartBt->setFixedSize(120, 24);
    RunLed = new TLamp;
    RunLed->setObjectName(QStringLiteral("RunLed"));
    StyleBt = new QPushButton(StyleIcon(), QStringLiteral("Style"));
    StyleBt->setObjectName(QStringLiteral("StyleBt"));
    StyleBt->setToolTip(QStringLiteral("Change the list view style"));
    StyleBt->setFixedHeight(24);
    MonitorBt = ToggleButton("MonitorBt", MonitorIcon(), u"Resource monitor settings");
    ConfigBt = ToggleButton("ConfigBt", ConfigIcon(), u"Configuration");
    ClientsLabel = CountLabel("ClientsLabel");
    OnlineLabel = CountLabel("OnlineLabel");

    AboutBt = new QToolButton;
    AboutBt->setObjectName(QStringLiteral("AboutBt"));
    AboutBt->setIcon(AboutIcon());
    AboutBt->setAutoRaise(true);
    AboutBt->setToolTip(QStringLiteral("About..."));
    AboutBt->setFixedSize(26, 24);

    ExitBt = new QToolButton;
    ExitBt->setObjectName(QStringLiteral("ExitBt"));
    ExitBt->setText(QStringLiteral("Exit"));
    ExitBt->setAutoRaise(true);
    ExitBt->setCursor(Qt::PointingHandCursor);
    ExitBt->setToolTip(QStringLiteral("Click here to close and exit the application..."));
    QPalette navy = ExitBt->palette();
    // Navy text is set on this button's own palette copy, so other buttons keep the default
    // colour.
    navy.setColor(QPalette::ButtonText, QColor(0, 0, 128));
    ExitBt->setPalette(navy);
    ExitBt->setFixedHeight(24);
    ExitBt->hide(); // shown while the system runs

    // The layout is installed on this frame, and addWidget reparents each widget to the bar, so
    // they are all released with it.
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(4, 4, 6, 4);
    row->setSpacing(4);
    row->addWidget(StartBt);
    row->addWidget(RunLed);
    row->addSpacing(8);
    row->addWidget(StyleBt);
    row->addWidget(MonitorBt);
    row->addWidget(ConfigBt);
    row->addSpacing(16);
    row->addWidget(new QLabel(QStringLiteral("Clients:")));
    row->addWidget(ClientsLabel);
    row->addSpacing(8);
    row->addWidget(new QLabel(QStringLiteral("Online:")));
    row->addWidget(OnlineLabel);
    // The stretch takes all spare width, which keeps About and Exit at the right edge.
    row->addStretch(1);
    row->addWidget(AboutBt);
    row->addWidget(ExitBt);

    // Gives the start button its first caption and icon; without this call the button would be
    // blank.
    ShowRunning(false);
}

void TTopBar::ShowRunning(bool running)
{
    StartBt->setText(running ? QStringLiteral("Stop") : QStringLiteral("Start system"));
    StartBt->setIcon(running ? StopIcon() : StartIcon());
    ExitBt->setVisible(running);
}

void TTopBar::paintEvent(QPaintEvent *event)
{
    // The frame paints itself first, so the line drawn next lies on top.
    QFrame::paintEvent(event);
    // A thin line parts the bar from the lists below.
    QPainter p(this);
    p.setPen(palette().color(QPalette::Mid));
    // height() - 1 is the last pixel row inside the widget; height() itself would fall outside it.
    p.drawLine(0, height() - 1, width(), height() - 1);
}
