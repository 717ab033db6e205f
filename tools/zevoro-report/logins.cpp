/*
 * Replays a wtmp file in file order through TLoginScan. The scan finds the latest interactive
 * login and the latest end of any session of that same user. Add must see records in order,
 * because open sessions are tracked per terminal line and closed by later records; Result is read
 * once after the last record.
 */
#include "logins.h"

#include <QFile>
#include <QHash>

#include <cstring>
#include <vector>
#include <utmp.h>

namespace {

// utmp text fields are fixed-size and need not end in NUL; strnlen stops at the field size.
QByteArray Field(const char *text, size_t size)
{
    return QByteArray(text, qsizetype(strnlen(text, size)));
}

bool InteractiveLine(const QByteArray &line)
{
    return line.startsWith("tty") || line.startsWith("pts/") || line == "console" || line.startsWith(':')
        || line.startsWith("seat");
}

class TLoginScan
{
public:
    void Add(const struct utmp &r)
    {
        const QByteArray line = Field(r.ut_line, sizeof r.ut_line);
        const QByteArray user = Field(r.ut_user, sizeof r.ut_user);
        const int64_t time = int64_t(r.ut_tv.tv_sec);
        switch (r.ut_type) {
        case USER_PROCESS:
            if (user.isEmpty() || !InteractiveLine(line))
                break;
            FOpen.insert(line, user);
            // Uses >= so that, of two logins with the same second, the later record wins.
            if (!FLogin || time >= *FLogin) {
                FLogin = time;
                FUser = user;
            }
            break;
        case DEAD_PROCESS:
            // A DEAD_PROCESS record with no session open on its line is ignored.
            if (auto it = FOpen.find(line); it != FOpen.end()) {
                EndSession(it.value(), time);
                FOpen.erase(it);
            }
            break;
        case RUN_LVL:
            // A shutdown record ends every session still open, at the shutdown's time.
            if (user == "shutdown") {
                for (auto it = FOpen.cbegin(); it != FOpen.cend(); ++it)
                    EndSession(it.value(), time);
                FOpen.clear();
            }
            break;
        // A boot record drops open sessions without ending them, so a session cut off by a crash
        // leaves no logout.
        case BOOT_TIME:
            FOpen.clear();
            break;
        default:
            break;
        }
    }

    TLoginTimes Result() const
    {
        TLoginTimes t;
        if (!FLogin)
            return t;
        t.User = QString::fromUtf8(FUser);
        t.LastLoginUtc = FLogin;
        // The logout is looked up for the chosen user only, and may come from an earlier session
        // than the latest login.
        if (auto it = FLogout.constFind(FUser); it != FLogout.cend())
            t.LastLogoutUtc = it.value();
        return t;
    }

private:
    // Keeps, for each user, the latest end seen, whatever order the ends arrive in.
    void EndSession(const QByteArray &user, int64_t time)
    {
        auto it = FLogout.find(user);
        if (it == FLogout.end())
            FLogout.insert(user, time);
        else if (time > it.value())
            it.value() = time;
    }

    QHash<QByteArray, QByteArray> FOpen;     // line -> user of the session open on it
    QHash<QByteArray, int64_t> FLogout;      // user -> latest end of one of their sessions
    std::optional<int64_t> FLogin;
    QByteArray FUser;
};

} // namespace

TLoginTimes ReadLoginTimes(const QString &wtmpPath)
{
    QFile file(wtmpPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    TLoginScan scan;
    constexpr qint64 Batch = 256;
    std::vector<struct utmp> records(Batch);
    for (;;) {
        // Reads up to 256 records per call, so a large file is never held in memory at once.
        const qint64 n = file.read(reinterpret_cast<char *>(records.data()), Batch * qint64(sizeof(struct utmp)));
        if (n <= 0)
            break;
        const qint64 whole = n / qint64(sizeof(struct utmp));
        for (qint64 i = 0; i < whole; ++i)
            scan.Add(records[size_t(i)]);
        // A byte count that is not a whole number of records means the file ends in a truncated
        // record, which is dropped.
        if (n % qint64(sizeof(struct utmp)) != 0)
            break;
    }
    return scan.Result();
}
