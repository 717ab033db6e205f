// Measures the client list under load, offscreen: the time to load 10,000
// stored clients and show them in the window's list and details views, then
// the event-loop delay (a 1 ms timer's lateness, p50/p99/max) while reports
// for random clients arrive at 2,000 per second for five seconds through the
// hub's report handler, one row selected so that the details follow every
// report, and the one-second display tick running.
//
//   gui_bench [--clients N] [--rate R] [--seconds S] [--view 0..3] [--no-store] [--grab FILE]
// --no-store leaves the client store out of the report path, to tell its
// share of the delay from the views'.
#include "app/hub.h"
#include "clients/clienttable.h"
#include "clients/datetime.h"
#include "clients/reportdecoder.h"
#include "monitor/clientlistmodel.h"
#include "monitor/clientlistview.h"
#include "monitor/clientviews.h"
#include "monitor/detailsview.h"
#include "storage/clientstore.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <algorithm>
#include <cstdio>

namespace {

QByteArray Entry(const char *key, const QByteArray &value)
{
    return QByteArray(key) + '=' + value + ';';
}

QByteArray Wide(const QString &text)
{
    return QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
}

QString Name(int i)
{
    return QStringLiteral("ws-%1").arg(i, 5, 10, QChar(u'0'));
}

QString Group(int i)
{
    return QStringLiteral("site-%1").arg(i % 12);
}

// A report as a client service sends it: name, group, memory, processor, two disks.
QByteArray Report(int i, QRandomGenerator &random)
{
    const int free = 512 + int(random.bounded(7000));
    QList<QByteArray> entries{
        Entry("CN", Wide(Name(i))),
        Entry("GN", Wide(Group(i))),
        Entry("MP", QByteArray::number(free) + ",8192"),
        Entry("MF", "4000,12288"),
        Entry("CP", QByteArray::number(random.bounded(100)) + ',' + QByteArray::number(random.bounded(100))),
        Entry("DF", "C," + QByteArray::number(1000 + random.bounded(90000)) + ",120000"),
        Entry("DF", "D,250000,500000"),
        Entry("IP", "192.168.10." + QByteArray::number(i % 250)),
    };
    return entries.join('\t');
}

double Percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}

int Option(const QStringList &args, const char *name, int fallback)
{
    const qsizetype at = args.indexOf(QLatin1StringView(name));
    return at >= 0 && at + 1 < args.size() ? args[at + 1].toInt() : fallback;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int clients = Option(args, "--clients", 10000);
    const int rate = Option(args, "--rate", 2000);
    const int seconds = Option(args, "--seconds", 5);
    const int style = Option(args, "--view", 3);
    const qsizetype grabAt = args.indexOf(QStringLiteral("--grab"));
    const QString grab = grabAt >= 0 && grabAt + 1 < args.size() ? args[grabAt + 1] : QString();

    QTemporaryDir data;
    const QString folder = data.path() + u'/';
    QRandomGenerator random(7);
    {
        // The store of an earlier run.
        THub earlier;
        earlier.Initialise(folder, false);
        for (int i = 0; i < clients; ++i)
            HandleReport(earlier.ClientList(), 1, Report(i, random), QStringLiteral("192.168.10.1"), NowLocal());
        earlier.Close();
    }

    // Start-up as the window does it: the list first, the stored clients
    // loaded with sorting off, then shown.
    QElapsedTimer load;
    load.start();
    THub hub;
    QWidget window;
    auto *list = new TClientListView(&hub, &window);
    auto *details = new TDetailsView(&window);
    details->setFixedWidth(300);
    auto *layout = new QHBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(list, 1);
    layout->addWidget(details);
    QObject::connect(list, &TClientListView::DetailsChanged, details, [&](const TClient *c) {
        if (c)
            details->ShowClientDetails(c, hub.Thresholds);
        else
            details->ClearClientDetails();
    });
    list->SetSortingEnabled(false);
    hub.Initialise(folder, false);
    const qint64 loadedMs = load.elapsed();
    list->SetViewStyle(style);
    list->SetSortingEnabled(true);
    window.resize(1000, 700);
    window.show();
    list->ApplyListBackground();
    // Shown means painted once.
    window.grab();
    QCoreApplication::processEvents();
    const qint64 shownMs = load.elapsed();
    std::printf("clients %d: store loaded in %lld ms, loaded and shown in %lld ms\n", list->RowCount(),
                qlonglong(loadedMs), qlonglong(shownMs));

    // One row selected: every report rebuilds its details.
    hub.Thresholds.DiskCheck = hub.Thresholds.MemoryCheck = hub.Thresholds.ProcessorCheck = true;
    TClientListModel *model = list->Model();
    const QModelIndex first = model->IndexOf(hub.ClientList()->At(0));
    if (list->ActiveView() == reinterpret_cast<QAbstractItemView *>(list->ReportView()))
        list->ActiveView()->selectionModel()->select(first, QItemSelectionModel::Select | QItemSelectionModel::Rows);

    if (args.contains(QStringLiteral("--no-store")))
        hub.ClientList()->SetSaveHook({});

    std::vector<QByteArray> reports;
    reports.reserve(4096);
    for (int i = 0; i < 4096; ++i)
        reports.push_back(Report(int(random.bounded(clients)), random));

    std::vector<double> delays;
    QElapsedTimer clock;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    probe.setInterval(1);
    qint64 lastProbe = -1;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        if (lastProbe >= 0)
            delays.push_back(std::max(0.0, double(now - lastProbe) / 1e6 - 1.0));
        lastProbe = now;
    });

    qint64 sent = 0;
    QTimer sender;
    sender.setTimerType(Qt::PreciseTimer);
    sender.setInterval(2);
    QObject::connect(&sender, &QTimer::timeout, [&] {
        const qint64 due = clock.elapsed() * rate / 1000;
        for (; sent < due; ++sent)
            HandleReport(hub.ClientList(), 1, reports[size_t(sent) % reports.size()],
                         QStringLiteral("203.0.113.9"), NowLocal());
    });

    QTimer led;
    led.setInterval(1000);
    qint64 tickNs = 0;
    int ticks = 0;
    QObject::connect(&led, &QTimer::timeout, [&] {
        QElapsedTimer t;
        t.start();
        list->Tick();
        tickNs += t.nsecsElapsed();
        ++ticks;
    });

    clock.start();
    probe.start();
    sender.start();
    led.start();
    QTimer::singleShot(seconds * 1000, &app, &QCoreApplication::quit);
    app.exec();

    std::printf("reports %lld in %d s (%d/s requested), details lines %d\n", qlonglong(sent), seconds, rate,
                details->LineCount());
    std::printf("event-loop delay: p50 %.2f ms, p99 %.2f ms, max %.2f ms (%zu samples)\n", Percentile(delays, 0.5),
                Percentile(delays, 0.99), delays.empty() ? 0.0 : *std::max_element(delays.begin(), delays.end()),
                delays.size());
    std::printf("display tick over %d rows: %.2f ms average\n", list->RowCount(),
                ticks ? double(tickNs) / ticks / 1e6 : 0.0);
    if (!grab.isEmpty())
        window.grab().save(grab);
    hub.Close();
    return 0;
}
