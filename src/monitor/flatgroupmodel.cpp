/*
 * Presents a two-level source model as one flat list without parents: each top-level group row,
 * then its child rows unless the group is collapsed. FOffsets holds the flat row of each group
 * header and FTotal the flat row count. Rebuild recomputes both from the source, and every index
 * mapping reads them. Each source "about to" signal announces flat rows and sets FPending, and the
 * matching "done" handler finishes only what was announced, rebuilding offsets between the two
 * calls. FCollapsed keeps one flag per group, in step with group insertions and removals.
 */
#include "monitor/flatgroupmodel.h"

#include <algorithm>

TFlatGroupModel::TFlatGroupModel(QObject *parent) : QAbstractProxyModel(parent) {}

void TFlatGroupModel::setSourceModel(QAbstractItemModel *source)
{
    // The reset opens before the old connections go and closes only after Rebuild, so views never
    // read offsets from another source.
    beginResetModel();
    // Stored connections let a later call drop every signal of the previous source before
    // connecting the new one.
    for (const auto &c : FConnections)
        disconnect(c);
    FConnections.clear();
    QAbstractProxyModel::setSourceModel(source);
    if (source) {
        using M = QAbstractItemModel;
        FConnections = {
            connect(source, &M::rowsAboutToBeInserted, this, &TFlatGroupModel::OnAboutToBeInserted),
            connect(source, &M::rowsInserted, this, &TFlatGroupModel::OnInserted),
            connect(source, &M::rowsAboutToBeRemoved, this, &TFlatGroupModel::OnAboutToBeRemoved),
            connect(source, &M::rowsRemoved, this, &TFlatGroupModel::OnRemoved),
            // A move is rare (a caption changed): handled as a change of layout.
            connect(source, &M::rowsAboutToBeMoved, this, &TFlatGroupModel::OnLayoutAboutToBeChanged),
            connect(source, &M::rowsMoved, this, &TFlatGroupModel::OnLayoutChanged),
            connect(source, &M::layoutAboutToBeChanged, this, &TFlatGroupModel::OnLayoutAboutToBeChanged),
            connect(source, &M::layoutChanged, this, &TFlatGroupModel::OnLayoutChanged),
            connect(source, &M::modelAboutToBeReset, this, [this] { beginResetModel(); }),
            connect(source, &M::modelReset, this,
                    [this] {
                        Rebuild();
                        endResetModel();
                    }),
            connect(source, &M::dataChanged, this, &TFlatGroupModel::OnDataChanged),
        };
    }
    Rebuild();
    endResetModel();
}

// Rows a group adds below its header: none when collapsed, else the source's child count.
int TFlatGroupModel::VisibleChildren(int group) const
{
    if (IsCollapsed(group))
        return 0;
    return sourceModel()->rowCount(sourceModel()->index(group, 0));
}

void TFlatGroupModel::Rebuild()
{
    FOffsets.clear();
    FTotal = 0;
    const QAbstractItemModel *source = sourceModel();
    if (!source)
        return;
    const int groups = source->rowCount();
    // resize keeps the flags of groups already known and adds expanded ones at the end, so a
    // rebuild does not reopen a collapsed group.
    FCollapsed.resize(size_t(groups), false);
    FOffsets.reserve(size_t(groups));
    for (int g = 0; g < groups; ++g) {
        // Example: a group of 2 children, then a collapsed group of 3, gives offsets 0 and 3 and a
        // total of 4.
        FOffsets.push_back(FTotal);
        FTotal += 1 + VisibleChildren(g);
    }
}

bool TFlatGroupModel::IsCollapsed(int group) const
{
    return group >= 0 && size_t(group) < FCollapsed.size() && FCollapsed[size_t(group)];
}

void TFlatGroupModel::SetCollapsed(int group, bool collapsed)
{
    // Only groups seen by the last Rebuild are accepted, and an unchanged state does nothing.
    if (!sourceModel() || group < 0 || size_t(group) >= FOffsets.size() || IsCollapsed(group) == collapsed)
        return;
    const int rows = sourceModel()->rowCount(sourceModel()->index(group, 0));
    const int first = FOffsets[size_t(group)] + 1;
    // A childless group shows the same rows either way, so only the flag changes and nothing is
    // announced.
    if (rows == 0) {
        FCollapsed[size_t(group)] = collapsed;
        return;
    }
    // The range is the child rows just below the header, e.g. header 3 with 3 children gives rows
    // 4 to 6; the flag and offsets change before the end call so the view reads the new counts.
    if (collapsed)
        beginRemoveRows({}, first, first + rows - 1);
    else
        beginInsertRows({}, first, first + rows - 1);
    FCollapsed[size_t(group)] = collapsed;
    Rebuild();
    if (collapsed)
        endRemoveRows();
    else
        endInsertRows();
}

int TFlatGroupModel::GroupOfRow(int row) const
{
    // Offsets rise strictly, since each group adds at least its header; the header before the
    // first one past row owns it. With offsets 0 and 3, row 2 gives group 0 and row 3 group 1.
    const auto it = std::upper_bound(FOffsets.begin(), FOffsets.end(), row);
    return int(it - FOffsets.begin()) - 1;
}

QModelIndex TFlatGroupModel::mapToSource(const QModelIndex &proxyIndex) const
{
    if (!proxyIndex.isValid() || !sourceModel() || proxyIndex.model() != this)
        return {};
    const int row = proxyIndex.row();
    const int g = GroupOfRow(row);
    if (g < 0 || row >= FTotal)
        return {};
    const QModelIndex group = sourceModel()->index(g, 0);
    if (row == FOffsets[size_t(g)])
        return group;
    return sourceModel()->index(row - FOffsets[size_t(g)] - 1, 0, group);
}

QModelIndex TFlatGroupModel::mapFromSource(const QModelIndex &sourceIndex) const
{
    if (!sourceIndex.isValid() || sourceIndex.model() != sourceModel() || sourceIndex.column() != 0)
        return {};
    const QModelIndex parent = sourceIndex.parent();
    if (!parent.isValid()) {
        const int g = sourceIndex.row();
        return size_t(g) < FOffsets.size() ? createIndex(FOffsets[size_t(g)], 0) : QModelIndex();
    }
    // Rows below the second level and children of a collapsed group are hidden, so they map to
    // nothing.
    if (parent.parent().isValid())
        return {};
    const int g = parent.row();
    if (size_t(g) >= FOffsets.size() || IsCollapsed(g))
        return {};
    return createIndex(FOffsets[size_t(g)] + 1 + sourceIndex.row(), 0);
}

QModelIndex TFlatGroupModel::index(int row, int column, const QModelIndex &parent) const
{
    if (parent.isValid() || column != 0 || row < 0 || row >= FTotal)
        return {};
    return createIndex(row, column);
}

QModelIndex TFlatGroupModel::parent(const QModelIndex &) const
{
    return {};
}

// Every flat row has the invisible root as parent, so the passed index adds nothing.
QModelIndex TFlatGroupModel::sibling(int row, int column, const QModelIndex &) const
{
    return index(row, column);
}

int TFlatGroupModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : FTotal;
}

int TFlatGroupModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 1;
}

bool TFlatGroupModel::hasChildren(const QModelIndex &parent) const
{
    return !parent.isValid() && FTotal > 0;
}

void TFlatGroupModel::OnAboutToBeInserted(const QModelIndex &parent, int first, int last)
{
    FPending = TPending::None;
    if (!parent.isValid()) {
        // A new group takes the header row of the group now at first, or the end when appended;
        // one row per group is announced.
        const int at = size_t(first) < FOffsets.size() ? FOffsets[size_t(first)] : FTotal;
        beginInsertRows({}, at, at + last - first);
        FPending = TPending::Insert;
    } else if (!parent.parent().isValid() && size_t(parent.row()) < FOffsets.size() && !IsCollapsed(parent.row())) {
        const int at = FOffsets[size_t(parent.row())] + 1 + first;
        beginInsertRows({}, at, at + last - first);
        FPending = TPending::Insert;
    }
}

void TFlatGroupModel::OnInserted(const QModelIndex &parent, int first, int last)
{
    if (FPending != TPending::Insert)
        return;
    FPending = TPending::None;
    if (!parent.isValid())
        FCollapsed.insert(FCollapsed.begin() + std::min<qsizetype>(first, qsizetype(FCollapsed.size())),
                          size_t(last - first + 1), false);
    // Example: total 4 plus one new group announces 5; if that group already holds 2 children
    // Rebuild gives 7, and the reset below makes the extra rows visible.
    const int announced = FTotal + (last - first + 1);
    Rebuild();
    endInsertRows();
    // New groups that came with rows of their own: more than was announced.
    if (FTotal != announced) {
        beginResetModel();
        endResetModel();
    }
}

void TFlatGroupModel::OnAboutToBeRemoved(const QModelIndex &parent, int first, int last)
{
    FPending = TPending::None;
    if (!parent.isValid()) {
        if (size_t(last) >= FOffsets.size())
            return;
        const int from = FOffsets[size_t(first)];
        // The range runs from the first group's header through the last group's visible children;
        // with offsets 0 and 3 and 2 children in group 0, removing group 0 removes rows 0 to 2.
        const int to = FOffsets[size_t(last)] + VisibleChildren(last);
        beginRemoveRows({}, from, to);
        FPending = TPending::Remove;
    } else if (!parent.parent().isValid() && size_t(parent.row()) < FOffsets.size() && !IsCollapsed(parent.row())) {
        const int at = FOffsets[size_t(parent.row())] + 1 + first;
        beginRemoveRows({}, at, at + last - first);
        FPending = TPending::Remove;
    }
}

void TFlatGroupModel::OnRemoved(const QModelIndex &parent, int first, int last)
{
    if (FPending != TPending::Remove)
        return;
    FPending = TPending::None;
    if (!parent.isValid() && size_t(last) < FCollapsed.size())
        FCollapsed.erase(FCollapsed.begin() + first, FCollapsed.begin() + last + 1);
    Rebuild();
    endRemoveRows();
}

void TFlatGroupModel::OnLayoutAboutToBeChanged()
{
    // The signal goes out before persistent indexes are read, so views can store theirs first.
    emit layoutAboutToBeChanged();
    FLayoutProxy = persistentIndexList();
    FLayoutSource.clear();
    FLayoutSource.reserve(FLayoutProxy.size());
    // Source counterparts are kept as persistent source indexes, which the source updates through
    // its own layout change or move.
    for (const QModelIndex &i : std::as_const(FLayoutProxy))
        FLayoutSource.append(QPersistentModelIndex(mapToSource(i)));
}

void TFlatGroupModel::OnLayoutChanged()
{
    Rebuild();
    QModelIndexList after;
    after.reserve(FLayoutProxy.size());
    for (const QPersistentModelIndex &i : std::as_const(FLayoutSource))
        after.append(mapFromSource(i));
    changePersistentIndexList(FLayoutProxy, after);
    FLayoutProxy.clear();
    FLayoutSource.clear();
    emit layoutChanged();
}

void TFlatGroupModel::OnDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                                    const QList<int> &roles)
{
    if (!topLeft.isValid() || topLeft.column() != 0)
        return; // only the first column is shown
    const QModelIndex parent = topLeft.parent();
    if (!parent.isValid()) {
        // Group headers are not adjacent in the flat list, so each changed group is signalled on
        // its own.
        for (int g = topLeft.row(); g <= bottomRight.row(); ++g) {
            const QModelIndex i = mapFromSource(sourceModel()->index(g, 0));
            if (i.isValid())
                emit dataChanged(i, i, roles);
        }
        return;
    }
    const QModelIndex first = mapFromSource(topLeft);
    if (!first.isValid())
        return;
    // A group's children are contiguous below its header, so the source range becomes one flat
    // range of the same length; a collapsed parent gives an invalid first and no signal.
    emit dataChanged(first, index(first.row() + bottomRight.row() - topLeft.row(), 0), roles);
}
