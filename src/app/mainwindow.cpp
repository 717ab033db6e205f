/*
 * The main window over a THub: a top bar with buttons and counters, the client list beside a fixed
 * details pane, two floating panels for thresholds and configuration, and a tray control. The
 * constructor initialises the hub, so the window's position and list style come from the loaded
 * settings. Start and stop go through the hub, and the window only mirrors the result in the top
 * bar and the config fields. Closing while the link runs hides the window to the tray or asks
 * first, and the real close runs CloseSteps once. A one-second timer blinks the run lamp and
 * refreshes the on-line count.
 */
#include "app/mainwindow.h"

#include "app/aboutbox.h"
#include "app/configpanel.h"
#include "app/floatingpanel.h"
#include "app/hub.h"
#include "app/messages.h"
#include "app/topbar.h"
#include "clients/client.h"
#include "desktop/taskmessage.h"
#include "monitor/clientlistview.h"
#include "monitor/detailsview.h"
#include "monitor/lamp.h"
#include "monitor/thresholdspanel.h"
#include "resources/icons.h"
#include "storage/builtintexts.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

void Inform(QWidget *owner, const QString &text, int icon)
{
    TaskMessage(owner, BuiltIn::MessageCaption(), text, QString(), icon, TaskOk);
}

} // namespace

TMainForm::TMainForm(THub *hub, const TMainFormOptions &options, QWidget *parent)
    : QWidget(parent), FHub(hub), FAutorun(options.Autorun)
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Kovatel - Information hub"));
    setWindowIcon(AppIcon());
    QPalette colours = palette();
    colours.setColor(QPalette::Window, QColor(240, 240, 250));
    setPalette(colours);
    setAutoFillBackground(true);
    QFont small = font();
    small.setPointSize(8);
    setFont(small);
    resize(750, 480);
    // The window sits at 0,0 first because x() and y() are passed to Initialise as the default
    // left and top.
    move(0, 0);

    FTopBar = new TTopBar(this);
    FClientListView = new TClientListView(hub, this);
    FClientListView->setObjectName(QStringLiteral("ClientListView"));
    FBevel2 = new QFrame(this);
    FBevel2->setObjectName(QStringLiteral("Bevel2"));
    FBevel2->setFrameStyle(QFrame::Panel | QFrame::Raised);
    FBevel2->setFixedWidth(5);
    FInfoListView = new TDetailsView(this);
    FInfoListView->setObjectName(QStringLiteral("InfoListView"));
    FInfoListView->setFixedWidth(300);

    auto *lists = new QHBoxLayout;
    lists->setContentsMargins(0, 0, 0, 0);
    lists->setSpacing(0);
    lists->addWidget(FClientListView, 1);
    lists->addWidget(FBevel2);
    lists->addWidget(FInfoListView);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(FTopBar);
    column->addLayout(lists, 1);

    FTray = new TTrayControl(options.TrayAvailable, this);
    FLedTimer = new QTimer(this);
    FLedTimer->setInterval(1000);

    // Start-up messages (a refused write of the version check) need the window.
    connect(FHub, &THub::WriteFailed, this, &TMainForm::WriteFailed);
    connect(FHub, &THub::AutostartTick, this, &TMainForm::AutostartTick);

    // Many stored clients are loaded into the list unsorted, then sorted once.
    FClientListView->SetSortingEnabled(false);
    FHub->Initialise(options.DataFolder, options.Autorun, x(), y());
    move(FHub->Fields.Left, FHub->Fields.Top);
    FClientListView->SetViewStyle(FHub->Fields.Style);
    FClientListView->SetSortingEnabled(true);
    // The minimum width is pinned to the current width, with a minimum height of 350.
    setMinimumSize(width(), 350);

    BuildPanels();
    ConnectControls();
    // The stored clients were loaded before the counter was connected.
    FTopBar->ClientsLabel->setText(QString::number(FClientListView->RowCount()));
    FLedTimer->start();
}

TMainForm::~TMainForm() = default;

void TMainForm::BuildPanels()
{
    const QColor panelColour(226, 234, 254);
    // The thresholds panel gets a pointer to the hub's live thresholds, the same ones ClientStatus
    // and the details pane read.
    FThresholds = new TThresholdsPanel(&FHub->Thresholds);
    FMonitorPanel = new TFloatingPanel(FThresholds, QRect(133, 85, 280, 360), this);
    FMonitorPanel->setObjectName(QStringLiteral("MonitorPanel"));
    FConfig = new TConfigPanel(FHub);
    FConfigPanel = new TFloatingPanel(FConfig, QRect(215, 94, 320, 340), this);
    FConfigPanel->setObjectName(QStringLiteral("ConfigPanel"));
    for (TFloatingPanel *panel : {FMonitorPanel, FConfigPanel}) {
        QPalette p = panel->palette();
        p.setColor(QPalette::Window, panelColour);
        panel->setPalette(p);
    }
    // Both panels load their values only after the hub has read the files.
    FConfig->LoadSettings();
    FThresholds->LoadMonitorSettings();
}

void TMainForm::ConnectControls()
{
    connect(FTopBar->StartBt, &QPushButton::clicked, this, &TMainForm::StartStopSystem);
    connect(FTopBar->StyleBt, &QPushButton::clicked, FClientListView, &TClientListView::ToggleStyle);
    connect(FTopBar->MonitorBt, &QToolButton::toggled, this, &TMainForm::MonitorBtClick);
    connect(FTopBar->ConfigBt, &QToolButton::toggled, this, &TMainForm::ConfigBtClick);
    connect(FTopBar->AboutBt, &QToolButton::clicked, this, &TMainForm::AboutBtClick);
    connect(FTopBar->ExitBt, &QToolButton::clicked, this, &TMainForm::ExitBtClick);
    connect(FClientListView, &TClientListView::ClientCountChanged, FTopBar->ClientsLabel,
            [this](int count) { FTopBar->ClientsLabel->setText(QString::number(count)); });
    // A null client clears the details pane.
    connect(FClientListView, &TClientListView::DetailsChanged, FInfoListView, [this](const TClient *client) {
        if (client)
            FInfoListView->ShowClientDetails(client, FHub->Thresholds);
        else
            FInfoListView->ClearClientDetails();
    });
    connect(FThresholds, &TThresholdsPanel::UpdateMonitorBtClicked, FClientListView,
            &TClientListView::RefreshStatusImages);
    // A tray click restores the window through the queued HubTray.
    connect(FTray, &TTrayControl::Clicked, this, [this] { PostTray(false); });
    connect(FLedTimer, &QTimer::timeout, this, &TMainForm::LedTimerTimer);
}

void TMainForm::StartStopSystem()
{
    const int result = FHub->StartStopSystem();
    if (result == StartFieldMissing) {
        // The hub only reports that some field is missing; CheckFields names which one.
        const TMissingField field = FHub->CheckFields();
        Inform(this, THub::MissingFieldMessage(field), TaskIconInformation);
        // The field lies on the configuration panel: open it so the field can take the focus.
        FTopBar->ConfigBt->setChecked(true);
        if (QLineEdit *edit = FConfig->FieldOf(field))
            edit->setFocus();
        return;
    }
    // Any other result is a link failure and leaves the run state untouched.
    if (result == StartOk)
        ApplyRunState(true);
    else if (result == StartStopped)
        ApplyRunState(false);
    else
        Inform(this, THub::StartResultMessage(result), TaskIconWarning);
}

void TMainForm::ApplyRunState(bool running)
{
    FTopBar->ShowRunning(running);
    FConfig->LockFields(running);
}

bool TMainForm::ConfirmExit()
{
    // Only a running link asks; with the link stopped, exit goes straight on.
    if (!FHub->LANstarted())
        return true;
    const int answer = TaskMessage(this, BuiltIn::MessageCaption(), Msg::ExitMain(), Msg::ExitSecond(),
                                   TaskIconQuestion, TaskYes | TaskNo | TaskCancel);
    // Yes goes on, and so does 0: no box could be shown to ask.
    return answer != TaskResultNo && answer != TaskResultCancel;
}

void TMainForm::ExitBtClick()
{
    if (!ConfirmExit())
        return;
    // The flag lets closeEvent skip both the tray and the question.
    FExitConfirmed = true;
    close();
}

void TMainForm::EndSession()
{
    // A session end closes without asking and without hiding to the tray.
    FSessionEnding = true;
    close();
}

void TMainForm::closeEvent(QCloseEvent *event)
{
    // A close that arrives after CloseSteps has run passes straight through without hiding or
    // asking again.
    if (!FClosed && FHub->LANstarted() && !FExitConfirmed && !FSessionEnding) {
        if (FTray->Available()) {
            event->ignore();
            PostTray(true);
            return;
        }
        // No tray to hide in: closing would end the running hub, so it asks as Exit does.
        if (!ConfirmExit()) {
            event->ignore();
            return;
        }
        FExitConfirmed = true;
    }
    CloseSteps();
    event->accept();
    emit Closed();
}

void TMainForm::CloseSteps()
{
    // Runs once; later closes skip it.
    if (FClosed)
        return;
    FClosed = true;
    FLedTimer->stop();
    // The hub closes before the window keys are written, since Close leaves those to the caller.
    FHub->Close();
    FHub->WriteWindowSettings(x(), y(), FClientListView->ViewStyle());
    FTray->SetVisible(false);
}

void TMainForm::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Minimising hides to the tray, where there is one; elsewhere the window
    // minimises as any other.
    if (event->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMinimized) &&
        FTray->Available())
        PostTray(true);
}

void TMainForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    FClientListView->ApplyListBackground();
}

void TMainForm::PostTray(bool hide)
{
    // Hiding and showing are queued, so they run after the current close or state-change event has
    // finished.
    QMetaObject::invokeMethod(this, [this, hide] { HubTray(hide); }, Qt::QueuedConnection);
}

void TMainForm::HubTray(bool hide)
{
    if (FClosed)
        return;
    if (hide) {
        FTray->SetVisible(true);
        // The minimised flag is cleared so the window comes back normal when it is restored from
        // the tray.
        setWindowState(windowState() & ~Qt::WindowMinimized);
        if (isVisible())
            this->hide();
        return;
    }
    FTray->SetVisible(false);
    // An already visible window is raised by a further queued call; a hidden one is shown.
    if (isVisible())
        QMetaObject::invokeMethod(this, &TMainForm::BringToFront, Qt::QueuedConnection);
    else
        show();
    activateWindow();
}

void TMainForm::BringToFront()
{
    setWindowState(windowState() & ~Qt::WindowMinimized);
    raise();
    activateWindow();
}

void TMainForm::ConfigBtClick()
{
    const bool down = FTopBar->ConfigBt->isChecked();
    FConfigPanel->setVisible(down);
    if (!down)
        return;
    FConfigPanel->raise();
    // The interface field takes the focus only while it is enabled.
    if (FConfig->InterfaceEdit()->isEnabled())
        FConfig->InterfaceEdit()->setFocus();
}

void TMainForm::MonitorBtClick()
{
    const bool down = FTopBar->MonitorBt->isChecked();
    FMonitorPanel->setVisible(down);
    if (down) {
        FMonitorPanel->raise();
        FThresholds->MemoryGroup()->setFocus();
    } else {
        // Thresholds are written when the monitor panel is closed.
        FHub->SaveMonitorSettings();
    }
}

void TMainForm::AboutBtClick()
{
    TAboutForm about(this);
    // The about box is modal and lives only for this call.
    about.exec();
}

void TMainForm::AutostartTick()
{
    // Hidden after an autorun start: the tray icon makes the hub reachable;
    // without a tray the window itself comes up.
    if (!isVisible()) {
        if (FTray->Available())
            FTray->SetVisible(true);
        else
            show();
    } else {
        // A visible window needs no tray icon.
        FTray->SetVisible(false);
    }
    // Starts as the Start button would, including the missing-field message.
    StartStopSystem();
}

void TMainForm::LedTimerTimer()
{
    // Nothing is updated while hidden, and the list's Tick is not called then either.
    if (!isVisible())
        return;
    TLamp *lamp = FTopBar->RunLed;
    // While running, the lamp toggles every second; when stopped, it is switched off once.
    if (FHub->LANstarted())
        lamp->SetOn(!lamp->IsOn());
    else if (lamp->IsOn())
        lamp->SetOn(false);
    const int count = FClientListView->Tick();
    // The label is rewritten only when the count changes.
    if (count != FOnlineShown) {
        FOnlineShown = count;
        FTopBar->OnlineLabel->setText(QString::number(count));
    }
}

void TMainForm::WriteFailed(const QString &message)
{
    Inform(this, message, TaskIconWarning);
}
