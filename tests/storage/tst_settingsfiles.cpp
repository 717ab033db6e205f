/*
 * Checks the settings layer built on TIniFile. ReadHubSettings and WriteHubSettings, with
 * WriteWindowSettings, cover the hub file, and LoadMonitorSettings and SaveMonitorSettings cover
 * the thresholds. LoadedSeconds and SavedSeconds turn a minutes field into seconds. Each test uses
 * its own file name in one temporary folder, which is not emptied between tests.
 */
#include "storage/hubsettings.h"
#include "storage/inifile.h"
#include "storage/monitorsettings.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestSettingsFiles : public QObject
{
    Q_OBJECT

    QTemporaryDir FDir;
    QString Path(const char *name) { return FDir.filePath(QLatin1StringView(name)); }
    // Writes raw bytes, so tests can supply CRLF line ends and values that do not parse.
    static void WriteText(const QString &path, const QByteArray &text)
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }

private slots:
    // Minutes are multiplied by 60, so "-3" loads as -180. Saving raises anything below the
    // 60-second floor to 60. Text that is not an int gives the 2-minute default, and the largest
    // int times 60 still fits in qint64.
    void seconds_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("loaded");
        QTest::addColumn<qint64>("saved");
        // Warning time: default 2 minutes, floor 60 s at save.
        QTest::newRow("2") << u"2"_qs << qint64(120) << qint64(120);
        QTest::newRow("0 keeps 0 until saved") << u"0"_qs << qint64(0) << qint64(60);
        QTest::newRow("negative") << u"-3"_qs << qint64(-180) << qint64(60);
        QTest::newRow("empty takes the default") << QString() << qint64(120) << qint64(120);
        QTest::newRow("junk takes the default") << u"2x"_qs << qint64(120) << qint64(120);
        QTest::newRow("too big for an integer") << u"99999999999"_qs << qint64(120) << qint64(120);
        QTest::newRow("large but valid") << u"2147483647"_qs << qint64(2147483647) * 60 << qint64(2147483647) * 60;
    }
    void seconds()
    {
        QFETCH(QString, text);
        QFETCH(qint64, loaded);
        QFETCH(qint64, saved);
        QCOMPARE(LoadedSeconds(text, DefaultWarningMinutes), loaded);
        QCOMPARE(SavedSeconds(text, DefaultWarningMinutes, 60), saved);
    }

    void defaultsWithoutFile()
    {
        TIniFile ini(Path("none.ini"));
        // The last two arguments are the current window position, used when the file has no usable
        // value; reading a missing file does not create it.
        const THubSettings s = ReadHubSettings(ini, u"zevoro"_qs, 0, 0);
        QCOMPARE(s.Version, QString());
        QCOMPARE(s.Interface, u"0.0.0.0"_qs);
        QCOMPARE(s.Port, u"6000"_qs);
        QCOMPARE(s.Warningtime, u"2"_qs);
        QCOMPARE(s.Timeout, u"3"_qs);
        QCOMPARE(s.ForwardHost, QString());
        QCOMPARE(s.ForwardPort, u"6000"_qs);
        QCOMPARE(s.ForwardActivate, false);
        QCOMPARE(s.Style, 3);
        QCOMPARE(s.Left, 0);
        QCOMPARE(s.Top, 0);
        QVERIFY(!QFile::exists(Path("none.ini")));
    }

    void readsHandWrittenFile()
    {
        // CRLF line ends are accepted; Top=x is no integer, so the passed 6 is used.
        WriteText(Path("z.ini"), "[zevoro]\r\nVersion=010900\r\n[Window]\r\nLeft=40\r\nTop=x\r\nStyle=1\r\n"
                                 "[Configuration]\r\nInterface=192.0.2.1\r\nTimeout=\r\nForwardActivate=7\r\n");
        TIniFile ini(Path("z.ini"));
        const THubSettings s = ReadHubSettings(ini, u"zevoro"_qs, 5, 6);
        QCOMPARE(s.Version, u"010900"_qs);
        QCOMPARE(s.Left, 40);
        QCOMPARE(s.Top, 6); // not an integer: the current position
        QCOMPARE(s.Style, 1);
        QCOMPARE(s.Interface, u"192.0.2.1"_qs);
        QCOMPARE(s.Timeout, QString()); // an empty field, which gives the default limit
        QCOMPARE(LoadedSeconds(s.Timeout, DefaultTimeoutMinutes), qint64(180));
        QVERIFY(s.ForwardActivate); // any non-zero integer is true
    }

    void writesCurrentLayout()
    {
        THubSettings s;
        s.Interface = u"10.0.0.1"_qs;
        s.ForwardHost = u"hub.example.org"_qs;
        s.ForwardActivate = true;
        TIniFile ini(Path("w.ini"));
        WriteHubSettings(ini, u"zevoro"_qs, s);
        WriteWindowSettings(ini, 12, 34, 0);
        QFile f(Path("w.ini"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Comparing trimmed, non-blank lines ignores blank separators and line ends, but still
        // checks the order of sections and keys.
        const QList<QByteArray> lines = f.readAll().split('\n');
        QList<QByteArray> keys;
        for (const QByteArray &l : lines)
            if (!l.trimmed().isEmpty())
                keys << l.trimmed();
        const QList<QByteArray> expected = {
            "[zevoro]", "Version=011000", "[Configuration]", "Interface=10.0.0.1", "Port=6000", "Timeout=3",
            "Warningtime=2", "ForwardHost=hub.example.org", "ForwardPort=6000", "ForwardActivate=1",
            "AllowedSenders=", "[Window]", "Left=12", "Top=34", "Style=0"};
        QCOMPARE(keys, expected);
    }

    void thresholdsDefaults()
    {
        TIniFile ini(Path("none-monitor.ini"));
        const TThresholds t = LoadMonitorSettings(ini);
        // Compared as a whole with a default-constructed TThresholds, so every default field is
        // checked at once.
        QCOMPARE(t, TThresholds());
        QVERIFY(!t.DiskCheck && !t.MemoryCheck && !t.ProcessorCheck);
        QCOMPARE(t.ProcessorMTrack, 80);
    }

    void thresholdsClampAndDefault()
    {
        // Medium=150 is clamped to 100 and High=-4 to 0; Monitor=abc reads as off and Medium=x
        // takes its default of 70.
        WriteText(Path("m.ini"), "[Disk]\nMonitor=1\nMedium=150\nHigh=-4\n[Memory]\nMonitor=abc\nMedium=x\n"
                                 "[Processor]\nMonitor=0\nHigh=55\n");
        TIniFile ini(Path("m.ini"));
        const TThresholds t = LoadMonitorSettings(ini);
        QVERIFY(t.DiskCheck);
        QCOMPARE(t.DiskMTrack, 100);
        QCOMPARE(t.DiskHTrack, 0);
        QVERIFY(!t.MemoryCheck);
        QCOMPARE(t.MemoryMTrack, 70);
        QCOMPARE(t.ProcessorHTrack, 55);
    }

    void thresholdsRoundTrip()
    {
        TThresholds t;
        t.MemoryCheck = true;
        t.DiskMTrack = 95;
        t.DiskHTrack = 60; // medium above high is accepted
        {
            TIniFile ini(Path("rt.ini"));
            // The inner scope ends this object before a fresh one reads the file.
            SaveMonitorSettings(ini, t);
        }
        TIniFile ini(Path("rt.ini"));
        QCOMPARE(LoadMonitorSettings(ini), t);
        QCOMPARE(ini.ReadString(u"Memory"_qs, u"Monitor"_qs, QString()), u"1"_qs);
        // Keys are saved as Monitor, Medium, High, and the check on Memory shows a true flag
        // stored as 1.
        QCOMPARE(ini.ReadSection(u"Disk"_qs), (QStringList{u"Monitor"_qs, u"Medium"_qs, u"High"_qs}));
    }
};

QTEST_GUILESS_MAIN(TestSettingsFiles)
#include "tst_settingsfiles.moc"
