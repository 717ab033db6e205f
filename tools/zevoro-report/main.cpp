// zevoro-report: reports this Linux machine's state to a ZEVoro hub, or
// sends the reports of many made-up clients to load a hub.

#include "collector.h"
#include "cpustat.h"
#include "hubaddress.h"
#include "options.h"
#include "reportbuilder.h"
#include "reportprinter.h"
#include "sender.h"
#include "simulate.h"

#include "link/datagram.h"

#include <QDateTime>
#include <QTextStream>

#include <atomic>
#include <csignal>
#include <ctime>

using namespace Qt::StringLiterals;

namespace {

// Set by the SIGINT and SIGTERM handler, and polled by the sleep and report loops.
std::atomic<bool> Stop{false};

void OnSignal(int)
{
    Stop.store(true);
}

void InstallSignals()
{
    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0; // no SA_RESTART: a signal ends the current sleep
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
}

// Monotonic seconds, so changes to the wall clock do not move the report schedule.
double Monotonic()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// Sleeps until the monotonic time, or until a signal asks to stop.
void SleepUntil(double until)
{
    while (!Stop.load()) {
        const double left = until - Monotonic();
        if (left <= 0)
            return;
        // Splits the remaining time into seconds and nanoseconds: 2.75 s becomes {2, 750000000}. A
        // signal cuts nanosleep short, and the loop then checks Stop again.
        timespec ts{time_t(left), long((left - double(time_t(left))) * 1e9)};
        nanosleep(&ts, nullptr);
    }
}

// A failed read of /proc/stat just skips this sample.
void Sample(TCpuSampler &cpu)
{
    if (const std::optional<TCpuTimes> t = ReadCpuStat())
        cpu.Add(int64_t(Monotonic() * 1000), *t);
}

// Prints with the program prefix and returns the code, so callers can write return Fail(...).
int Fail(const QString &message, int code)
{
    QTextStream(stderr) << "zevoro-report: " << message << Qt::endl;
    return code;
}

int RunReport(const TReportOptions &o)
{
    // Print mode neither resolves the hub nor opens a socket; it only builds and describes
    // reports.
    const bool send = !o.Print;
    sockaddr_in hub{};
    TReportSender sender;
    QString error;
    if (send) {
        // A hub that cannot be resolved is a usage error, while a socket that cannot be opened is
        // a runtime failure.
        if (!ResolveHub(o.HubHost, o.HubPort, &hub, &error))
            return Fail(error, ExitUsage);
        if (!sender.Open(&error))
            return Fail(error, ExitFailure);
    }

    // The first report's processor figures come from one second of sampling;
    // later ones from the samples taken while waiting (every 5 s at most).
    TCpuSampler cpu;
    Sample(cpu);
    SleepUntil(Monotonic() + 1.0);
    Sample(cpu);
    // A signal during the first second ends the run with success, before any report is sent.
    if (Stop.load())
        return ExitOk;
    if (send && !o.Once)
        QTextStream(stderr) << "zevoro-report: reporting to " << AddressText(hub) << " every " << o.IntervalSecs
                            << " s" << Qt::endl;

    QTextStream out(stdout);
    QString lastError;
    double next = Monotonic();
    for (;;) {
        const TReportFigures figures = CollectFigures(o.Group, cpu);
        // The report is built to fit within MaxDatagramData bytes.
        const QByteArray report = BuildReport(figures, MaxDatagramData);
        if (!send) {
            out << DescribeReport(report, figures) << Qt::flush;
        } else if (!sender.Send(hub, report, &error)) {
            if (o.Once)
                return Fail(error, ExitFailure);
            if (error != lastError)
                Fail(error, ExitFailure); // keeps trying; says so again only when the error changes
            lastError = error;
        } else {
            lastError.clear();
        }
        if (o.Once)
            return ExitOk;

        // The next deadline advances from the previous deadline, not from now, so time spent
        // collecting does not drift the schedule. With a 60 s interval and a deadline at 1000, the
        // next one is at 1060.
        next += o.IntervalSecs;
        if (next < Monotonic())
            next = Monotonic() + o.IntervalSecs; // after a suspend: no burst of late reports
        while (!Stop.load() && Monotonic() < next) {
            // Wakes at least every 5 s to sample the processor, so the sampler holds readings that
            // span its 30 s window.
            SleepUntil(std::min(next, Monotonic() + 5.0));
            Sample(cpu);
        }
        if (Stop.load())
            return ExitOk;
    }
}

int RunSimulate(const TReportOptions &o)
{
    sockaddr_in hub{};
    QString error;
    if (!ResolveHub(o.HubHost, o.HubPort, &hub, &error))
        return Fail(error, ExitUsage);
    // Reports are built once, with the current time, and RunSimulation sends them at the given
    // rate for the given duration; Stop lets a signal end it early.
    const QList<QByteArray> reports = BuildSimulatedReports(o.SimulatedClients, QDateTime::currentSecsSinceEpoch());
    const TSimulationResult r = RunSimulation(hub, reports, o.Rate, o.DurationSecs, Stop);
    // For 400 datagrams sent in 1.00 s, this gives 400/s; it is zero when no time was measured.
    const double rate = r.Seconds > 0 ? double(r.Sent) / r.Seconds : 0;
    QTextStream out(stdout);
    out << "sent " << r.Sent << " datagrams in " << QString::number(r.Seconds, 'f', 2) << " s ("
        << QString::number(rate, 'f', 0) << "/s) from " << o.SimulatedClients << " clients to " << AddressText(hub);
    if (r.Failed > 0)
        out << ", " << r.Failed << " refused";
    out << Qt::endl;
    // The run counts as a success only when at least one datagram went out.
    return r.Sent > 0 ? ExitOk : ExitFailure;
}

} // namespace

int main(int argc, char *argv[])
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args.append(QString::fromLocal8Bit(argv[i]));
    const TOptionsResult parsed = ParseOptions(args);
    // An options error is printed with a hint to use --help and exits as a usage error.
    if (!parsed.Error.isEmpty()) {
        QTextStream(stderr) << "zevoro-report: " << parsed.Error << "\n" << "Try 'zevoro-report --help'." << Qt::endl;
        return ExitUsage;
    }
    const TReportOptions &o = parsed.Options;
    switch (o.Mode) {
    case TRunMode::Help:
        QTextStream(stdout) << UsageText() << Qt::flush;
        return ExitOk;
    case TRunMode::Version:
        QTextStream(stdout) << "zevoro-report " << ZEVORO_VERSION_TEXT << Qt::endl;
        return ExitOk;
    case TRunMode::Simulate:
        InstallSignals();
        return RunSimulate(o);
    case TRunMode::Report:
        break;
    }
    // Only report mode reaches this point; help and version exit without installing signal
    // handlers.
    InstallSignals();
    return RunReport(o);
}
