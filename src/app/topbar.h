#pragma once

#include <QFrame>

class QLabel;
class QPushButton;
class QToolButton;
class TLamp;

// The main window's top bar, 32 pixels high: the command buttons and the
// counters. The window connects the controls; the bar only holds them.
class TTopBar : public QFrame
{
    Q_OBJECT

public:
    explicit TTopBar(QWidget *parent = nullptr);

    // Caption and picture of the start button for the system's state.
    void ShowRunning(bool running);

    QPushButton *StartBt;
    TLamp *RunLed;
    QPushButton *StyleBt;
    QToolButton *MonitorBt;
    QToolButton *ConfigBt;
    QLabel *ClientsLabel;
    QLabel *OnlineLabel;
    QToolButton *AboutBt;
    QToolButton *ExitBt;

protected:
    void paintEvent(QPaintEvent *event) override;
};
