#pragma once

#include "app/traycontrol.h"

#include <QWidget>

class QFrame;
class QTimer;
class TConfigPanel;
class TDetailsView;
class TClientListView;
class TFloatingPanel;
class THub;
class TThresholdsPanel;
class TTopBar;
class TTrayControl;

// How the window starts.
struct TMainFormOptions {
    QString DataFolder;          // with its closing "/", or empty for bare file names
    bool Autorun = false;        // start hidden; the system starts 30 s later
    TTrayControl::TAvailability TrayAvailable; // empty: ask the desktop
};

// The main window: a face of one THub. It puts the hub together in the
// window's creation order, shows its clients, settings and thresholds, hides
// to the tray, and closes the hub in order. Closing is final; the window then
// emits Closed.
class TMainForm : public QWidget
{
    Q_OBJECT

public:
    TMainForm(THub *hub, const TMainFormOptions &options, QWidget *parent = nullptr);
    ~TMainForm() override;

    // False after an autorun start: the window stays hidden until the
    // autostart tick.
    bool ShowAtStart() const { return !FAutorun; }
    bool ExitConfirmed() const { return FExitConfirmed; }
    bool IsClosed() const { return FClosed; }
    TTrayControl *Tray() const { return FTray; }
    TClientListView *ClientListView() const { return FClientListView; }

    // The start button's handler: the field check, then start or stop.
    void StartStopSystem();
    void ExitBtClick();
    // The session ends (log-off, shut-down, a termination signal): the
    // closing steps run also while the system runs.
    void EndSession();
    // Hides to the tray (hide) or comes back from it; deferred to the event
    // loop like a posted message.
    void PostTray(bool hide);
    // The closing steps: link destroyed, clients written and released, window
    // position and list style written. Runs once.
    void CloseSteps();

signals:
    void Closed();

protected:
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void BuildPanels();
    void ConnectControls();
    void ApplyRunState(bool running);
    // The exit question while the system runs: true to go on closing.
    bool ConfirmExit();
    void HubTray(bool hide);
    void BringToFront();
    void ConfigBtClick();
    void MonitorBtClick();
    void AboutBtClick();
    void AutostartTick();
    void LedTimerTimer();
    void WriteFailed(const QString &message);

    THub *FHub;
    bool FAutorun;
    bool FExitConfirmed = false;
    bool FSessionEnding = false;
    bool FClosed = false;
    int FOnlineShown = 0; // the last count shown by OnlineLabel
    TTopBar *FTopBar = nullptr;
    TClientListView *FClientListView = nullptr;
    QFrame *FBevel2 = nullptr;
    TDetailsView *FInfoListView = nullptr;
    TConfigPanel *FConfig = nullptr;
    TThresholdsPanel *FThresholds = nullptr;
    TFloatingPanel *FConfigPanel = nullptr;
    TFloatingPanel *FMonitorPanel = nullptr;
    TTrayControl *FTray = nullptr;
    QTimer *FLedTimer = nullptr;
};
