/*
 * Turns the command-line arguments into a TReportOptions, or into an error message for the first
 * problem met. ParseOptions walks the arguments once. It splits "--name=value" or else takes the
 * following argument as the value, and checks each value through ParseInt or ParseHub. The rules
 * that span options (what --simulate excludes and needs, and when a hub is required) are checked
 * only after the loop, since options may come in any order. UsageText gives the text shown for
 * --help.
 */
#include "options.h"

using namespace Qt::StringLiterals;

namespace {

// Accepts only base-10 text inside [low, high]. A leading '+' and surrounding whitespace are
// refused as well, so "+5" and " 5" fail, while "-3" passes when low allows it. *value is written
// only on success.
bool ParseInt(const QString &text, int low, int high, int *value)
{
    bool ok = false;
    const int v = text.toInt(&ok, 10);
    if (!ok || v < low || v > high || text.startsWith(u'+') || text.trimmed() != text)
        return false;
    *value = v;
    return true;
}

// "HOST" or "HOST:PORT".
QString ParseHub(const QString &text, QString *host, uint16_t *port)
{
    // Returns an error text, or an empty string on success. *host is always set on success, but
    // *port only when a port is written, so "hub" keeps the default port. More than one colon, or
    // a leading '[', is an IPv6 form and is refused.
    const qsizetype colons = text.count(u':');
    if (colons > 1 || text.startsWith(u'['))
        return u"--hub takes an IPv4 address or a host name, optionally with :PORT (IPv6 is not supported): '%1'"_s
            .arg(text);
    QString h = text;
    if (colons == 1) {
        const qsizetype at = text.indexOf(u':');
        h = text.left(at);
        const QString p = text.mid(at + 1);
        int value = 0;
        if (!ParseInt(p, 1, 65535, &value))
            return u"bad port '%1' in --hub: a port is a number from 1 to 65535"_s.arg(p);
        *port = uint16_t(value);
    }
    // Catches ":6000" and an empty argument.
    if (h.isEmpty())
        return u"--hub needs a host name or an IPv4 address"_s;
    *host = h;
    return {};
}

} // namespace

TOptionsResult ParseOptions(const QStringList &args)
{
    TOptionsResult r;
    TReportOptions &o = r.Options;
    bool simulate = false, rateGiven = false, durationGiven = false, intervalGiven = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        QString name = args.at(i);
        std::optional<QString> inlineValue;
        // Only long options may carry "=value"; "-h=x" stays whole and is rejected as unknown.
        // Because the name begins with "--", a found '=' is at index 2 or later.
        if (name.startsWith(u"--")) {
            if (const qsizetype eq = name.indexOf(u'='); eq > 0) {
                inlineValue = name.mid(eq + 1);
                name = name.left(eq);
            }
        }
        // Uses the inline value, or else consumes the next argument by advancing i, whatever that
        // argument looks like: "--group --once" makes "--once" the group name.
        auto value = [&](QString *out) {
            if (inlineValue) {
                *out = *inlineValue;
                return true;
            }
            if (i + 1 >= args.size())
                return false;
            *out = args.at(++i);
            return true;
        };
        auto needsValue = [&]() { return u"%1 needs a value"_s.arg(name); };
        const bool flag = name == u"--once" || name == u"--print" || name == u"--help" || name == u"-h"
            || name == u"--version";
        // Options that take no value reject an inline one, e.g. "--once=1".
        if (flag && inlineValue) {
            r.Error = u"%1 takes no value"_s.arg(name);
            return r;
        }
        QString v;
        // Help and version end parsing at once. Later arguments are not examined, and the checks
        // after the loop are skipped.
        if (name == u"--help" || name == u"-h") {
            o.Mode = TRunMode::Help;
            return r;
        } else if (name == u"--version") {
            o.Mode = TRunMode::Version;
            return r;
        } else if (name == u"--once") {
            o.Once = true;
        } else if (name == u"--print") {
            o.Print = true;
        } else if (name == u"--hub") {
            if (!value(&v)) {
                r.Error = needsValue();
                return r;
            }
            if (QString e = ParseHub(v, &o.HubHost, &o.HubPort); !e.isEmpty()) {
                r.Error = e;
                return r;
            }
        } else if (name == u"--group") {
            if (!value(&v)) {
                r.Error = needsValue();
                return r;
            }
            // The length is counted in UTF-16 code units. A repeated --group, like any repeated
            // option, overwrites the earlier value.
            if (v.isEmpty() || v.size() > MaxGroupLength) {
                r.Error = u"--group needs a name of 1 to %1 characters"_s.arg(MaxGroupLength);
                return r;
            }
            o.Group = v;
        } else if (name == u"--interval") {
            intervalGiven = true;
            if (!value(&v) || !ParseInt(v, 1, 86400, &o.IntervalSecs)) {
                r.Error = u"--interval needs a whole number of seconds from 1 to 86400"_s;
                return r;
            }
        } else if (name == u"--simulate") {
            simulate = true;
            if (!value(&v) || !ParseInt(v, 1, MaxSimulatedClients, &o.SimulatedClients)) {
                r.Error = u"--simulate needs a number of clients from 1 to %1"_s.arg(MaxSimulatedClients);
                return r;
            }
        } else if (name == u"--rate") {
            rateGiven = true;
            // 0 is allowed here; RunSimulation treats it as having no rate limit.
            if (!value(&v) || !ParseInt(v, 0, 10000000, &o.Rate)) {
                r.Error = u"--rate needs a number of reports per second from 0 (no limit) to 10000000"_s;
                return r;
            }
        } else if (name == u"--duration") {
            durationGiven = true;
            if (!value(&v) || !ParseInt(v, 1, 86400, &o.DurationSecs)) {
                r.Error = u"--duration needs a whole number of seconds from 1 to 86400"_s;
                return r;
            }
        } else {
            r.Error = name.startsWith(u'-') ? u"unknown option '%1'"_s.arg(name)
                                            : u"unexpected argument '%1'"_s.arg(name);
            return r;
        }
    }

    // Only the first clash found is reported, checked in the order --once, --print, --group,
    // --interval. Mode is set to Simulate even when an error follows.
    if (simulate) {
        o.Mode = TRunMode::Simulate;
        const char *clash = o.Once ? "--once" : o.Print ? "--print" : o.Group ? "--group" : intervalGiven ? "--interval" : nullptr;
        if (clash)
            r.Error = u"--simulate cannot be combined with %1"_s.arg(QLatin1StringView(clash));
        else if (o.HubHost.isEmpty())
            r.Error = u"--simulate needs --hub HOST:PORT"_s;
        return r;
    }
    // When both --rate and --duration are given without --simulate, the error names --rate. A hub
    // is needed unless --print only shows the report.
    if (rateGiven || durationGiven)
        r.Error = u"%1 works only with --simulate"_s.arg(rateGiven ? u"--rate"_s : u"--duration"_s);
    else if (o.HubHost.isEmpty() && !o.Print)
        r.Error = u"--hub HOST[:PORT] is required (or --print to show the report)"_s;
    return r;
}

QString UsageText()
{
    return uR"(Usage:
  zevoro-report --hub HOST[:PORT] [--group NAME] [--interval SECONDS] [--once]
  zevoro-report --print [--group NAME]
  zevoro-report --simulate N [--rate R] [--duration S] --hub HOST:PORT

Reports this machine's state to a ZEVoro hub over UDP.

  --hub HOST[:PORT]   the hub: IPv4 address or host name; port 6000 unless given
  --group NAME        the group this machine belongs to (default: none)
  --interval SECONDS  seconds between reports (default 10)
  --once              send one report and end
  --print             show the report instead of sending it
  --simulate N        load test: send reports of N made-up clients (sim-00001, ...)
  --rate R            with --simulate: reports per second in all (default 1000; 0: no limit)
  --duration S        with --simulate: seconds to send (default 10)
  --help, --version
)"_s;
}
