/*
 * Drives TMainForm as a user would, through a TFormFixture that builds the hub and the form on a
 * temporary folder and finds controls by object name. The tests show the form, click buttons, send
 * a datagram to the running hub and read back geometry, texts, tray state and the ini files
 * written at close. Message boxes take their answers from QueuedAnswers and are recorded in
 * ShownMessages, so a test sets the answer before the click that asks. The tray is present or
 * absent as TrayAvailable says, and that must be set before NewForm builds the form.
 */
#include "app/aboutbox.h"
#include "app/floatingpanel.h"
#include "app/messages.h"
#include "formfixture.h"
#include "link/datagram.h"
#include "link/lancom.h"
#include "monitor/lamp.h"
#include "storage/builtintexts.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QToolButton>
#include <QUdpSocket>

class TestMainWindow : public QObject
{
    Q_OBJECT

    QTemporaryDir FConfig;
    // Rebuilt in each init, so every test gets a fresh folder, hub and form.
    std::unique_ptr<TFormFixture> F;

    TMainForm &ShownForm(bool trayAvailable = true)
    {
        // Read when NewForm builds the form, so it must be set first.
        F->TrayAvailable = trayAvailable;
        TMainForm &form = F->NewForm();
        form.show();
        // Only a warning, so the tests still run where the platform never reports the window as
        // exposed.
        if (!QTest::qWaitForWindowExposed(&form))
            qWarning("window not exposed");
        return form;
    }

    void StartSystem()
    {
        F->GiveLoopbackFields();
        F->Child<QPushButton>("StartBt")->click();
        // On failure the message lists the texts of any boxes shown, such as the error the start
        // reported.
        QVERIFY2(F->Hub->LANstarted(), qPrintable(ShownTexts().join(u'|')));
    }

    // Emits the icon's activated signal directly, with the reason a click would give.
    void TrayClick() { emit F->Form->Tray()->Icon()->activated(QSystemTrayIcon::Trigger); }

private slots:
    void initTestCase()
    {
        // The autostart entry lives in the configuration folder: keep it private.
        qputenv("XDG_CONFIG_HOME", FConfig.path().toLocal8Bit());
    }

    void init() { F = std::make_unique<TFormFixture>(); }
    void cleanup() { F.reset(); }

    // Layout at creation: the 32-pixel top bar spans all 750 pixels, the client list runs from row
    // 32 to row 479 and meets Bevel2, and the info list ends at column 749, the window's last.
    void windowAtStart()
    {
        TMainForm &form = ShownForm();
        QCOMPARE(form.windowTitle(), u"Kovatel - Information hub"_qs);
        QCOMPARE(form.size(), QSize(750, 480));
        QCOMPARE(form.minimumSize(), QSize(750, 350));
        QCOMPARE(form.pos(), QPoint(0, 0));
        QCOMPARE(form.palette().color(QPalette::Window), QColor(240, 240, 250));
        QCOMPARE(F->Child<QWidget>("TopPanel")->height(), 32);
        QCOMPARE(F->Child<QWidget>("TopPanel")->width(), 750);
        QCOMPARE(F->Child<QPushButton>("StartBt")->width(), 120);
        QCOMPARE(F->Child<QWidget>("InfoListView")->width(), 300);
        QCOMPARE(F->Child<QWidget>("Bevel2")->width(), 5);
        QCOMPARE(F->Child<QWidget>("InfoListView")->geometry().right(), 749);
        QCOMPARE(F->Child<QWidget>("RunLed")->size(), QSize(12, 20));
        QVERIFY(!F->Child<TLamp>("RunLed")->IsOn());
        // The lists fill the area below the bar.
        const QRect list = F->Child<QWidget>("ClientListView")->geometry();
        QCOMPARE(list.top(), 32);
        QCOMPARE(list.bottom(), 479);
        QCOMPARE(list.right() + 1, F->Child<QWidget>("Bevel2")->x());

        auto *config = F->Child<TFloatingPanel>("ConfigPanel");
        auto *monitor = F->Child<TFloatingPanel>("MonitorPanel");
        // Panel places at the 750 x 480 size; panelsKeepTheirPlaceRelativeToTheWindow checks how
        // they move on resize.
        QCOMPARE(config->geometry(), QRect(215, 94, 320, 340));
        QCOMPARE(monitor->geometry(), QRect(133, 85, 280, 360));
        QVERIFY(config->isHidden());
        QVERIFY(monitor->isHidden());
        QCOMPARE(config->palette().color(QPalette::Window), QColor(226, 234, 254));
        QCOMPARE(monitor->palette().color(QPalette::Window), QColor(226, 234, 254));

        QCOMPARE(F->Child<QLabel>("ClientsLabel")->text(), u"0"_qs);
        QCOMPARE(F->Child<QLabel>("OnlineLabel")->text(), u"0"_qs);
        // Exit shows only while the system runs (see exitConfirmation).
        QVERIFY(F->Child<QToolButton>("ExitBt")->isHidden());
        QVERIFY(!form.Tray()->IsVisible());
        QCOMPARE(form.Tray()->Icon()->toolTip(), u"ZEVoro, click to restore..."_qs);
        QVERIFY(!form.Tray()->Icon()->icon().isNull());
    }

    void controlTexts_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("hint");
        QTest::newRow("StartBt") << u"StartBt"_qs << u"Start system"_qs << QString();
        QTest::newRow("StyleBt") << u"StyleBt"_qs << u"Style"_qs << u"Change the list view style"_qs;
        QTest::newRow("MonitorBt") << u"MonitorBt"_qs << QString() << u"Resource monitor settings"_qs;
        QTest::newRow("ConfigBt") << u"ConfigBt"_qs << QString() << u"Configuration"_qs;
        QTest::newRow("AboutBt") << u"AboutBt"_qs << QString() << u"About..."_qs;
        QTest::newRow("ExitBt") << u"ExitBt"_qs << u"Exit"_qs
                                << u"Click here to close and exit the application..."_qs;
    }

    void controlTexts()
    {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QString, hint);
        // The form is not shown here, as texts, tool tips and icons can be read without it.
        F->NewForm();
        // Looked up as QAbstractButton so that push and tool buttons share one check; a row with
        // an empty hint expects no tool tip.
        auto *button = F->Form->findChild<QAbstractButton *>(name);
        QVERIFY(button);
        QCOMPARE(button->text(), caption);
        QCOMPARE(button->toolTip(), hint);
        // Picture-only buttons carry a picture.
        if (caption.isEmpty())
            QVERIFY(!button->icon().isNull());
    }

    // Each button toggles its own panel; opening the configuration panel gives InterfaceEdit the
    // focus.
    void panelToggles()
    {
        TMainForm &form = ShownForm();
        auto *configBt = F->Child<QToolButton>("ConfigBt");
        auto *monitorBt = F->Child<QToolButton>("MonitorBt");
        auto *config = F->Child<TFloatingPanel>("ConfigPanel");
        auto *monitor = F->Child<TFloatingPanel>("MonitorPanel");

        configBt->click();
        QVERIFY(config->isVisible());
        QCOMPARE(form.focusWidget(), F->Child<QWidget>("InterfaceEdit"));

        // Both panels may be open at once; the one opened last lies on top.
        monitorBt->click();
        QVERIFY(config->isVisible());
        QVERIFY(monitor->isVisible());
        // The memory group takes the focus (and hands it to its first control).
        auto *memoryGroup = F->Child<QGroupBox>("MemoryGroup");
        QVERIFY(form.focusWidget() == memoryGroup || memoryGroup->isAncestorOf(form.focusWidget()));
        const QPoint overlap = config->geometry().intersected(monitor->geometry()).center();
        // The widget under a point where the panels overlap belongs to the monitor panel, which
        // shows that the panel opened last is on top.
        QVERIFY(monitor->isAncestorOf(form.childAt(overlap)));

        // Closing the monitor panel writes monitor.ini, as it stands.
        QVERIFY(!QFile::exists(F->Folder() + u"monitor.ini"_qs));
        F->Child<QCheckBox>("MemoryCheck")->click();
        // The check box updates Thresholds at once; monitor.ini is written only when the panel
        // closes.
        QVERIFY(F->Hub->Thresholds.MemoryCheck); // at once, before any save
        monitorBt->click();
        QVERIFY(monitor->isHidden());
        QVERIFY(F->ReadFile(u"monitor.ini"_qs).contains(u"[Memory]\nMonitor=1"_qs));

        configBt->click();
        QVERIFY(config->isHidden());
    }

    // Once the system runs, opening the configuration panel must not give InterfaceEdit the focus
    // it gets while stopped (see panelToggles).
    void configPanelFocusSkipsLockedInterface()
    {
        TMainForm &form = ShownForm();
        StartSystem();
        F->Child<QToolButton>("ConfigBt")->click();
        QVERIFY(F->Child<TFloatingPanel>("ConfigPanel")->isVisible());
        QVERIFY(form.focusWidget() != F->Child<QWidget>("InterfaceEdit"));
    }

    // Drags start on Content(), the panel's background: from 215,94 a move of -100,+20 ends at
    // 115,114, and a move far up and left is clamped at the window's corner.
    void panelDraggedByItsBackground()
    {
        TMainForm &form = ShownForm();
        F->Child<QToolButton>("ConfigBt")->click();
        auto *panel = F->Child<TFloatingPanel>("ConfigPanel");
        QWidget *background = panel->Content();
        const QPoint start = panel->pos();

        // A press on a control does not move the panel.
        auto *edit = F->Child<QWidget>("InterfaceEdit");
        QTest::mousePress(edit, Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseMove(edit, QPoint(45, 35));
        QTest::mouseRelease(edit, Qt::LeftButton, {}, QPoint(45, 35));
        QCOMPARE(panel->pos(), start);

        QTest::mousePress(background, Qt::LeftButton, {}, QPoint(4, 4));
        QTest::mouseMove(background, QPoint(4 - 100, 4 + 20));
        QTest::mouseRelease(background, Qt::LeftButton, {}, QPoint(4 - 100, 4 + 20));
        QCOMPARE(panel->pos(), start + QPoint(-100, 20));

        // Never out of the window.
        QTest::mousePress(background, Qt::LeftButton, {}, QPoint(4, 4));
        QTest::mouseMove(background, QPoint(-1000, -1000));
        QTest::mouseRelease(background, Qt::LeftButton, {}, QPoint(-1000, -1000));
        QCOMPARE(panel->pos(), QPoint(0, 0));
        Q_UNUSED(form);
    }

    void panelsKeepTheirPlaceRelativeToTheWindow()
    {
        TMainForm &form = ShownForm();
        auto *config = F->Child<TFloatingPanel>("ConfigPanel");
        // Its centre (375, 264) lies at (1/2, 11/20) of the window, and stays there.
        form.resize(1000, 600);
        QTRY_COMPARE(form.size(), QSize(1000, 600));
        // At 1000 x 600 the centre is at 500 and 600 * 11 / 20 = 330; taking half the 320 x 340
        // panel off gives 340,160.
        QCOMPARE(config->geometry(), QRect(340, 160, 320, 340));
        form.resize(750, 480);
        QTRY_COMPARE(config->geometry(), QRect(215, 94, 320, 340));
        // The window cannot be made smaller than its size at creation allows.
        form.resize(300, 200);
        // The 750 x 350 minimum clamps the request at once, so no wait is needed.
        QCOMPARE(form.size(), QSize(750, 350));
    }

    // With a tray, minimising hides the window and shows the icon rather than leaving it
    // minimised; closing while running only hides it, with no Closed signal and no question.
    void minimiseAndCloseWithTray()
    {
        TMainForm &form = ShownForm(true);
        QSignalSpy closed(&form, &TMainForm::Closed);
        // Minimise hides to the tray, also while stopped.
        form.setWindowState(Qt::WindowMinimized);
        QTRY_VERIFY(!form.isVisible());
        QVERIFY(form.Tray()->IsVisible());
        QVERIFY(!(form.windowState() & Qt::WindowMinimized));

        // A click on the tray icon brings it back and the icon goes.
        TrayClick();
        QTRY_VERIFY(form.isVisible());
        QVERIFY(!form.Tray()->IsVisible());

        // A restore of a visible window only brings it to the front.
        form.PostTray(false);
        QTest::qWait(20);
        QVERIFY(form.isVisible());
        QVERIFY(!form.Tray()->IsVisible());

        // The close box while the system runs hides to the tray.
        StartSystem();
        // close() returns false because the close event is refused while the system runs.
        QVERIFY(!form.close());
        QTRY_VERIFY(!form.isVisible());
        QVERIFY(form.Tray()->IsVisible());
        QVERIFY(F->Hub->LANstarted());
        QCOMPARE(closed.count(), 0);
        QVERIFY(ShownMessages().isEmpty());

        // Back, stopped: the close box closes without a question.
        TrayClick();
        QTRY_VERIFY(form.isVisible());
        F->Child<QPushButton>("StartBt")->click();
        QVERIFY(!F->Hub->LANstarted());
        QVERIFY(form.close());
        QCOMPARE(closed.count(), 1);
        QVERIFY(form.IsClosed());
        QVERIFY(ShownMessages().isEmpty());
    }

    void minimiseAndCloseWithoutTray()
    {
        TMainForm &form = ShownForm(false);
        // Nowhere to hide: the window minimises as any other.
        form.setWindowState(Qt::WindowMinimized);
        QTest::qWait(20);
        QVERIFY(form.isVisible());
        QVERIFY(form.windowState() & Qt::WindowMinimized);
        QVERIFY(!form.Tray()->IsVisible());
        form.setWindowState(Qt::WindowNoState);

        // The close box while running asks first, as Exit does.
        StartSystem();
        // QueuedAnswers holds the answer to the next box, so it is set before each close that will
        // ask.
        QueuedAnswers() = {TaskResultNo};
        QVERIFY(!form.close());
        QCOMPARE(ShownTexts(), QStringList{Msg::ExitMain()});
        QVERIFY(form.isVisible());
        QVERIFY(F->Hub->LANstarted());
        QueuedAnswers() = {TaskResultYes};
        QVERIFY(form.close());
        QVERIFY(form.IsClosed());
        QVERIFY(!F->Hub->LANstarted());
    }

    // No and Cancel keep the system running; TaskResultNone exits as Yes does.
    void exitConfirmation_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("exits");
        QTest::newRow("Yes") << int(TaskResultYes) << true;
        QTest::newRow("No") << int(TaskResultNo) << false;
        QTest::newRow("Cancel") << int(TaskResultCancel) << false;
        QTest::newRow("no box could be shown") << int(TaskResultNone) << true;
    }

    void exitConfirmation()
    {
        QFETCH(int, answer);
        QFETCH(bool, exits);
        TMainForm &form = ShownForm();
        QSignalSpy closed(&form, &TMainForm::Closed);
        StartSystem();
        // Exit is visible only while running, which is why the system is started first.
        auto *exitBt = F->Child<QToolButton>("ExitBt");
        QVERIFY(exitBt->isVisible());
        QueuedAnswers() = {answer};
        exitBt->click();

        QCOMPARE(ShownMessages().size(), 1);
        const TShownMessage &m = ShownMessages().first();
        QCOMPARE(m.Title, BuiltIn::MessageCaption());
        QCOMPARE(m.Main, u"ZEVoro is active..."_qs);
        QCOMPARE(m.Second, u"Are you sure you wish to exit?"_qs);
        QCOMPARE(m.Icon, int(TaskIconQuestion));
        QCOMPARE(m.Buttons, TaskYes | TaskNo | TaskCancel);

        QCOMPARE(form.IsClosed(), exits);
        QCOMPARE(form.ExitConfirmed(), exits);
        QCOMPARE(closed.count(), exits ? 1 : 0);
        QCOMPARE(F->Hub->LANstarted(), !exits);
        QCOMPARE(F->Hub->LANcom() == nullptr, exits);
        // The window keys are written at close, and only then.
        QCOMPARE(F->ReadFile(u"zevoro.ini"_qs).contains(u"[Window]"_qs), exits);
    }

    void closingWritesWindowPlaceAndStyle()
    {
        // The section name comes from BuiltIn::AppKey(), so Version lands where the hub reads it.
        F->WriteFile(u"zevoro.ini"_qs, "[" + BuiltIn::AppKey().toLatin1() +
                                           "]\nVersion=011000\n[Window]\nLeft=40\nTop=30\nStyle=1\n");
        // The window opens at the stored Left and Top; the move must reach the file in the order
        // Left, Top, Style, with Style kept from the file.
        TMainForm &form = ShownForm();
        QCOMPARE(form.pos(), QPoint(40, 30));
        form.move(70, 50);
        QTRY_COMPARE(form.pos(), QPoint(70, 50));
        QVERIFY(form.close());
        const QString ini = F->ReadFile(u"zevoro.ini"_qs);
        QVERIFY2(ini.contains(u"Left=70\nTop=50\nStyle=1"_qs), qPrintable(ini));
    }

    // EndSession closes even a window hidden in the tray, with no question: it stops the system,
    // removes the icon and writes [Window].
    void sessionEndClosesWhileRunning()
    {
        TMainForm &form = ShownForm(true);
        QSignalSpy closed(&form, &TMainForm::Closed);
        StartSystem();
        // In the tray: the session end closes the hidden window all the same.
        form.setWindowState(Qt::WindowMinimized);
        QTRY_VERIFY(!form.isVisible());
        form.EndSession();
        QCOMPARE(closed.count(), 1);
        QVERIFY(ShownMessages().isEmpty());
        QVERIFY(!F->Hub->LANstarted());
        QVERIFY(!form.Tray()->IsVisible());
        QVERIFY(F->ReadFile(u"zevoro.ini"_qs).contains(u"[Window]"_qs));
    }

    void autorunStart_data()
    {
        QTest::addColumn<bool>("trayAvailable");
        QTest::addColumn<QByteArray>("interface");
        QTest::newRow("tray") << true << QByteArray("127.0.0.1");
        QTest::newRow("no tray") << false << QByteArray("127.0.0.1");
        // The empty Interface row takes the path where the autostart fails.
        QTest::newRow("empty interface") << true << QByteArray();
    }

    void autorunStart()
    {
        QFETCH(bool, trayAvailable);
        QFETCH(QByteArray, interface);
        F->WriteFile(u"zevoro.ini"_qs, "[" + BuiltIn::AppKey().toLatin1() +
                                           "]\nVersion=011000\n[Configuration]\nInterface=" + interface +
                                           "\nPort=0\n");
        F->TrayAvailable = trayAvailable;
        // NewForm(true) builds the form as autorun would: hidden, with no icon, and with the hub's
        // 30000 ms autostart timer running.
        TMainForm &form = F->NewForm(true);
        QVERIFY(!form.ShowAtStart());
        QVERIFY(!form.isVisible());
        QVERIFY(!form.Tray()->IsVisible());
        QVERIFY(F->Hub->MainTimer()->isActive());
        QCOMPARE(F->Hub->MainTimer()->interval(), 30000);

        // Calling the slot directly stands for the timer firing, so the test does not wait.
        F->Hub->TimerTimer(); // the 30 seconds have passed
        // Reachable from then on: by the tray icon, or where there is none by the window.
        QCOMPARE(form.Tray()->IsVisible(), trayAvailable);
        QCOMPARE(form.isVisible(), !trayAvailable);
        // An empty Interface ends the autostart with the NoInterface message and no timer;
        // otherwise the system runs and the timer moves to the 60000 ms sweep.
        if (interface.isEmpty()) {
            QCOMPARE(ShownTexts(), QStringList{Msg::NoInterface()});
            QVERIFY(!F->Hub->LANstarted());
            QVERIFY(!F->Hub->MainTimer()->isActive());
        } else {
            QVERIFY(ShownMessages().isEmpty());
            QVERIFY(F->Hub->LANstarted());
            QCOMPARE(F->Child<QPushButton>("StartBt")->text(), u"Stop"_qs);
            QCOMPARE(F->Hub->MainTimer()->interval(), 60000);
        }
    }

    // The lamp stays off while stopped, lights and goes out again within 2.5-second windows while
    // running, and after the stop goes out and stays out.
    void lampBlinksWhileRunning()
    {
        ShownForm();
        auto *lamp = F->Child<TLamp>("RunLed");
        // Waiting first shows that the stopped lamp stays off over time, not just at one instant.
        QTest::qWait(1200);
        QVERIFY(!lamp->IsOn());
        StartSystem();
        QTRY_VERIFY_WITH_TIMEOUT(lamp->IsOn(), 2500);
        QTRY_VERIFY_WITH_TIMEOUT(!lamp->IsOn(), 2500);
        QTRY_VERIFY_WITH_TIMEOUT(lamp->IsOn(), 2500);
        F->Child<QPushButton>("StartBt")->click();
        QTRY_VERIFY_WITH_TIMEOUT(!lamp->IsOn(), 2500);
        QTest::qWait(1200);
        QVERIFY(!lamp->IsOn());
    }

    void countersFollowTheClients()
    {
        ShownForm();
        StartSystem();
        QUdpSocket sender;
        // Built by hand: u"pc-01" is five UTF-16 code units, and 10 bytes take them without the
        // terminating zero.
        const QByteArray report = "CN=" + QByteArray(reinterpret_cast<const char *>(u"pc-01"), 10) + ";";
        sender.writeDatagram(EncodeDatagram(1, 0, report), QHostAddress::LocalHost, F->Hub->LANcom()->ReceivePort());
        QTRY_COMPARE(F->Child<QLabel>("ClientsLabel")->text(), u"1"_qs);
        QTRY_COMPARE_WITH_TIMEOUT(F->Child<QLabel>("OnlineLabel")->text(), u"1"_qs, 2500);
        // EndSession closes the form and its hub, so the next form on the same folder loads the
        // client from what was written.
        F->Form->EndSession();

        // Restored at the next start: counted, but timed out, so none on-line.
        ShownForm();
        QCOMPARE(F->Child<QLabel>("ClientsLabel")->text(), u"1"_qs);
        // The wait gives the on-line counter time to update; it must stay 0 for a restored,
        // timed-out client.
        QTest::qWait(1200);
        QCOMPARE(F->Child<QLabel>("OnlineLabel")->text(), u"0"_qs);
    }

    // The click blocks in the box's own event loop; the zero-delay timer runs inside that loop,
    // reads the title and closes the box, so the click returns and the title can be checked.
    void aboutBoxIsModal()
    {
        TMainForm &form = ShownForm();
        QString title;
        QTimer::singleShot(0, this, [&title] {
            QWidget *box = QApplication::activeModalWidget();
            if (auto *about = qobject_cast<TAboutForm *>(box)) {
                title = about->windowTitle();
                about->close();
            }
        });
        F->Child<QToolButton>("AboutBt")->click();
        QCOMPARE(title, u"About..."_qs);
        QVERIFY(form.findChildren<TAboutForm *>().isEmpty()); // destroyed when closed
    }
};

// A full application object, as the form and its widgets need one.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
