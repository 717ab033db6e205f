#include "app/configpanel.h"

#include "app/linklabel.h"
#include "desktop/openurl.h"
#include "storage/builtintexts.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

namespace {

QLabel *Caption(const char16_t *text)
{
    return new QLabel(QString::fromUtf16(text));
}

} // namespace

TConfigPanel::TConfigPanel(THub *hub, QWidget *parent) : QWidget(parent), FHub(hub)
{
    FInterfaceEdit = AddEdit("InterfaceEdit", false, &THubSettings::Interface);
    FPortEdit = AddEdit("PortEdit", true, &THubSettings::Port);
    FWarningEdit = AddEdit("WarningEdit", true, &THubSettings::Warningtime);
    FTimeoutEdit = AddEdit("TimeoutEdit", true, &THubSettings::Timeout);
    FFHostEdit = AddEdit("FHostEdit", false, &THubSettings::ForwardHost);
    FFPortEdit = AddEdit("FPortEdit", true, &THubSettings::ForwardPort);

    auto *top = new QGridLayout;
    top->setHorizontalSpacing(8);
    top->setVerticalSpacing(6);
    top->addWidget(Caption(u"Interface:"), 0, 0);
    top->addWidget(FInterfaceEdit, 0, 1, 1, 2);
    top->addWidget(Caption(u"Port:"), 1, 0);
    top->addWidget(FPortEdit, 1, 1);
    top->addWidget(Caption(u"UDP"), 1, 2);
    top->addWidget(Caption(u"Warning time:"), 2, 0);
    top->addWidget(FWarningEdit, 2, 1);
    top->addWidget(Caption(u"minutes"), 2, 2);
    top->addWidget(Caption(u"Timeout:"), 3, 0);
    top->addWidget(FTimeoutEdit, 3, 1);
    top->addWidget(Caption(u"minutes"), 3, 2);
    top->setColumnStretch(2, 1);

    auto *forward = new QGroupBox(QStringLiteral(" Forward received data to another hub "));
    forward->setObjectName(QStringLiteral("ForwardGroup"));
    FFActivateCheck = new QCheckBox(QStringLiteral("Activate"));
    FFActivateCheck->setObjectName(QStringLiteral("FActivateCheck"));
    auto *fg = new QGridLayout(forward);
    fg->setHorizontalSpacing(8);
    fg->setVerticalSpacing(6);
    fg->addWidget(Caption(u"Hub address:"), 0, 0);
    fg->addWidget(FFHostEdit, 0, 1, 1, 2);
    fg->addWidget(Caption(u"Port:"), 1, 0);
    fg->addWidget(FFPortEdit, 1, 1);
    fg->addWidget(Caption(u"UDP"), 1, 2);
    fg->addWidget(FFActivateCheck, 2, 0, 1, 3);
    fg->setColumnStretch(2, 1);

    FLaunchWinCheck = new QCheckBox(QStringLiteral("Launch with Windows and start automatically"));
    FLaunchWinCheck->setObjectName(QStringLiteral("LaunchWinCheck"));
    FLaunchWinCheck->setToolTip(QStringLiteral("(Current user)"));

    FSaveConfigBt = new QPushButton(QStringLiteral("Save configuration"));
    FSaveConfigBt->setObjectName(QStringLiteral("SaveConfigBt"));
    FSaveConfigBt->setEnabled(false);

    auto *clientLabel = new TLinkLabel(QStringLiteral("Download the latest version of ZQP Client service"));
    clientLabel->setObjectName(QStringLiteral("ClientLabel"));
    QPalette blue = clientLabel->palette();
    blue.setColor(QPalette::WindowText, Qt::blue);
    clientLabel->setPalette(blue);
    QFont underlined = clientLabel->font();
    underlined.setUnderline(true);
    clientLabel->setFont(underlined);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 16, 12);
    column->setSpacing(8);
    column->addLayout(top);
    column->addSpacing(4);
    column->addWidget(forward);
    column->addSpacing(2);
    column->addWidget(FLaunchWinCheck);
    column->addWidget(FSaveConfigBt, 0, Qt::AlignLeft);
    column->addStretch(1);
    column->addWidget(clientLabel);

    connect(FLaunchWinCheck, &QCheckBox::clicked, this, &TConfigPanel::CheckClick);
    connect(FFActivateCheck, &QCheckBox::clicked, this, &TConfigPanel::FActivateCheckClick);
    connect(FSaveConfigBt, &QPushButton::clicked, this, &TConfigPanel::SaveConfigBtClick);
    connect(clientLabel, &TLinkLabel::Clicked, this, &TConfigPanel::ClientLabelClick);
}

QLineEdit *TConfigPanel::AddEdit(const char *name, bool digitsOnly, QString THubSettings::*field)
{
    auto *edit = new QLineEdit;
    edit->setObjectName(QLatin1StringView(name));
    QPalette p = edit->palette();
    p.setColor(QPalette::Base, QColor(248, 249, 252));
    edit->setPalette(p);
    if (digitsOnly) {
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
        edit->setMaximumWidth(64);
    }
    connect(edit, &QLineEdit::textChanged, this, [this, field](const QString &text) {
        FHub->Fields.*field = text;
        EditChange();
    });
    return edit;
}

void TConfigPanel::LoadSettings()
{
    FSettingsLoading = true;
    const THubSettings s = FHub->Fields; // a copy: each field writes back as it is set
    FLaunchWinCheck->setChecked(FHub->LaunchWinCheck);
    FInterfaceEdit->setText(s.Interface);
    FPortEdit->setText(s.Port);
    FWarningEdit->setText(s.Warningtime);
    FTimeoutEdit->setText(s.Timeout);
    FFHostEdit->setText(s.ForwardHost);
    FFPortEdit->setText(s.ForwardPort);
    FFActivateCheck->setChecked(s.ForwardActivate);
    FSettingsLoading = false;
}

void TConfigPanel::LockFields(bool locked)
{
    for (QLineEdit *e : {FInterfaceEdit, FPortEdit, FWarningEdit, FTimeoutEdit, FFHostEdit, FFPortEdit})
        e->setEnabled(!locked);
}

QLineEdit *TConfigPanel::FieldOf(TMissingField field) const
{
    switch (field) {
    case TMissingField::Interface:
        return FInterfaceEdit;
    case TMissingField::Port:
        return FPortEdit;
    case TMissingField::Warning:
        return FWarningEdit;
    case TMissingField::Timeout:
        return FTimeoutEdit;
    case TMissingField::None:
        break;
    }
    return nullptr;
}

void TConfigPanel::EditChange()
{
    if (!FSettingsLoading && !FSaveConfigBt->isEnabled())
        FSaveConfigBt->setEnabled(true);
}

void TConfigPanel::CheckClick()
{
    FHub->LaunchWinCheck = FLaunchWinCheck->isChecked();
    EditChange();
}

void TConfigPanel::FActivateCheckClick()
{
    // The datagrams waiting to be forwarded are dropped.
    FHub->ForwardActivateClicked(FFActivateCheck->isChecked());
    EditChange();
}

void TConfigPanel::SaveConfigBtClick()
{
    // A refused write is reported by the hub; the button then stays enabled.
    if (FHub->SaveSettings())
        FSaveConfigBt->setEnabled(false);
}

void TConfigPanel::ClientLabelClick()
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    OpenUrl(BuiltIn::ClientDownloadUrl()); // a failure is not reported
}
