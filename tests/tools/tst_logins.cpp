/*
 * Builds binary login-record files of struct utmp in a temporary folder and checks what
 * ReadLoginTimes finds: the user of the latest interactive login, that login's time and the latest
 * end of that user's sessions. A time that cannot be found comes back empty and is shown as -1.
 * The rows cover logouts by line, shutdown records, boots without a shutdown, skipped
 * non-interactive records, fields filled to full width and a cut-off final record.
 */
#include "logins.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>
#include <utmp.h>

using namespace Qt::StringLiterals;

namespace {

// Test-side description of one record; Time is in seconds since the epoch.
struct TRecord {
    short Type;
    const char *Line;
    const char *User;
    int64_t Time;
};

// Zero-filling first leaves every unused field zero. strncpy with the full field size leaves no
// terminator when the text fills the field, which the full-width row relies on.
struct utmp Utmp(const TRecord &r)
{
    struct utmp u;
    std::memset(&u, 0, sizeof u);
    u.ut_type = r.Type;
    std::strncpy(u.ut_line, r.Line, sizeof u.ut_line);
    std::strncpy(u.ut_user, r.User, sizeof u.ut_user);
    u.ut_tv.tv_sec = decltype(u.ut_tv.tv_sec)(r.Time);
    return u;
}

using TRecords = QList<TRecord>;

} // namespace

Q_DECLARE_METATYPE(TRecords)

class TestLogins : public QObject
{
    Q_OBJECT

private slots:
    void readsSessions_data();
    void readsSessions();
    void unreadableFile();
    void truncatedLastRecordIsIgnored();

private:
    QTemporaryDir FDir;
    QString Write(const TRecords &records, int extraBytes = 0);
};

// Writes the records back to back in the native struct layout, always to the same file name and
// truncating it; extraBytes appends a partial record.
QString TestLogins::Write(const TRecords &records, int extraBytes)
{
    const QString path = FDir.filePath(u"wtmp"_s);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write the login records");
    for (const TRecord &r : records) {
        const struct utmp u = Utmp(r);
        file.write(reinterpret_cast<const char *>(&u), sizeof u);
    }
    file.write(QByteArray(extraBytes, 'x'));
    return path;
}

void TestLogins::readsSessions_data()
{
    QTest::addColumn<TRecords>("records");
    QTest::addColumn<QString>("user");
    QTest::addColumn<qlonglong>("login");  // -1: none
    QTest::addColumn<qlonglong>("logout");

    const TRecord boot{BOOT_TIME, "~", "reboot", 100};
    QTest::newRow("empty file") << TRecords{} << QString() << -1LL << -1LL;
    QTest::newRow("logged in now, never out")
        << TRecords{boot, {LOGIN_PROCESS, "tty1", "LOGIN", 110}, {USER_PROCESS, "pts/0", "alice", 200}}
        << u"alice"_s << 200LL << -1LL;
    QTest::newRow("logged in now, out before")
        << TRecords{boot,
                    {USER_PROCESS, "tty1", "alice", 200},
                    {DEAD_PROCESS, "tty1", "", 300},
                    {USER_PROCESS, "pts/3", "alice", 400}}
        << u"alice"_s << 400LL << 300LL;
    // bob has the latest login at 250, so his own logout at 260 counts, even though alice's
    // session ended later at 500.
    QTest::newRow("logged out; a later session of another user on another line ended earlier")
        << TRecords{{USER_PROCESS, ":0", "alice", 200},
                    {USER_PROCESS, "pts/1", "bob", 250},
                    {DEAD_PROCESS, "pts/1", "", 260},
                    {DEAD_PROCESS, ":0", "", 500}}
        << u"bob"_s << 250LL << 260LL;
    QTest::newRow("the latest user's own logout only")
        << TRecords{{USER_PROCESS, "tty1", "alice", 200},
                    {DEAD_PROCESS, "tty1", "", 300},
                    {USER_PROCESS, "tty2", "bob", 400}}
        << u"bob"_s << 400LL << -1LL;
    QTest::newRow("shutdown ends open sessions")
        << TRecords{boot,
                    {USER_PROCESS, "seat0", "alice", 200},
                    {RUN_LVL, "~~", "shutdown", 900},
                    {BOOT_TIME, "~", "reboot", 1000}}
        << u"alice"_s << 200LL << 900LL;
    // A boot with no shutdown before it leaves the session without an end, and a DEAD_PROCESS
    // after the reboot does not close it.
    QTest::newRow("a crash leaves the end unknown")
        << TRecords{{USER_PROCESS, "tty1", "alice", 200},
                    {BOOT_TIME, "~", "reboot", 1000},
                    {DEAD_PROCESS, "tty1", "", 1100}}
        << u"alice"_s << 200LL << -1LL;
    QTest::newRow("non-interactive records are passed over")
        << TRecords{{USER_PROCESS, "tty1", "alice", 200},
                    {USER_PROCESS, "ftpd123", "ftp", 300},
                    {USER_PROCESS, "pts/2", "", 310},
                    {INIT_PROCESS, "tty5", "", 320},
                    {DEAD_PROCESS, "pts/9", "", 330}}
        << u"alice"_s << 200LL << -1LL;
    QTest::newRow("several sessions: latest end wins")
        << TRecords{{USER_PROCESS, "pts/0", "alice", 200},
                    {USER_PROCESS, "pts/1", "alice", 210},
                    {DEAD_PROCESS, "pts/1", "", 220},
                    {DEAD_PROCESS, "pts/0", "", 230}}
        << u"alice"_s << 210LL << 230LL;
    // Both strings fill their fields with no terminator, so the reader must stop at the field
    // size; the user expected is the name cut to that size.
    QTest::newRow("full-width names are read without overrun")
        << TRecords{{USER_PROCESS, "pts/0123456789abcdefghijklmnopqrstu", "a-user-name-of-exactly-thirty-two", 200}}
        << u"a-user-name-of-exactly-thirty-tw"_s << 200LL << -1LL;
}

void TestLogins::readsSessions()
{
    QFETCH(TRecords, records);
    QFETCH(QString, user);
    QFETCH(qlonglong, login);
    QFETCH(qlonglong, logout);
    const TLoginTimes t = ReadLoginTimes(Write(records));
    QCOMPARE(t.User, user);
    QCOMPARE(t.LastLoginUtc.value_or(-1), login);
    QCOMPARE(t.LastLogoutUtc.value_or(-1), logout);
}

void TestLogins::unreadableFile()
{
    const TLoginTimes t = ReadLoginTimes(FDir.filePath(u"missing"_s));
    QVERIFY(!t.LastLoginUtc && !t.LastLogoutUtc && t.User.isEmpty());
}

void TestLogins::truncatedLastRecordIsIgnored()
{
    const TRecords records{{USER_PROCESS, "tty1", "alice", 200}, {DEAD_PROCESS, "tty1", "", 300}};
    // Half a record of trailing bytes is ignored, and the two whole records are still read.
    const TLoginTimes t = ReadLoginTimes(Write(records, int(sizeof(struct utmp)) / 2));
    QCOMPARE(t.LastLoginUtc.value_or(-1), 200);
    QCOMPARE(t.LastLogoutUtc.value_or(-1), 300);
}

QTEST_GUILESS_MAIN(TestLogins)
#include "tst_logins.moc"
