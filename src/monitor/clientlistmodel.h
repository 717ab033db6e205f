#pragma once

#include "clients/clienttable.h"

#include <QAbstractItemModel>
#include <QCollator>
#include <QHash>
#include <QPointer>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>


// The client list over the hub's client table: a two-level model whose
// top-level rows are the client groups, in the order they were created (a
// group is never removed, even when its last client goes), and whose child
// rows are the clients of a group, one per record of the table, sorted by
// name. Rows refer to the table's records and never own them.
//
// Names are compared locale-aware and case-sensitive (QCollator for the
// user's locale); equal names keep the order in which their rows came. A new
// row is inserted at its place, a row is moved only when its caption changed,
// and with sorting switched off (while many clients are loaded) rows are
// appended and sorted once when sorting is switched on again.
//
// Each row keeps its status icon (a PcImages index) and its ball (a
// StatImages index): the icon follows Alive as the table adds and updates
// records (timed out, on-line, warning); only the display tick turns it to
// settled. The view turns the indices into pictures.
class TClientListModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    enum TColumn { ColumnName = 0, ColumnFirstSeen = 1, ColumnLastSeen = 2, ColumnCount = 3 };
    enum TRole {
        StatusIconRole = Qt::UserRole + 1, // int, PcImages index; -1 none
        BallRole,                          // int, StatImages index; -1 none
        RecordRole,                        // quintptr, the row's const TClient *
        IsGroupRole,                       // bool
    };
    // PcImages indices of the status icon.
    enum : int { IconNone = -1, IconNetwork = 0, IconTimedOut = 1, IconOnline = 2, IconSettled = 3, IconWarning = 4 };

    // Resource status of a record (the ball); the hub evaluates it against its thresholds.
    using TStatusFunction = std::function<int(const TClient *)>;

    explicit TClientListModel(QObject *parent = nullptr);
    ~TClientListModel() override;

    // Shows the records of table (rows built from the records it already
    // holds) and follows its changes. Null detaches. The groups of an earlier
    // table stay.
    void SetTable(TClientTable *table, TStatusFunction status);
    TClientTable *Table() const { return FTable; }

    void SetSortingEnabled(bool on);
    bool SortingEnabled() const { return FSorting; }

    int GroupCount() const { return int(FGroups.size()); }
    QString GroupHeader(int group) const;
    // The group row with exactly this header; -1 when none.
    int FindGroup(const QString &header) const;
    int ClientCount() const { return int(FRows.size()); }

    // The record of a client row (any column); null for a group row.
    const TClient *Record(const QModelIndex &index) const;
    // The row of a record, in column 0; invalid when the record has none.
    QModelIndex IndexOf(const TClient *record) const;
    int StatusIcon(const TClient *record) const;
    int Ball(const TClient *record) const;
    // The list's own order across all groups (by name, then by arrival); both
    // indexes must be client rows.
    bool ListOrderLess(const QModelIndex &a, const QModelIndex &b) const;

    // The status icon a record's Alive gives when it is added or updated;
    // IconNone for settled (2) and unknown values.
    static int IconForAlive(int alive);

    // Display tick: on-line rows show the on-line icon, settled rows the
    // settled icon; signalled once per group over the rows that changed.
    void TickIcons();
    // Every row's ball evaluated again.
    void RefreshStatusImages();

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    QModelIndex sibling(int row, int column, const QModelIndex &index) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    bool hasChildren(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

signals:
    // A record was added or updated (the details view is refreshed after every change).
    void ClientChanged();
    // The number of client rows changed.
    void ClientCountChanged(int count);

private:
    struct TGroup;
    struct TRow {
        TClient *Record = nullptr;
        TGroup *Group = nullptr;
        quint64 Serial = 0; // arrival order, for equal names
        int Pos = 0;        // row within its group
        int Icon = IconNone;
        int Ball = -1;
        QString Caption;
        QCollatorSortKey Key;
        TRow(const QCollatorSortKey &key) : Key(key) {}
    };
    struct TGroup {
        QString Header;
        int Index = 0;
        std::vector<TRow *> Rows;
    };

    void Detach();
    void OnAdded(int tableIndex);
    void OnUpdated(int tableIndex);
    void OnAboutToBeRemoved(int tableIndex);
    void OnAboutToBeCleared();
    void OnCleared();
    TRow *RowOf(const TClient *record) const;
    TGroup *GroupFor(const QString &header);
    std::unique_ptr<TRow> MakeRow(TClient *record);
    bool Less(const TRow *a, const TRow *b) const;
    int InsertPosition(const TGroup *group, const TRow *row) const;
    void Renumber(TGroup *group, int from);
    void SortAll();
    void EmitRowChanged(const TRow *row, const QList<int> &roles = {});
    // dataChanged for each group's (first, last) row range; -1 marks none.
    void EmitRanges(const std::vector<std::pair<int, int>> &ranges, int role);

    QPointer<TClientTable> FTable;
    TStatusFunction FStatus;
    QCollator FCollator;
    bool FSorting = true;
    bool FResetting = false; // rows rebuilt inside a model reset: no row signals
    quint64 FNextSerial = 0;
    std::vector<std::unique_ptr<TGroup>> FGroups;
    QHash<QString, int> FGroupIndex;
    std::unordered_map<const TClient *, std::unique_ptr<TRow>> FRows;
    std::vector<QMetaObject::Connection> FConnections;
};
