#pragma once

#include <QAbstractProxyModel>
#include <QPersistentModelIndex>
#include <vector>

// A grouped two-level model (top-level group rows with client rows below, as
// TClientListModel has it) flattened into one list for the icon and list
// styles: each group's header row followed by the rows of that group. Only
// the first column is shown. A collapsed group keeps its header and hides its
// rows.
class TFlatGroupModel : public QAbstractProxyModel
{
    Q_OBJECT

public:
    explicit TFlatGroupModel(QObject *parent = nullptr);

    void setSourceModel(QAbstractItemModel *source) override;

    void SetCollapsed(int group, bool collapsed);
    bool IsCollapsed(int group) const;

    QModelIndex mapToSource(const QModelIndex &proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex &sourceIndex) const override;

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    QModelIndex sibling(int row, int column, const QModelIndex &index) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    bool hasChildren(const QModelIndex &parent = {}) const override;

private:
    enum class TPending { None, Insert, Remove };

    void Rebuild();
    int VisibleChildren(int group) const;
    int GroupOfRow(int row) const;

    void OnAboutToBeInserted(const QModelIndex &parent, int first, int last);
    void OnInserted(const QModelIndex &parent, int first, int last);
    void OnAboutToBeRemoved(const QModelIndex &parent, int first, int last);
    void OnRemoved(const QModelIndex &parent, int first, int last);
    void OnLayoutAboutToBeChanged();
    void OnLayoutChanged();
    void OnDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles);

    std::vector<int> FOffsets; // flat row of each group's header
    std::vector<bool> FCollapsed;
    int FTotal = 0;
    TPending FPending = TPending::None;
    QModelIndexList FLayoutProxy;
    QList<QPersistentModelIndex> FLayoutSource;
    std::vector<QMetaObject::Connection> FConnections;
};
