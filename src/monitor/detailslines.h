#pragma once

#include <QList>
#include <QString>

struct TClient;
struct TThresholds;

// The five fixed groups of the details view, in their order.
enum : int {
    DetailsNetwork = 0,
    DetailsSession = 1,
    DetailsMemory = 2,
    DetailsProcessor = 3,
    DetailsDisks = 4,
    DetailsGroupCount = 5,
};

// One line of the details view: its group, its text and its coloured ball
// (a resource status, -1 for none).
struct TDetailLine {
    int Group = DetailsNetwork;
    QString Caption;
    int Ball = -1;

    friend bool operator==(const TDetailLine &, const TDetailLine &) = default;
};

// "Network IP", "Session time", "Used memory", "Processor utilization",
// "Used space in hard disks"; empty for any other id.
QString DetailsGroupHeader(int group);

// Every line the details view shows for a client, in order. Figures that were
// not reported (-1) and absent time stamps leave their lines out; a disk entry
// without letter, free space or percentage is skipped and later disks still
// follow. Monitored figures carry the ball of their resource status against
// the thresholds.
QList<TDetailLine> DetailLines(const TClient &client, const TThresholds &thresholds);
