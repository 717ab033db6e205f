#pragma once

#include <QString>
#include <cstdint>
#include <optional>

// Login times of the machine's interactive user, from the login records.
//
// A user session is a USER_PROCESS record with a user name on a terminal
// ("tty*", "pts/*", "console") or a graphical seat (":0", "seat*"). The
// interactive user is the user of the latest such session, and the last login
// is its start. A session ends with the next DEAD_PROCESS record on the same
// line, or with a shutdown record ("shutdown", written when the system goes
// down); a session cut off by a crash (a boot record while it was open) has no
// known end. The last logout is the latest end of a session of the
// interactive user, so a user who is logged in now shows the end of an
// earlier session, or none.
struct TLoginTimes {
    QString User;
    std::optional<int64_t> LastLoginUtc;   // seconds since 1970
    std::optional<int64_t> LastLogoutUtc;
};

// Reads a wtmp file record by record (it may be large); empty when it cannot
// be read. A truncated last record is ignored.
TLoginTimes ReadLoginTimes(const QString &wtmpPath = QStringLiteral("/var/log/wtmp"));
