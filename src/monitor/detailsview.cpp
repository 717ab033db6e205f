/*
 * Shows a client's details as a one-column tree, with one header row for each group that holds
 * lines and the lines as its children. ShowClientDetails gets its lines from DetailLines. When the
 * new lines fall into the same groups in the same numbers, it updates the existing rows in place.
 * Otherwise it rebuilds the model and keeps which groups were collapsed. FLines mirrors the lines
 * in the model, so the shape test compares against what is on screen.
 */
#include "monitor/detailsview.h"

#include "monitor/clientitemdelegate.h"
#include "resources/icons.h"

#include <QHeaderView>
#include <QPainter>
#include <QStandardItemModel>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>

namespace {

constexpr int ColumnWidth = 270;
constexpr int LineHeight = 20;
// Custom roles: the ball of a line, a flag for header rows, and the group id that lets a rebuild
// know which group a header stood for.
constexpr int BallRole = Qt::UserRole + 1;
constexpr int IsGroupRole = Qt::UserRole + 2;
constexpr int GroupIdRole = Qt::UserRole + 3;

// Group headers as in the client list; each line with room for its ball
// (drawn only on monitored figures) and a grid line below.
class TDetailsDelegate : public QStyledItemDelegate
{
public:
    TDetailsDelegate(QTreeView *view) : QStyledItemDelegate(view), FView(view) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        if (index.data(IsGroupRole).toBool()) {
            // The expansion state lives in the view, not the model, so it is read from FView to
            // draw the header open or collapsed.
            PaintGroupHeader(painter, option.rect, index.data().toString(), !FView->isExpanded(index), option.font);
            return;
        }
        painter->save();
        const QRect r = option.rect;
        // The selection colour depends on whether the state is active.
        if (option.state & QStyle::State_Selected)
            painter->fillRect(r, ListColours::Selection(option.state & QStyle::State_Active));
        const QPixmap ball = StatImage(index.data(BallRole).toInt());
        // Only a non-null picture is drawn, 4 pixels from the left and centred vertically.
        if (!ball.isNull())
            painter->drawPixmap(r.left() + 4, r.top() + (r.height() - ball.deviceIndependentSize().height()) / 2,
                                ball);
        // Text always starts 24 pixels in, past the ball's room, so texts line up whether or not a
        // ball is drawn; long texts are elided at the right.
        const QRect text = r.adjusted(24, 0, -4, 0);
        painter->setPen(Qt::black);
        painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                          option.fontMetrics.elidedText(index.data().toString(), Qt::ElideRight, text.width()));
        painter->setPen(ListColours::GridLine());
        painter->drawLine(r.left(), r.bottom(), r.right(), r.bottom());
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        return {ColumnWidth, index.data(IsGroupRole).toBool() ? GroupHeaderHeight : LineHeight};
    }

private:
    QTreeView *FView;
};

} // namespace

TDetailsView::TDetailsView(QWidget *parent) : QWidget(parent), FView(new QTreeView(this)), FModel(new QStandardItemModel(this))
{
    FModel->setColumnCount(1);
    FModel->setHorizontalHeaderLabels({QStringLiteral("Client information")});
    FView->setObjectName(QStringLiteral("InfoListView"));
    FView->setModel(FModel);
    FView->setItemDelegate(new TDetailsDelegate(FView));
    FView->setRootIsDecorated(false);
    FView->setIndentation(0);
    FView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FView->setSelectionMode(QAbstractItemView::SingleSelection);
    FView->setSelectionBehavior(QAbstractItemView::SelectRows);
    FView->setFocusPolicy(Qt::ClickFocus);
    FView->setFrameShape(QFrame::NoFrame);
    FView->setExpandsOnDoubleClick(false);
    FView->header()->setSectionsClickable(false);
    FView->header()->setStretchLastSection(false);
    // The single column keeps 270 pixels: it is not stretched and not shrunk below that.
    FView->header()->setMinimumSectionSize(ColumnWidth);
    FView->header()->resizeSection(0, ColumnWidth);
    QPalette p = FView->palette();
    p.setColor(QPalette::Base, ListColours::Background());
    p.setColor(QPalette::Text, Qt::black);
    FView->setPalette(p);

    // A group header collapses and opens its lines.
    connect(FView, &QAbstractItemView::clicked, this, [this](const QModelIndex &i) {
        if (i.data(IsGroupRole).toBool())
            FView->setExpanded(i, !FView->isExpanded(i));
    });
    // A line that loses its selection loses the focus too.
    connect(FView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection &selected, const QItemSelection &deselected) {
                // A change that only deselects resets the current index; NoUpdate leaves the
                // selection itself untouched.
                if (selected.isEmpty() && !deselected.isEmpty())
                    FView->selectionModel()->setCurrentIndex({}, QItemSelectionModel::NoUpdate);
            });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(FView);
}

TDetailsView::~TDetailsView() = default;

void TDetailsView::ClearClientDetails()
{
    // Returns early when both are already empty.
    if (FLines.isEmpty() && FModel->rowCount() == 0)
        return;
    FLines.clear();
    // The model owns the items, so removing the top rows deletes the headers with their children.
    FModel->setRowCount(0);
}

void TDetailsView::ShowClientDetails(const TClient *client, const TThresholds &thresholds)
{
    // A null client clears the view.
    if (!client) {
        ClearClientDetails();
        return;
    }
    QList<TDetailLine> lines = DetailLines(*client, thresholds);
    // The same lines in the same groups (the usual case while a client keeps
    // reporting): new texts and balls in place, so nothing blinks.
    const bool sameShape =
        lines.size() == FLines.size() &&
        std::equal(lines.begin(), lines.end(), FLines.begin(),
                   [](const TDetailLine &a, const TDetailLine &b) { return a.Group == b.Group; });
    // An empty list skips the in-place path, and the rebuild then leaves the model with no rows.
    if (sameShape && !lines.isEmpty()) {
        int groupRow = -1;
        int lineRow = 0;
        int previousGroup = -1;
        for (const TDetailLine &line : std::as_const(lines)) {
            // Each change of group moves to the next header row. Lines in groups 0,0,1,1,1 map to
            // children (0,0), (0,1), (1,0), (1,1), (1,2), which matches because the rebuild
            // appended the headers in the same group order.
            if (line.Group != previousGroup) {
                ++groupRow;
                lineRow = 0;
                previousGroup = line.Group;
            }
            QStandardItem *item = FModel->item(groupRow)->child(lineRow++);
            // Each value is written only when it differs.
            if (item->text() != line.Caption)
                item->setText(line.Caption);
            if (item->data(BallRole).toInt() != line.Ball)
                item->setData(line.Ball, BallRole);
        }
        FLines = std::move(lines);
        FView->clearSelection(); // as after any rebuild
        return;
    }

    // Groups that stay collapsed over rebuilds.
    bool collapsed[DetailsGroupCount] = {};
    // Read before clearing: headers carry their group id, so a group keeps its state even when
    // other groups appear or vanish; a group not shown before starts expanded.
    for (int row = 0; row < FModel->rowCount(); ++row) {
        const QModelIndex i = FModel->index(row, 0);
        const int group = i.data(GroupIdRole).toInt();
        if (group >= 0 && group < DetailsGroupCount)
            collapsed[group] = !FView->isExpanded(i);
    }
    ClearClientDetails();
    FLines = std::move(lines);

    // Only groups that hold lines are shown, in their fixed order.
    QStandardItem *groups[DetailsGroupCount] = {};
    for (const TDetailLine &line : std::as_const(FLines)) {
        // A header is created on its group's first line, so groups without lines get none.
        if (!groups[line.Group]) {
            groups[line.Group] = new QStandardItem(DetailsGroupHeader(line.Group));
            groups[line.Group]->setData(true, IsGroupRole);
            groups[line.Group]->setData(line.Group, GroupIdRole);
            groups[line.Group]->setFlags(Qt::ItemIsEnabled);
        }
        auto *item = new QStandardItem(line.Caption);
        item->setData(line.Ball, BallRole);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren);
        groups[line.Group]->appendRow(item);
    }
    // Headers are appended by group id, which gives the fixed order whatever order the lines came
    // in.
    for (int g = 0; g < DetailsGroupCount; ++g) {
        if (!groups[g])
            continue;
        FModel->appendRow(groups[g]);
        const QModelIndex i = FModel->indexFromItem(groups[g]);
        FView->setFirstColumnSpanned(i.row(), {}, true);
        // Expansion is set only once the row is in the model, since the view needs its index.
        FView->setExpanded(i, !collapsed[g]);
    }
}

int TDetailsView::LineCount() const
{
    return int(FLines.size());
}
