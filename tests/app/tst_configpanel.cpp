/*
 * Drives the settings panel of the main window through TFormFixture. It covers the default values
 * and the settings file marker at first start, which fields take only digits, when the save button
 * is enabled and what a save writes. It also checks the order of the messages for empty fields at
 * start, and the window state while the system runs or after a failed start. Each test gets a
 * fresh fixture and data folder, while autostart entries go to one configuration folder kept
 * private for the whole run.
 */
#include "app/messages.h"
#include "formfixture.h"
#include "link/forwarder.h"
#include "link/lancom.h"
#include "storage/builtintexts.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace {

// The six text fields locked while the system runs.
const char *const SixFields[] = {"InterfaceEdit", "PortEdit", "WarningEdit", "TimeoutEdit", "FHostEdit", "FPortEdit"};

QByteArray SettingsHeader()
{
    // The section line named after the application key, with which the settings file starts.
    return "[" + BuiltIn::AppKey().toLatin1() + "]\n";
}

} // namespace

class TestConfigPanel : public QObject
{
    Q_OBJECT

    QTemporaryDir FConfig;
    // Recreated in init for every test, so each test has its own data folder and message records.
    std::unique_ptr<TFormFixture> F;

    QLineEdit *Edit(const char *name) const { return F->Child<QLineEdit>(name); }
    QPushButton *SaveBt() const { return F->Child<QPushButton>("SaveConfigBt"); }
    // Path of the autostart entry under the private configuration folder, named from the
    // application key.
    QString AutostartFile() const
    {
        return FConfig.path() + u"/autostart/"_qs + BuiltIn::AppKey() + u".desktop"_qs;
    }

private slots:
    void initTestCase()
    {
        // The autostart entry lives in the configuration folder: keep it private.
        qputenv("XDG_CONFIG_HOME", FConfig.path().toLocal8Bit());
    }

    void init() { F = std::make_unique<TFormFixture>(); }
    void cleanup()
    {
        F.reset();
        // The configuration folder lives for the whole run, so an entry left by one test would
        // show as checked in the next.
        QFile::remove(AutostartFile());
    }

    void firstStartShowsDefaultsAndWritesTheMarker()
    {
        F->NewForm();
        QCOMPARE(Edit("InterfaceEdit")->text(), u"0.0.0.0"_qs);
        QCOMPARE(Edit("PortEdit")->text(), u"6000"_qs);
        QCOMPARE(Edit("WarningEdit")->text(), u"2"_qs);
        QCOMPARE(Edit("TimeoutEdit")->text(), u"3"_qs);
        QCOMPARE(Edit("FHostEdit")->text(), QString());
        QCOMPARE(Edit("FPortEdit")->text(), u"6000"_qs);
        QVERIFY(!F->Child<QCheckBox>("FActivateCheck")->isChecked());
        QVERIFY(!F->Child<QCheckBox>("LaunchWinCheck")->isChecked());
        // Loading the fields is no user edit.
        QVERIFY(!SaveBt()->isEnabled());
        // The file must open with the application section, with the version marker as its first
        // key.
        const QString ini = F->ReadFile(u"zevoro.ini"_qs);
        QVERIFY2(ini.startsWith(QString::fromLatin1(SettingsHeader()) + u"Version=011000\n"_qs), qPrintable(ini));
        QVERIFY(ini.contains(u"Port=6000"_qs));
        QVERIFY(ShownMessages().isEmpty());
    }

    void oldMarkerIsRewrittenWithTheLoadedValues()
    {
        // An older marker makes the hub rewrite the section from the loaded values: the port
        // survives, OldKey is dropped, and the save button stays off.
        F->WriteFile(u"zevoro.ini"_qs, SettingsHeader() + "Version=010900\nOldKey=1\n[Configuration]\nPort=7000\n");
        F->NewForm();
        QCOMPARE(Edit("PortEdit")->text(), u"7000"_qs);
        const QString ini = F->ReadFile(u"zevoro.ini"_qs);
        QVERIFY(ini.contains(u"Version=011000"_qs));
        QVERIFY(ini.contains(u"Port=7000"_qs));
        QVERIFY(!ini.contains(u"OldKey"_qs));
        QVERIFY(!SaveBt()->isEnabled());
    }

    void fieldLooks()
    {
        F->NewForm();
        for (const char *name : SixFields)
            QCOMPARE(Edit(name)->palette().color(QPalette::Base), QColor(248, 249, 252));
        QCOMPARE(F->Child<QCheckBox>("LaunchWinCheck")->text(), u"Launch with Windows and start automatically"_qs);
        QCOMPARE(F->Child<QCheckBox>("LaunchWinCheck")->toolTip(), u"(Current user)"_qs);
        auto *link = F->Child<QLabel>("ClientLabel");
        QCOMPARE(link->text(), u"Download the latest version of ZQP Client service"_qs);
        QCOMPARE(link->palette().color(QPalette::WindowText), QColor(Qt::blue));
        QVERIFY(link->font().underline());
        QCOMPARE(link->cursor().shape(), Qt::PointingHandCursor);
    }

    void digitsOnly_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        // Letters, signs, dots and blanks are dropped while typing, e.g. "6a0-0 1" keeps 6, 0, 0
        // and 1.
        QTest::newRow("port") << u"PortEdit"_qs << u"6a0-0 1"_qs << u"6001"_qs;
        QTest::newRow("warning") << u"WarningEdit"_qs << u"1.5"_qs << u"15"_qs;
        QTest::newRow("timeout") << u"TimeoutEdit"_qs << u"x"_qs << QString();
        QTest::newRow("forward port") << u"FPortEdit"_qs << u"+80"_qs << u"80"_qs;
        // The interface and hub address fields take names, so they accept any text.
        QTest::newRow("interface takes any text") << u"InterfaceEdit"_qs << u"eth0 a-1"_qs << u"eth0 a-1"_qs;
        QTest::newRow("hub address takes any text") << u"FHostEdit"_qs << u"hub.lan"_qs << u"hub.lan"_qs;
    }

    void digitsOnly()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        F->NewForm();
        QLineEdit *edit = Edit(field.toLatin1().constData());
        // Cleared first because the form fills the field with its saved or default value.
        edit->clear();
        QTest::keyClicks(edit, typed);
        QCOMPARE(edit->text(), shown);
    }

    void saveButtonRules()
    {
        F->NewForm();
        QVERIFY(!SaveBt()->isEnabled());
        // An edit enables it and goes to the hub's fields at once.
        Edit("PortEdit")->clear();
        QTest::keyClicks(Edit("PortEdit"), u"6100"_qs);
        QVERIFY(SaveBt()->isEnabled());
        // The typed value reaches the hub at once, but the file only at a save.
        QCOMPARE(F->Hub->Fields.Port, u"6100"_qs);
        QVERIFY(!F->ReadFile(u"zevoro.ini"_qs).contains(u"Port=6100"_qs));

        SaveBt()->click();
        QVERIFY(!SaveBt()->isEnabled());
        QVERIFY(F->ReadFile(u"zevoro.ini"_qs).contains(u"Port=6100"_qs));

        // Ticking "Launch with Windows..." enables it; saving writes the autostart entry.
        F->Child<QCheckBox>("LaunchWinCheck")->click();
        QVERIFY(SaveBt()->isEnabled());
        QVERIFY(!QFile::exists(AutostartFile()));
        SaveBt()->click();
        QVERIFY(!SaveBt()->isEnabled());
        QVERIFY(QFile::exists(AutostartFile()));
        F->Child<QCheckBox>("LaunchWinCheck")->click();
        SaveBt()->click();
        QVERIFY(!QFile::exists(AutostartFile()));

        // The limits change only at a save.
        Edit("TimeoutEdit")->setText(u"0"_qs);
        QCOMPARE(F->Hub->TimeoutSeconds, 180);
        SaveBt()->click();
        QCOMPARE(F->Hub->TimeoutSeconds, 180); // 0 minutes saves as the default
        Edit("TimeoutEdit")->setText(u"5"_qs);
        SaveBt()->click();
        // Minutes turn into seconds: 5 gives 5*60 = 300.
        QCOMPARE(F->Hub->TimeoutSeconds, 300);
    }

    void launchCheckShowsTheAutostartEntry()
    {
        F->NewForm();
        F->Child<QCheckBox>("LaunchWinCheck")->click();
        SaveBt()->click();
        // A second form over the same folder reads the check box from the autostart entry, and
        // that loading does not enable the save button.
        F->NewForm();
        QVERIFY(F->Child<QCheckBox>("LaunchWinCheck")->isChecked());
        QVERIFY(!SaveBt()->isEnabled());
    }

    void activateEmptiesTheForwardingQueue()
    {
        F->NewForm();
        // One message waits in the forwarder queue; ticking the activate box empties it, sets the
        // hub's field and marks the settings as changed.
        F->Hub->Forwarder()->HandOver(1, "waiting");
        QCOMPARE(F->Hub->Forwarder()->Pending(), 1);
        F->Child<QCheckBox>("FActivateCheck")->click();
        QCOMPARE(F->Hub->Forwarder()->Pending(), 0);
        QVERIFY(F->Hub->Fields.ForwardActivate);
        QVERIFY(SaveBt()->isEnabled());
        SaveBt()->click();
        QVERIFY(F->ReadFile(u"zevoro.ini"_qs).contains(u"ForwardActivate=1"_qs));
    }

    void fieldChecks_data()
    {
        QTest::addColumn<QStringList>("emptied");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focused");
        QTest::newRow("interface") << QStringList{u"InterfaceEdit"_qs} << Msg::NoInterface() << u"InterfaceEdit"_qs;
        QTest::newRow("interface and port") << QStringList{u"InterfaceEdit"_qs, u"PortEdit"_qs}
                                            << Msg::NoInterface() << u"InterfaceEdit"_qs;
        QTest::newRow("port") << QStringList{u"PortEdit"_qs} << Msg::NoPort() << u"PortEdit"_qs;
        QTest::newRow("warning") << QStringList{u"WarningEdit"_qs} << Msg::NoWarningTime() << u"WarningEdit"_qs;
        // Fields are checked in a fixed order (interface, port, warning, timeout), so the first
        // empty one in that order is reported whatever order they were emptied in, and each start
        // shows one message.
        QTest::newRow("warning and timeout") << QStringList{u"TimeoutEdit"_qs, u"WarningEdit"_qs}
                                             << Msg::NoWarningTime() << u"WarningEdit"_qs;
        QTest::newRow("timeout") << QStringList{u"TimeoutEdit"_qs} << Msg::NoTimeout() << u"TimeoutEdit"_qs;
    }

    void fieldChecks()
    {
        QFETCH(QStringList, emptied);
        QFETCH(QString, message);
        QFETCH(QString, focused);
        TMainForm &form = F->NewForm();
        // Shown so that the focus can move to the empty field.
        form.show();
        // The loopback fields are filled first, so only the listed fields are empty.
        F->GiveLoopbackFields();
        for (const QString &name : emptied)
            Edit(name.toLatin1().constData())->clear();
        F->Child<QPushButton>("StartBt")->click();

        QCOMPARE(ShownMessages().size(), 1);
        const TShownMessage &m = ShownMessages().first();
        QCOMPARE(m.Main, message);
        QCOMPARE(m.Title, BuiltIn::MessageCaption());
        QCOMPARE(m.Second, QString());
        QCOMPARE(m.Icon, int(TaskIconInformation));
        QCOMPARE(m.Buttons, int(TaskOk));
        // The panel opens so that the empty field can take the focus.
        QVERIFY(F->Child<QWidget>("ConfigPanel")->isVisible());
        // The focus lands on the field the message names.
        QCOMPARE(form.focusWidget()->objectName(), focused);
        QVERIFY(!F->Hub->LANstarted());
        QVERIFY(!F->Hub->LANcom());
        QCOMPARE(F->Child<QPushButton>("StartBt")->text(), u"Start system"_qs);
    }

    void messagesInOrderAsFieldsAreFilled()
    {
        F->NewForm();
        for (const char *name : {"InterfaceEdit", "PortEdit", "WarningEdit", "TimeoutEdit"})
            Edit(name)->clear();
        auto *start = F->Child<QPushButton>("StartBt");
        start->click();
        Edit("InterfaceEdit")->setText(u"127.0.0.1"_qs);
        start->click();
        Edit("PortEdit")->setText(u"0"_qs);
        start->click();
        Edit("WarningEdit")->setText(u"2"_qs);
        start->click();
        Edit("TimeoutEdit")->setText(u" "_qs); // a blank counts as text: the start goes on
        start->click();
        QCOMPARE(ShownTexts(),
                 (QStringList{Msg::NoInterface(), Msg::NoPort(), Msg::NoWarningTime(), Msg::NoTimeout()}));
        QVERIFY(F->Hub->LANstarted());
    }

    void startAndStopStates()
    {
        TMainForm &form = F->NewForm();
        form.show();
        F->GiveLoopbackFields();
        auto *start = F->Child<QPushButton>("StartBt");
        auto *exitBt = F->Child<QToolButton>("ExitBt");
        // The expected running or stopped state: lock of the six fields, button text, exit button
        // visibility, and the main timer running at 60000 ms in sweep mode.
        auto checkState = [&](bool running) {
            QCOMPARE(F->Hub->LANstarted(), running);
            QCOMPARE(F->Hub->LANcom() != nullptr, running);
            QCOMPARE(start->text(), running ? u"Stop"_qs : u"Start system"_qs);
            QCOMPARE(exitBt->isVisible(), running);
            for (const char *name : SixFields)
                QCOMPARE(Edit(name)->isEnabled(), !running);
            // Never locked: the check boxes, the save button's own rules and the link.
            QVERIFY(F->Child<QCheckBox>("LaunchWinCheck")->isEnabled());
            QVERIFY(F->Child<QCheckBox>("FActivateCheck")->isEnabled());
            QVERIFY(F->Child<QLabel>("ClientLabel")->isEnabled());
            QCOMPARE(F->Hub->MainTimer()->isActive(), running);
            if (running) {
                QCOMPARE(F->Hub->MainTimer()->interval(), 60000);
                QCOMPARE(F->Hub->TimerMode, int(TimerSweep));
            }
        };
        checkState(false);
        start->click();
        checkState(true);
        // Settings can be saved while the system runs.
        F->Child<QCheckBox>("FActivateCheck")->click();
        QVERIFY(SaveBt()->isEnabled());
        SaveBt()->click();
        QVERIFY(!SaveBt()->isEnabled());
        // A second start after a stop must give the same running state, with no message at any
        // step.
        start->click();
        checkState(false);
        start->click();
        checkState(true);
        QVERIFY(ShownMessages().isEmpty());
    }

    void startFailureLeavesTheWindowStopped()
    {
        // With no local addresses the link has no network, so the start is refused with a warning.
        F->LocalAddresses.clear(); // no usable local IPv4 address
        F->NewForm();
        F->GiveLoopbackFields();
        F->Child<QPushButton>("StartBt")->click();
        QCOMPARE(ShownMessages().size(), 1);
        QCOMPARE(ShownMessages().first().Main, u"Error, you do not have local IP."_qs);
        QCOMPARE(ShownMessages().first().Icon, int(TaskIconWarning));
        QCOMPARE(ShownMessages().first().Buttons, int(TaskOk));
        QVERIFY(!F->Hub->LANstarted());
        QCOMPARE(F->Child<QPushButton>("StartBt")->text(), u"Start system"_qs);
        QVERIFY(Edit("InterfaceEdit")->isEnabled());
        // After the failed start the window is in its stopped state.
        QVERIFY(F->Child<QToolButton>("ExitBt")->isHidden());
    }

    void refusedSaveIsReportedOnceAndKeepsTheButton()
    {
        F->NewForm();
        Edit("PortEdit")->setText(u"6200"_qs);
        // A folder in the file's place refuses the write: the save reports it
        // once and the button stays enabled.
        QFile::remove(F->Folder() + u"zevoro.ini"_qs);
        QVERIFY(QDir().mkpath(F->Folder() + u"zevoro.ini/in-the-way"_qs));
        SaveBt()->click();
        QCOMPARE(ShownMessages().size(), 1);
        QCOMPARE(ShownMessages().first().Icon, int(TaskIconWarning));
        // The button stays enabled so that the unsaved edit can be saved again.
        QVERIFY(SaveBt()->isEnabled());
    }
};

QTEST_MAIN(TestConfigPanel)
#include "tst_configpanel.moc"
