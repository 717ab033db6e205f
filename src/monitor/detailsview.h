#pragma once

#include "monitor/detailslines.h"

#include <QWidget>

class QStandardItemModel;
class QTreeView;
struct TClient;
struct TThresholds;

// The right-hand details of the selected client: five fixed groups ("Network
// IP", "Session time", "Used memory", "Processor utilization", "Used space in
// hard disks"), one line per figure, coloured balls on monitored figures.
class TDetailsView : public QWidget
{
    Q_OBJECT

public:
    explicit TDetailsView(QWidget *parent = nullptr);
    ~TDetailsView() override;

    // Rebuilds every line for the client (null: the view stays empty).
    void ShowClientDetails(const TClient *client, const TThresholds &thresholds);
    void ClearClientDetails();
    int LineCount() const;
    // The lines now shown, in order.
    const QList<TDetailLine> &Lines() const { return FLines; }
    QTreeView *View() const { return FView; }

private:
    QTreeView *FView;
    QStandardItemModel *FModel;
    QList<TDetailLine> FLines;
};
