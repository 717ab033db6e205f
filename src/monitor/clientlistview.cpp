/*
 * Hosts the client list in two stacked views over one TClientListModel. A tree view shows the
 * model directly for the report style, and a flow view shows it through TFlatGroupModel for the
 * icon, small-icon and list styles; only the view for FStyle is visible. Group collapse state is
 * kept in step between the two, and the selection is copied across when the visible view changes.
 * Selection and client changes go through RequestDetails, where a zero-interval timer merges them
 * into one DetailsChanged. Public entry points call EnsureAttached first, so the model follows
 * whichever table the hub currently holds.
 */
#include "monitor/clientlistview.h"

#include "app/hub.h"
#include "clients/clienttable.h"
#include "desktop/taskmessage.h"
#include "monitor/clientitemdelegate.h"
#include "monitor/clientlistmodel.h"
#include "monitor/clientviews.h"
#include "monitor/flatgroupmodel.h"
#include "resources/icons.h"
#include "storage/builtintexts.h"

#include <QAction>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QStackedLayout>
#include <algorithm>

namespace {

// Same numbers as TClientItemDelegate::TMode, which SetViewStyle relies on when it casts a style
// to a mode.
enum : int { StyleIcons = 0, StyleSmallIcons = 1, StyleList = 2, StyleReport = 3 };

// Starting widths of the name, first-seen and last-seen columns; the name width is also every
// section's minimum.
const int ColumnWidths[TClientListModel::ColumnCount] = {120, 150, 150};

QString NoSelectionText()
{
    return QStringLiteral("Please select a client from the list...");
}

} // namespace

// All signals are wired before the first EnsureAttached, so the model reset that attaching causes
// already spans and expands the group rows.
TClientListView::TClientListView(THub *hub, QWidget *parent)
    : QWidget(parent), FHub(hub), FModel(new TClientListModel(this)), FFlat(new TFlatGroupModel(this)),
      FReport(new TClientTreeView(this)), FFlow(new TClientFlowView(this)),
      FReportDelegate(new TClientItemDelegate(FReport, TClientItemDelegate::Report)),
      FFlowDelegate(new TClientItemDelegate(FFlow, TClientItemDelegate::SmallIcons)), FPopupMenu(new QMenu(this)),
      FDeleteClientBt(FPopupMenu->addAction(DeleteIcon(), QStringLiteral("Delete client"))),
      FPacketSizeBt(FPopupMenu->addAction(PacketSizeIcon(), QStringLiteral("Show packet size")))
{
    FDeleteClientBt->setObjectName(QStringLiteral("DeleteClientBt"));
    FPacketSizeBt->setObjectName(QStringLiteral("PacketSizeBt"));
    FPopupMenu->setObjectName(QStringLiteral("PopupMenu"));
    FReport->setObjectName(QStringLiteral("ClientReportView"));
    FFlow->setObjectName(QStringLiteral("ClientFlowView"));
    connect(FDeleteClientBt, &QAction::triggered, this, &TClientListView::DeleteClientBtClick);
    connect(FPacketSizeBt, &QAction::triggered, this, &TClientListView::PacketSizeBtClick);

    FFlat->setSourceModel(FModel);
    FReport->setModel(FModel);
    FReport->setItemDelegate(FReportDelegate);
    FFlow->setModel(FFlat);
    FFlow->setItemDelegate(FFlowDelegate);
    // Collapse state for painting chevrons: the report asks the tree itself, and the flow asks the
    // flat model after mapping its row back to the group row.
    FReportDelegate->SetCollapsedQuery([this](const QModelIndex &i) { return !FReport->isExpanded(i); });
    FFlowDelegate->SetCollapsedQuery(
        [this](const QModelIndex &i) { return FFlat->IsCollapsed(FFlat->mapToSource(i).row()); });

    QHeaderView *header = FReport->header();
    header->setMinimumSectionSize(ColumnWidths[0]);
    for (int c = 0; c < TClientListModel::ColumnCount; ++c)
        header->resizeSection(c, ColumnWidths[c]);

    // Group rows span the report's width and start expanded; the flowing
    // styles follow the report's collapsed groups.
    connect(FModel, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex &parent, int first, int last) {
        // Only top-level inserts are groups; client rows inserted under a group are ignored.
        if (!parent.isValid())
            GroupsAdded(first, last);
    });
    // Groups created during a reset emit no insert, so all of them are handled here; with no
    // groups the range 0..-1 does nothing.
    connect(FModel, &QAbstractItemModel::modelReset, this, [this] { GroupsAdded(0, FModel->GroupCount() - 1); });
    // Only group rows expand or collapse, so the index's row is the group number that FFlat uses.
    connect(FReport, &QTreeView::expanded, this, [this](const QModelIndex &i) { FFlat->SetCollapsed(i.row(), false); });
    connect(FReport, &QTreeView::collapsed, this, [this](const QModelIndex &i) { FFlat->SetCollapsed(i.row(), true); });
    connect(FReport, &QAbstractItemView::clicked, this, &TClientListView::HeaderClicked);
    // Flow clicks are mapped into the list model so HeaderClicked deals with one kind of index.
    connect(FFlow, &QAbstractItemView::clicked, this, [this](const QModelIndex &i) {
        HeaderClicked(FFlat->mapToSource(i));
    });

    connect(FModel, &TClientListModel::ClientCountChanged, this, &TClientListView::ClientCountChanged);
    // Every change of any client rebuilds the details of the selected one.
    connect(FModel, &TClientListModel::ClientChanged, this, [this] {
        // Checked on the visible view; with nothing selected, client changes request no details.
        if (ActiveView()->selectionModel()->hasSelection())
            RequestDetails(TDetails::Show);
    });

    // Both views get the same handlers, and the view is captured so OnSelectionChanged can ignore
    // the hidden one.
    for (QAbstractItemView *view : {static_cast<QAbstractItemView *>(FReport), static_cast<QAbstractItemView *>(FFlow)}) {
        connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                [this, view](const QItemSelection &selected, const QItemSelection &deselected) {
                    OnSelectionChanged(view, selected, deselected);
                });
        connect(view, &QWidget::customContextMenuRequested, this,
                [this, view](const QPoint &pos) { ShowPopup(view, pos); });
        view->installEventFilter(this);
    }

    // A zero-interval single shot: requests made during one pass of the event loop end in one
    // emission once control returns to the loop.
    FDetailsTimer.setSingleShot(true);
    FDetailsTimer.setInterval(0);
    connect(&FDetailsTimer, &QTimer::timeout, this, &TClientListView::EmitDetails);

    auto *stack = new QStackedLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->addWidget(FReport);
    stack->addWidget(FFlow);
    stack->setCurrentWidget(FReport);

    QPalette p = palette();
    p.setColor(QPalette::Window, ListColours::Background());
    setPalette(p);
    setAutoFillBackground(true);

    EnsureAttached();
    ApplyListBackground();
}

// QObject deletes children in creation order, and both models were created before the views, so
// without these deletes the views would briefly outlive their models.
TClientListView::~TClientListView()
{
    // The views go before the models they show.
    delete FReport;
    delete FFlow;
    FReport = nullptr;
    FFlow = nullptr;
}

// Does nothing when the hub's table is unchanged. The model is reset only when the pointer
// differs, including when the hub now returns null. The status function captures the hub pointer,
// not this view.
void TClientListView::EnsureAttached()
{
    if (!FHub)
        return;
    TClientTable *table = FHub->ClientList();
    if (table == FModel->Table())
        return;
    THub *hub = FHub;
    FModel->SetTable(table, [hub](const TClient *c) { return hub->ClientStatus(c); });
}

TClientListModel *TClientListView::Model() const
{
    return FModel;
}

int TClientListView::ViewStyle() const
{
    return FStyle;
}

// Any style other than report, including the initial one if it is not report, shows the flow view.
QAbstractItemView *TClientListView::ActiveView() const
{
    if (FStyle == StyleReport)
        return FReport;
    return FFlow;
}

// Out-of-range styles fall back to report; for example, 7 becomes 3. Flow styles differ only in
// delegate mode, direction (list runs top to bottom, the others left to right) and spacing. Moving
// between two flow styles keeps the same view and its selection, so only a switch to or from
// report copies the selection and changes the stacked widget.
void TClientListView::SetViewStyle(int style)
{
    EnsureAttached();
    if (style < StyleIcons || style > StyleReport)
        style = StyleReport;
    // Taken before FStyle changes so CopySelection knows the old view.
    QAbstractItemView *before = ActiveView();
    FStyle = style;
    if (style != StyleReport) {
        FFlowDelegate->SetMode(TClientItemDelegate::TMode(style));
        FFlow->setFlow(style == StyleList ? QListView::TopToBottom : QListView::LeftToRight);
        FFlow->setSpacing(style == StyleIcons ? 4 : 2);
        FFlow->Relayout();
    }
    QAbstractItemView *after = ActiveView();
    if (before != after) {
        CopySelection(before, after);
        static_cast<QStackedLayout *>(layout())->setCurrentWidget(after);
    }
    ApplyListBackground();
}

// Report goes to small icons; any flowing style returns to report.
void TClientListView::ToggleStyle()
{
    SetViewStyle(FStyle == StyleReport ? StyleSmallIcons : StyleReport);
}

void TClientListView::ApplyListBackground()
{
    // No picture, no watermark; nothing to report.
    const QPixmap picture = ListWallpaper();
    FReport->SetWatermark(picture);
    FFlow->SetWatermark(picture);
}

void TClientListView::SetSortingEnabled(bool on)
{
    EnsureAttached();
    FModel->SetSortingEnabled(on);
}

// Returns whatever the hub's settle step reports, or 0 without a hub.
int TClientListView::Tick()
{
    EnsureAttached();
    // Icons first, from the liveness the last tick left: an on-line client
    // keeps its amber icon until the tick after the one that settles it.
    FModel->TickIcons();
    return FHub ? FHub->SettleTick() : 0;
}

// Details are refreshed too, since the shown ball may have changed; with no selection this ends in
// DetailsChanged(nullptr).
void TClientListView::RefreshStatusImages()
{
    EnsureAttached();
    FModel->RefreshStatusImages();
    RequestDetails(TDetails::Show);
}

int TClientListView::RowCount() const
{
    return FModel->ClientCount();
}

// The group row spans all report columns, and its expansion is taken from FFlat, so a group
// collapsed there stays collapsed after a reset.
void TClientListView::GroupsAdded(int first, int last)
{
    for (int g = first; g <= last; ++g) {
        FReport->setFirstColumnSpanned(g, {}, true);
        FReport->setExpanded(FModel->index(g, 0), !FFlat->IsCollapsed(g));
    }
}

// Only a group row of the list model toggles; clicks on client rows or on indexes of another model
// do nothing. Any column of the group row is turned into its column-0 index, which is what
// expansion uses.
void TClientListView::HeaderClicked(const QModelIndex &index)
{
    if (!index.isValid() || index.parent().isValid() || index.model() != FModel)
        return;
    const QModelIndex group = FModel->index(index.row(), 0);
    FReport->setExpanded(group, !FReport->isExpanded(group));
}

// Returns list-model indexes of selected clients only. The report uses selectedRows(0), one index
// per fully selected row; the flow's indexes are mapped back. Group rows are dropped because
// Record returns null for them.
QModelIndexList TClientListView::SelectedSourceRows() const
{
    QModelIndexList rows;
    if (ActiveView() == FReport) {
        for (const QModelIndex &i : FReport->selectionModel()->selectedRows(0)) {
            if (FModel->Record(i))
                rows.append(i);
        }
        return rows;
    }
    for (const QModelIndex &i : FFlow->selectionModel()->selectedIndexes()) {
        const QModelIndex s = FFlat->mapToSource(i);
        if (FModel->Record(s))
            rows.append(s);
    }
    return rows;
}

int TClientListView::SelectedCount() const
{
    // Counted by range so that a selection of every row stays cheap.
    int count = 0;
    if (ActiveView() == FReport) {
        for (const QItemSelectionRange &r : FReport->selectionModel()->selection()) {
            // Ranges under the root are group rows and are skipped; a range under a group covers
            // client rows only.
            if (r.parent().isValid())
                count += r.bottom() - r.top() + 1;
        }
        return count;
    }
    for (const QItemSelectionRange &r : FFlow->selectionModel()->selection()) {
        // Flat ranges mix headers and clients, so each row is checked on its own.
        for (int row = r.top(); row <= r.bottom(); ++row) {
            if (FModel->Record(FFlat->mapToSource(FFlat->index(row, 0))))
                ++count;
        }
    }
    return count;
}

const TClient *TClientListView::FirstSelectedClient() const
{
    // Rows are sorted within their group, so the first row of each selected
    // range is the only candidate of that range (of each group it touches,
    // in the flowing styles).
    QModelIndex best;
    // Keeps the least candidate by ListOrderLess, which orders by name and then arrival across all
    // groups.
    auto consider = [this, &best](const QModelIndex &candidate) {
        if (FModel->Record(candidate) && (!best.isValid() || FModel->ListOrderLess(candidate, best)))
            best = candidate;
    };
    if (ActiveView() == FReport) {
        for (const QItemSelectionRange &r : FReport->selectionModel()->selection()) {
            if (r.parent().isValid())
                consider(FModel->index(r.top(), 0, r.parent()));
        }
    } else {
        for (const QItemSelectionRange &r : FFlow->selectionModel()->selection()) {
            for (int row = r.top(); row <= r.bottom(); ++row) {
                const QModelIndex s = FFlat->mapToSource(FFlat->index(row, 0));
                if (!s.parent().isValid())
                    continue; // a group header
                consider(s);
                // Skip the rest of this group: its rows come later in name order.
                const int nextGroup = s.parent().row() + 1;
                // No later group exists, so the rest of the range lies in this group and gives no
                // better candidate.
                if (nextGroup >= FModel->GroupCount())
                    break;
                // Jumps to the row before the next group's header; the loop's increment then lands
                // on that header, which is skipped. For example, with range 3..20, a client at 3
                // in group 0 and group 1's header at flat row 9: row becomes 8, row 9 is skipped
                // and row 10 is considered.
                row = FFlat->mapFromSource(FModel->index(nextGroup, 0)).row() - 1;
            }
        }
    }
    return FModel->Record(best);
}

// Ignores the hidden view and selections made by CopySelection. Any newly selected row requests
// the first selected client's details, which may not belong to the new row.
void TClientListView::OnSelectionChanged(QAbstractItemView *view, const QItemSelection &selected,
                                         const QItemSelection &deselected)
{
    if (FCopyingSelection || view != ActiveView())
        return;
    if (!selected.isEmpty()) {
        RequestDetails(TDetails::Show);
    } else if (!deselected.isEmpty()) {
        // A row became unselected: the details go, and so does the focused row.
        RequestDetails(TDetails::Clear);
        view->selectionModel()->setCurrentIndex({}, QItemSelectionModel::NoUpdate);
    }
}

// The last request before the timer fires wins: a Clear followed by a Show in the same pass ends
// in Show.
void TClientListView::RequestDetails(TDetails what)
{
    FDetails = what;
    if (!FDetailsTimer.isActive())
        FDetailsTimer.start();
}

// Reset to None before emitting, so a request made by a listener during the emission waits for the
// next timer run.
void TClientListView::EmitDetails()
{
    const TDetails what = FDetails;
    FDetails = TDetails::None;
    if (what == TDetails::Show)
        emit DetailsChanged(FirstSelectedClient());
    else if (what == TDetails::Clear)
        emit DetailsChanged(nullptr);
}

// Works in list-model indexes: the flow's selection and current index are mapped to the source and
// group rows are dropped. They are mapped into the flow again when it is the target, and rows with
// no index there are skipped. The current index is set first with NoUpdate and the selection
// replaced by whole rows, both under FCopyingSelection so no details are requested.
void TClientListView::CopySelection(QAbstractItemView *from, QAbstractItemView *to)
{
    QModelIndexList rows; // in the list model
    if (from == FReport) {
        rows = FReport->selectionModel()->selectedRows(0);
    } else {
        for (const QModelIndex &i : FFlow->selectionModel()->selectedIndexes())
            rows.append(FFlat->mapToSource(i));
    }
    QModelIndex current = from->currentIndex();
    if (from == FFlow)
        current = FFlat->mapToSource(current);

    QItemSelection selection;
    for (const QModelIndex &i : std::as_const(rows)) {
        if (!FModel->Record(i))
            continue;
        const QModelIndex target = to == FFlow ? FFlat->mapFromSource(i) : i;
        if (target.isValid())
            selection.select(target, target);
    }
    const QModelIndex targetCurrent = to == FFlow ? FFlat->mapFromSource(current) : current;
    FCopyingSelection = true;
    to->selectionModel()->setCurrentIndex(targetCurrent, QItemSelectionModel::NoUpdate);
    to->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    FCopyingSelection = false;
}

// The menu is adjusted to the selection before it opens; pos arrives in viewport coordinates.
void TClientListView::ShowPopup(QAbstractItemView *view, const QPoint &pos)
{
    PopupMenuPopup();
    FPopupMenu->popup(view->viewport()->mapToGlobal(pos));
}

// The delete entry is hidden when nothing is selected, and its text follows the count; the
// packet-size entry is always shown.
void TClientListView::PopupMenuPopup()
{
    const int count = SelectedCount();
    FDeleteClientBt->setVisible(count > 0);
    if (count == 1)
        FDeleteClientBt->setText(QStringLiteral("Delete this client"));
    else if (count > 1)
        FDeleteClientBt->setText(QStringLiteral("Delete selected clients"));
    FPacketSizeBt->setVisible(true);
}

void TClientListView::Inform(const QString &text)
{
    TaskMessage(window(), BuiltIn::MessageCaption(), text, QString(), TaskIconInformation, TaskOk);
}

// Only a Yes answer deletes; No and Cancel both leave everything as it was.
void TClientListView::DeleteClientBtClick()
{
    EnsureAttached();
    const int count = SelectedCount();
    if (count == 0) {
        Inform(NoSelectionText());
        return;
    }
    QString mainText;
    QString secondText;
    if (count == 1) {
        mainText = QStringLiteral("Delete client...");
        if (const TClient *c = FirstSelectedClient())
            secondText = QStringLiteral("Are you sure you want to delete \"") + c->Name + QStringLiteral("\"?");
    } else {
        mainText = QStringLiteral("Delete clients...");
        secondText = QStringLiteral("Are you sure you want to delete ") + QString::number(count) +
                     QStringLiteral(" clients?");
    }
    if (TaskMessage(window(), BuiltIn::MessageCaption(), mainText, secondText, TaskIconQuestion,
                    TaskYes | TaskNo | TaskCancel) != TaskResultYes)
        return;

    // From the last row of the list to the first.
    QModelIndexList rows = SelectedSourceRows();
    // ListOrderLess with its arguments swapped gives descending list order.
    std::sort(rows.begin(), rows.end(),
              [this](const QModelIndex &a, const QModelIndex &b) { return FModel->ListOrderLess(b, a); });
    // Names and groups are copied out before the hub is called, since deleting removes the records
    // these indexes refer to.
    QList<std::pair<QString, QString>> clients;
    clients.reserve(rows.size());
    for (const QModelIndex &i : std::as_const(rows)) {
        if (const TClient *c = FModel->Record(i))
            clients.append({c->Name, c->Group});
    }
    // Removes the records and rewrites the store, even when nothing went.
    if (FHub)
        FHub->DeleteClients(clients);
    // The details are cleared and the count emitted again, whatever the hub removed.
    RequestDetails(TDetails::Clear);
    emit ClientCountChanged(RowCount());
}

// Reports the first selected client's size, where a negative value means unknown. A stored 502 is
// shown as 512; the value is widened to 64 bits before the addition.
void TClientListView::PacketSizeBtClick()
{
    EnsureAttached();
    if (SelectedCount() == 0) {
        Inform(NoSelectionText());
        return;
    }
    const TClient *c = FirstSelectedClient();
    if (!c)
        return;
    if (c->PaketSize < 0)
        Inform(QStringLiteral("Paket size: UNKNOWN"));
    else
        // The datagram's header adds 10 bytes to the report.
        Inform(QStringLiteral("Paket size: ") + QString::number(qint64(c->PaketSize) + 10) + QStringLiteral("bytes"));
}

// Delete pressed in either view runs the same path as the menu entry and is consumed; other keys
// and events pass on.
bool TClientListView::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && (watched == FReport || watched == FFlow)) {
        if (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
            DeleteClientBtClick();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Attaching before the base handler lets the model hold the hub's current table before the view
// first paints.
void TClientListView::showEvent(QShowEvent *event)
{
    EnsureAttached();
    QWidget::showEvent(event);
    // Rows loaded before anyone listened: the count is told again when shown.
    emit ClientCountChanged(RowCount());
}
