/*
 * Keeps a two-level item model in step with a client table. SetTable builds one TRow per record,
 * files it under a TGroup found or created by header, and sorts each group. After that, the
 * table's add, update, remove and clear signals become the matching insert, move, remove and reset
 * notifications. FRows maps each record to the row that owns it, while each group's Rows vector
 * holds the same rows in display order; every TRow's Pos must equal its place in that vector, so
 * each change to a vector is followed by Renumber. Top-level indexes carry no internal pointer,
 * while client indexes carry their TGroup, which is how Record, parent and data tell the two
 * apart.
 */
#include "monitor/clientlistmodel.h"

#include "clients/clienttable.h"
#include "clients/datetime.h"

#include <algorithm>

TClientListModel::TClientListModel(QObject *parent) : QAbstractItemModel(parent)
{
    // Names that differ only in case get distinct sort keys, so their relative order is fixed
    // rather than falling back to arrival alone.
    FCollator.setCaseSensitivity(Qt::CaseSensitive);
}

TClientListModel::~TClientListModel()
{
    // Cuts the table's signals so none reach a model being destroyed; the rows are freed with
    // FRows and never touch their records.
    Detach();
}

// Used on add and update: 0 gives timed out, 1 on-line and 3 warning. 2 and anything else give
// IconNone, which OnUpdated treats as keeping the current icon.
int TClientListModel::IconForAlive(int alive)
{
    switch (alive) {
    case 0:
        return IconTimedOut;
    case 1:
        return IconOnline;
    case 3:
        return IconWarning;
    default:
        return IconNone; // settled: only the display tick shows it
    }
}

// Disconnects every link SetTable made and forgets them, so a later SetTable cannot leave
// duplicate connections behind.
void TClientListModel::Detach()
{
    for (const auto &c : FConnections)
        disconnect(c);
    FConnections.clear();
}

// Rebuilds every row inside one model reset. Groups are kept and only emptied, so their rows and
// headers stay as they were. Rows are first appended in table order, then each group is sorted
// once and numbered, which avoids one sorted insertion per record. Passing null leaves the groups
// with no clients.
void TClientListModel::SetTable(TClientTable *table, TStatusFunction status)
{
    beginResetModel();
    Detach();
    FRows.clear();
    for (auto &g : FGroups)
        g->Rows.clear();
    FTable = table;
    FStatus = std::move(status);
    // Must be set before MakeRow calls GroupFor; otherwise GroupFor would emit beginInsertRows
    // inside the reset.
    FResetting = true;
    if (table) {
        for (int i = 0; i < table->Count(); ++i) {
            TClient *record = table->At(i);
            // Null entries in the table get no row.
            if (!record)
                continue;
            auto row = MakeRow(record);
            row->Group->Rows.push_back(row.get());
            FRows.emplace(record, std::move(row));
        }
        for (auto &g : FGroups) {
            // With sorting off, rows stay in table order, which is also their serial order.
            if (FSorting)
                std::sort(g->Rows.begin(), g->Rows.end(), [this](const TRow *a, const TRow *b) { return Less(a, b); });
            Renumber(g.get(), 0);
        }
        // Connected only after the rows are built, so no table change reaches a half-built model.
        FConnections = {
            connect(table, &TClientTable::ClientAdded, this, &TClientListModel::OnAdded),
            connect(table, &TClientTable::ClientUpdated, this, &TClientListModel::OnUpdated),
            connect(table, &TClientTable::ClientAboutToBeRemoved, this, &TClientListModel::OnAboutToBeRemoved),
            connect(table, &TClientTable::ClientsAboutToBeCleared, this, &TClientListModel::OnAboutToBeCleared),
            connect(table, &TClientTable::ClientsCleared, this, &TClientListModel::OnCleared),
            // A table that goes away takes its records: drop the rows without touching them.
            connect(table, &QObject::destroyed, this, [this] { SetTable(nullptr, {}); }),
        };
    }
    FResetting = false;
    endResetModel();
    // Emitted after endResetModel so listeners read the finished model.
    emit ClientCountChanged(ClientCount());
}

// Switching sorting off only stops sorted insertion. Switching it on re-sorts every group once,
// moving rows that were appended at the end of their group while it was off.
void TClientListModel::SetSortingEnabled(bool on)
{
    if (FSorting == on)
        return;
    FSorting = on;
    if (on)
        SortAll();
}

QString TClientListModel::GroupHeader(int group) const
{
    if (group < 0 || group >= GroupCount())
        return {};
    return FGroups[size_t(group)]->Header;
}

// Headers are matched exactly, case included, through FGroupIndex, which GroupFor keeps in step
// with FGroups.
int TClientListModel::FindGroup(const QString &header) const
{
    return FGroupIndex.value(header, -1);
}

TClientListModel::TRow *TClientListModel::RowOf(const TClient *record) const
{
    const auto it = FRows.find(record);
    return it == FRows.end() ? nullptr : it->second.get();
}

// Only indexes of this model with a group pointer are client rows. The row number is checked
// against the group's size, so an out-of-range index yields null instead of reading past the
// vector.
const TClient *TClientListModel::Record(const QModelIndex &index) const
{
    if (!index.isValid() || index.model() != this || !index.internalPointer())
        return nullptr;
    const auto *group = static_cast<const TGroup *>(index.internalPointer());
    if (index.row() < 0 || size_t(index.row()) >= group->Rows.size())
        return nullptr;
    return group->Rows[size_t(index.row())]->Record;
}

// Built from the row's Pos and group pointer, always in column 0.
QModelIndex TClientListModel::IndexOf(const TClient *record) const
{
    const TRow *row = RowOf(record);
    if (!row)
        return {};
    return createIndex(row->Pos, 0, row->Group);
}

// A record without a row gets the same values the roles use for no picture: IconNone here and -1
// for the ball.
int TClientListModel::StatusIcon(const TClient *record) const
{
    const TRow *row = RowOf(record);
    return row ? row->Icon : IconNone;
}

int TClientListModel::Ball(const TClient *record) const
{
    const TRow *row = RowOf(record);
    return row ? row->Ball : -1;
}

// Orders by collation key, then by Serial, which is unique per row, so no two rows compare equal
// and every sort gives the same order. For example, two clients named "pc" with serials 4 and 9
// always show serial 4 first.
bool TClientListModel::Less(const TRow *a, const TRow *b) const
{
    const int c = a->Key.compare(b->Key);
    if (c != 0)
        return c < 0;
    return a->Serial < b->Serial;
}

// Ignores which group a row is in and compares by name and arrival only; with sorting off, arrival
// alone decides, matching how rows sit in their groups.
bool TClientListModel::ListOrderLess(const QModelIndex &a, const QModelIndex &b) const
{
    const TRow *ra = RowOf(Record(a));
    const TRow *rb = RowOf(Record(b));
    if (!ra || !rb)
        return ra != nullptr; // client rows before anything else
    return FSorting ? Less(ra, rb) : ra->Serial < rb->Serial;
}

// Returns the existing group or appends a new top-level row. A group's Index equals its place in
// FGroups and never changes, because groups are not removed.
TClientListModel::TGroup *TClientListModel::GroupFor(const QString &header)
{
    const int found = FindGroup(header);
    if (found >= 0)
        return FGroups[size_t(found)].get();
    const int index = GroupCount();
    if (!FResetting)
        beginInsertRows({}, index, index);
    auto group = std::make_unique<TGroup>();
    group->Header = header;
    group->Index = index;
    FGroups.push_back(std::move(group));
    FGroupIndex.insert(header, index);
    if (!FResetting)
        endInsertRows();
    return FGroups.back().get();
}

// Builds a row without placing it in its group's vector; the caller inserts it there and moves
// ownership into FRows. Serial grows by one for each row made, across tables, so a later row
// always sorts after an earlier one with an equal name.
std::unique_ptr<TClientListModel::TRow> TClientListModel::MakeRow(TClient *record)
{
    auto row = std::make_unique<TRow>(FCollator.sortKey(record->Name));
    row->Record = record;
    row->Group = GroupFor(record->Group);
    row->Serial = FNextSerial++;
    row->Icon = IconForAlive(record->Alive);
    // Without a status function the ball is -1, which means no picture.
    row->Ball = FStatus ? FStatus(record) : -1;
    row->Caption = record->Name;
    return row;
}

// With sorting off, a row goes to the end. With sorting on, upper_bound finds the first row
// greater than the new one; because Less never treats two rows as equal, that is the row's exact
// sorted place. For example, names a, c, e and a new d give position 2.
int TClientListModel::InsertPosition(const TGroup *group, const TRow *row) const
{
    if (!FSorting)
        return int(group->Rows.size());
    const auto it = std::upper_bound(group->Rows.begin(), group->Rows.end(), row,
                                     [this](const TRow *a, const TRow *b) { return Less(a, b); });
    return int(it - group->Rows.begin());
}

// Rewrites Pos from `from` to the end; rows before an insert, erase or move at `from` keep their
// numbers.
void TClientListModel::Renumber(TGroup *group, int from)
{
    for (size_t i = size_t(from); i < group->Rows.size(); ++i)
        group->Rows[i]->Pos = int(i);
}

// Ignores out-of-range indexes and records that already have a row. MakeRow may first create the
// group, with its own top-level insert, before the client insert is announced. The vector changes
// between beginInsertRows and endInsertRows, as Qt requires.
void TClientListModel::OnAdded(int tableIndex)
{
    if (!FTable || tableIndex < 0 || tableIndex >= FTable->Count())
        return;
    TClient *record = FTable->At(tableIndex);
    if (!record || RowOf(record))
        return;
    auto row = MakeRow(record);
    TGroup *group = row->Group;
    const int pos = InsertPosition(group, row.get());
    beginInsertRows(createIndex(group->Index, 0), pos, pos);
    group->Rows.insert(group->Rows.begin() + pos, row.get());
    Renumber(group, pos);
    FRows.emplace(record, std::move(row));
    endInsertRows();
    emit ClientCountChanged(ClientCount());
    emit ClientChanged();
}

// Only a caption change can move a row, and only while sorting is on. With sorting off, the row
// keeps its place until SortAll runs.
void TClientListModel::OnUpdated(int tableIndex)
{
    if (!FTable || tableIndex < 0 || tableIndex >= FTable->Count())
        return;
    TRow *row = RowOf(FTable->At(tableIndex));
    if (!row)
        return;
    const TClient *record = row->Record;
    if (row->Caption != record->Name) {
        // The only change that moves a row: its caption.
        row->Caption = record->Name;
        row->Key = FCollator.sortKey(record->Name);
        if (FSorting) {
            TGroup *group = row->Group;
            const int from = row->Pos;
            // The row is taken out so InsertPosition places it among the others; `to` is therefore
            // an index in the list without it.
            group->Rows.erase(group->Rows.begin() + from);
            const int to = InsertPosition(group, row);
            if (to != from) {
                const QModelIndex parent = createIndex(group->Index, 0);
                // Undo, so that the move is announced before the rows change.
                group->Rows.insert(group->Rows.begin() + from, row);
                // Qt expects the destination as an index in the list before the move, so a
                // downward move adds one. A move from 1 to final position 3 is announced with
                // destination 4, while a move up from 3 to 1 uses 1.
                beginMoveRows(parent, from, from, parent, to > from ? to + 1 : to);
                group->Rows.erase(group->Rows.begin() + from);
                group->Rows.insert(group->Rows.begin() + to, row);
                // Renumbering from the smaller end covers every row that shifted between the two
                // positions.
                Renumber(group, std::min(from, to));
                endMoveRows();
            } else {
                group->Rows.insert(group->Rows.begin() + from, row);
            }
        }
    }
    const int icon = IconForAlive(record->Alive);
    // IconNone (settled or unknown Alive) leaves the previous icon in place, so only TickIcons
    // sets the settled icon.
    if (icon != IconNone)
        row->Icon = icon;
    row->Ball = FStatus ? FStatus(record) : -1;
    // All columns are signalled with no role list, since caption, dates, icon and ball may all
    // have changed.
    EmitRowChanged(row);
    emit ClientChanged();
}

// Runs while the record is still in the table, so it can be looked up by index. The row is removed
// from its group and freed; the group stays even when it becomes empty.
void TClientListModel::OnAboutToBeRemoved(int tableIndex)
{
    if (!FTable || tableIndex < 0 || tableIndex >= FTable->Count())
        return;
    const TClient *record = FTable->At(tableIndex);
    TRow *row = RowOf(record);
    if (!row)
        return;
    TGroup *group = row->Group;
    const int pos = row->Pos;
    beginRemoveRows(createIndex(group->Index, 0), pos, pos);
    group->Rows.erase(group->Rows.begin() + pos);
    Renumber(group, pos);
    FRows.erase(record);
    endRemoveRows();
    emit ClientCountChanged(ClientCount());
}

// Opens a reset that OnCleared closes. Rows are dropped here, before the table frees its records,
// so no row outlives its record.
void TClientListModel::OnAboutToBeCleared()
{
    beginResetModel();
    FRows.clear();
    for (auto &g : FGroups)
        g->Rows.clear(); // groups outlive their rows
}

void TClientListModel::OnCleared()
{
    endResetModel();
    emit ClientCountChanged(0);
}

// Resorts every group under a layout change. Persistent indexes are first resolved to their rows
// (null for group rows); after sorting, each is rebuilt from its row's new Pos in the same column.
// Group indexes are handed back unchanged because groups do not move.
void TClientListModel::SortAll()
{
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    std::vector<std::pair<const TRow *, int>> rows; // row (null for a group) and column
    rows.reserve(size_t(before.size()));
    for (const QModelIndex &i : before)
        rows.emplace_back(RowOf(Record(i)), i.column());
    for (auto &g : FGroups) {
        std::stable_sort(g->Rows.begin(), g->Rows.end(), [this](const TRow *a, const TRow *b) { return Less(a, b); });
        Renumber(g.get(), 0);
    }
    QModelIndexList after;
    after.reserve(before.size());
    for (qsizetype i = 0; i < before.size(); ++i) {
        const auto &[row, column] = rows[size_t(i)];
        after.append(row ? createIndex(row->Pos, column, row->Group) : before[i]);
    }
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void TClientListModel::EmitRowChanged(const TRow *row, const QList<int> &roles)
{
    emit dataChanged(createIndex(row->Pos, 0, row->Group), createIndex(row->Pos, ColumnCount - 1, row->Group), roles);
}

// Alive 1 shows the on-line icon and 2 the settled icon; other values keep the icon set by add or
// update. Spans are per group: rows 2 and 5 changing in one group give one dataChanged over 2..5,
// including unchanged rows 3 and 4.
void TClientListModel::TickIcons()
{
    // One signal per group, over the rows that changed in it.
    std::vector<std::pair<int, int>> changed(FGroups.size(), {-1, -1});
    for (auto &[record, row] : FRows) {
        int icon = row->Icon;
        if (record->Alive == 1)
            icon = IconOnline;
        else if (record->Alive == 2)
            icon = IconSettled;
        if (icon != row->Icon) {
            row->Icon = icon;
            auto &[first, last] = changed[size_t(row->Group->Index)];
            first = first < 0 ? row->Pos : std::min(first, row->Pos);
            last = std::max(last, row->Pos);
        }
    }
    EmitRanges(changed, StatusIconRole);
}

// Calls the status function once per row, in FRows' unordered iteration. The order does not matter
// because only min/max spans are collected.
void TClientListModel::RefreshStatusImages()
{
    std::vector<std::pair<int, int>> changed(FGroups.size(), {-1, -1});
    for (auto &[record, row] : FRows) {
        const int ball = FStatus ? FStatus(record) : -1;
        if (ball != row->Ball) {
            row->Ball = ball;
            auto &[first, last] = changed[size_t(row->Group->Index)];
            first = first < 0 ? row->Pos : std::min(first, row->Pos);
            last = std::max(last, row->Pos);
        }
    }
    EmitRanges(changed, BallRole);
}

// Signals only column 0 and only the given role, skipping groups whose first row is still -1.
void TClientListModel::EmitRanges(const std::vector<std::pair<int, int>> &ranges, int role)
{
    for (size_t g = 0; g < ranges.size(); ++g) {
        const auto [first, last] = ranges[g];
        if (first >= 0)
            emit dataChanged(createIndex(first, 0, FGroups[g].get()), createIndex(last, 0, FGroups[g].get()), {role});
    }
}

// Group rows are created without an internal pointer. Children exist only under a group's column-0
// index and carry the group pointer; client rows and other columns have no children.
QModelIndex TClientListModel::index(int row, int column, const QModelIndex &parent) const
{
    if (row < 0 || column < 0 || column >= ColumnCount)
        return {};
    if (!parent.isValid())
        return row < GroupCount() ? createIndex(row, column) : QModelIndex();
    if (parent.internalPointer() || parent.column() != 0 || parent.row() >= GroupCount())
        return {};
    TGroup *group = FGroups[size_t(parent.row())].get();
    if (size_t(row) >= group->Rows.size())
        return {};
    return createIndex(row, column, group);
}

// Group rows have no parent; a client's parent is its group's row in column 0.
QModelIndex TClientListModel::parent(const QModelIndex &child) const
{
    if (!child.isValid() || !child.internalPointer())
        return {};
    const auto *group = static_cast<const TGroup *>(child.internalPointer());
    return createIndex(group->Index, 0);
}

// Builds the sibling directly from the same internal pointer, without a round trip through parent
// and index.
QModelIndex TClientListModel::sibling(int row, int column, const QModelIndex &index) const
{
    if (!index.isValid())
        return {};
    if (!index.internalPointer())
        return (row >= 0 && row < GroupCount() && column >= 0 && column < ColumnCount) ? createIndex(row, column)
                                                                                       : QModelIndex();
    const auto *group = static_cast<const TGroup *>(index.internalPointer());
    if (row < 0 || size_t(row) >= group->Rows.size() || column < 0 || column >= ColumnCount)
        return {};
    return createIndex(row, column, index.internalPointer());
}

// Client rows, and group indexes in columns other than 0, have no children.
int TClientListModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return GroupCount();
    if (parent.internalPointer() || parent.column() != 0 || parent.row() >= GroupCount())
        return 0;
    return int(FGroups[size_t(parent.row())]->Rows.size());
}

// The root and group rows report all three columns so the report can show them; client rows have
// none beneath.
int TClientListModel::columnCount(const QModelIndex &parent) const
{
    if (parent.isValid() && parent.internalPointer())
        return 0;
    return ColumnCount;
}

bool TClientListModel::hasChildren(const QModelIndex &parent) const
{
    return rowCount(parent) > 0;
}

// Group rows answer only IsGroupRole and, in column 0, the header as display and tooltip text.
QVariant TClientListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    if (!index.internalPointer()) {
        if (role == IsGroupRole)
            return true;
        if ((role == Qt::DisplayRole || role == Qt::ToolTipRole) && index.column() == 0)
            return GroupHeader(index.row());
        return {};
    }
    const TClient *record = Record(index);
    const TRow *row = RowOf(record);
    if (!row)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case ColumnName:
            return row->Caption;
        case ColumnFirstSeen:
            return DateTimeText(record->FirstSeen);
        case ColumnLastSeen:
            return DateTimeText(record->LastSeen);
        default:
            return {};
        }
    case StatusIconRole:
        return row->Icon;
    case BallRole:
        return row->Ball;
    case RecordRole:
        // The pointer travels as an integer; a reader casts it back to const TClient *, and it is
        // usable only while the record is in the table.
        return QVariant::fromValue(quintptr(record));
    case IsGroupRole:
        return false;
    default:
        return {};
    }
}

QVariant TClientListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case ColumnName:
        return QStringLiteral("Client name");
    case ColumnFirstSeen:
        return QStringLiteral("First seen on-line");
    case ColumnLastSeen:
        return QStringLiteral("Last seen on-line");
    default:
        return {};
    }
}

// Group rows are enabled but not selectable, so the views do not select them.
Qt::ItemFlags TClientListModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    if (!index.internalPointer())
        return Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}
