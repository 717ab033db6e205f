#pragma once

#include <QItemSelection>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

class QAbstractItemView;
class QAction;
class QMenu;
class THub;
class TClientFlowView;
class TClientItemDelegate;
class TClientListModel;
class TClientTreeView;
class TFlatGroupModel;
struct TClient;

// The client list of the main window: one row per client of the hub's table,
// grouped by client group, sorted by name, with a status icon for liveness
// and a coloured ball for the resource state. Four view styles (0 icons,
// 1 small icons, 2 list, 3 report), each showing the groups with their headers.
// Deleting clients and showing a client's packet size are its own commands
// (popup menu and Delete key); every message box goes through TaskMessage.
class TClientListView : public QWidget
{
    Q_OBJECT

public:
    TClientListView(THub *hub, QWidget *parent = nullptr);
    ~TClientListView() override;

    int ViewStyle() const;
    // 0..3; any other value falls back to report (3).
    void SetViewStyle(int style);
    // StyleBtClick: report becomes small icons, every other style report.
    void ToggleStyle();
    // Puts the watermark picture behind the list (the window calls it on show).
    void ApplyListBackground();

    // Sorting off while many clients are loaded; switching it on sorts once.
    void SetSortingEnabled(bool on);

    // The one-second display tick: each row's status icon follows its
    // client's liveness (a fresh report's amber icon turns green on the second
    // tick), on-line clients become settled, and the result is the number of
    // rows whose client is not timed out.
    int Tick();
    // "Update display": every row's ball evaluated again, then the details.
    void RefreshStatusImages();

    int RowCount() const;
    // The record of the first selected row in the list's own (name) order;
    // null when nothing is selected.
    const TClient *FirstSelectedClient() const;
    TClientListModel *Model() const;

    // The popup menu's commands, also reachable for tests.
    void DeleteClientBtClick();
    void PacketSizeBtClick();
    // Before the popup menu opens: the delete item's caption by the number of
    // selected rows, hidden when none is selected.
    void PopupMenuPopup();
    QMenu *PopupMenu() const { return FPopupMenu; }
    QAction *DeleteClientBt() const { return FDeleteClientBt; }
    QAction *PacketSizeBt() const { return FPacketSizeBt; }

    // Number of selected client rows.
    int SelectedCount() const;
    // The view of the present style, and the two views behind the styles.
    QAbstractItemView *ActiveView() const;
    TClientTreeView *ReportView() const { return FReport; }
    TClientFlowView *FlowView() const { return FFlow; }
    TFlatGroupModel *FlatModel() const { return FFlat; }

signals:
    // The number of rows changed (ClientsLabel).
    void ClientCountChanged(int count);
    // The details view should show this client again (null: clear it).
    // Rebuilds requested by many reports in one event-loop turn are coalesced.
    void DetailsChanged(const TClient *client);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    enum class TDetails { None, Show, Clear };

    // The hub creates its table while it initialises; rows follow whichever
    // table it holds when the view is next used.
    void EnsureAttached();
    void OnSelectionChanged(QAbstractItemView *view, const QItemSelection &selected,
                            const QItemSelection &deselected);
    void RequestDetails(TDetails what);
    void EmitDetails();
    void GroupsAdded(int first, int last);
    void HeaderClicked(const QModelIndex &index);
    void CopySelection(QAbstractItemView *from, QAbstractItemView *to);
    // Selected client rows of the active view as indexes of the list model.
    QModelIndexList SelectedSourceRows() const;
    void ShowPopup(QAbstractItemView *view, const QPoint &pos);
    void Inform(const QString &text);

    THub *FHub;
    TClientListModel *FModel;
    TFlatGroupModel *FFlat;
    TClientTreeView *FReport;
    TClientFlowView *FFlow;
    TClientItemDelegate *FReportDelegate;
    TClientItemDelegate *FFlowDelegate;
    QMenu *FPopupMenu;
    QAction *FDeleteClientBt;
    QAction *FPacketSizeBt;
    int FStyle = 3;
    bool FCopyingSelection = false;
    TDetails FDetails = TDetails::None;
    QTimer FDetailsTimer;
};
