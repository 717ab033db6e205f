/*
 * Configures the two item views of the client list and gives both a watermark painted into the
 * lower right corner of the viewport. Each view keeps its own copy of the picture: SetWatermark
 * stores it and repaints, paintEvent draws it before the base class paints the rows so the rows
 * cover it, and scrollContentsBy repaints the whole viewport so the picture stays fixed while rows
 * move. The tree view also drops change notifications for row ranges that lie wholly outside the
 * visible area.
 */
#include "monitor/clientviews.h"

#include "monitor/clientitemdelegate.h"

#include <QHeaderView>
#include <QPainter>
#include <QResizeEvent>

void PaintWatermark(QWidget *viewport, const QPixmap &picture)
{
    if (picture.isNull())
        return;
    QPainter p(viewport);
    // The device-independent size keeps the corner position right on high-DPI screens, where the
    // pixmap has more pixels than the area it covers.
    const QSizeF size = picture.deviceIndependentSize();
    // A picture larger than the viewport gets negative coordinates, and its upper left part is
    // clipped.
    const QPointF at(viewport->width() - size.width(), viewport->height() - size.height());
    p.drawPixmap(at, picture);
}

namespace {

// Read-only, no tab stop, no border, the list's colours; the selection stays
// visible when the view loses focus.
void SetUpView(QAbstractItemView *view)
{
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setFocusPolicy(Qt::ClickFocus);
    view->setFrameShape(QFrame::NoFrame);
    // With a custom policy the view only emits customContextMenuRequested, so the owner can show
    // its own popup.
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    QPalette p = view->palette();
    p.setColor(QPalette::Base, ListColours::Background());
    p.setColor(QPalette::Text, Qt::black);
    p.setColor(QPalette::WindowText, Qt::black);
    view->setPalette(p);
    view->viewport()->setAutoFillBackground(true);
}

} // namespace

TClientTreeView::TClientTreeView(QWidget *parent) : QTreeView(parent)
{
    SetUpView(this);
    // No branch decoration and no indentation, so client rows line up with their group rows.
    setRootIsDecorated(false);
    setIndentation(0);
    setUniformRowHeights(true);
    setItemsExpandable(true);
    // Groups can still be expanded, but a double click leaves the expansion unchanged.
    setExpandsOnDoubleClick(false);
    setAllColumnsShowFocus(true);
    setSortingEnabled(false);
    // Sorting is off and header clicks do nothing.
    header()->setSectionsClickable(false);
    header()->setSectionsMovable(false);
    header()->setStretchLastSection(false);
    header()->setHighlightSections(false);
}

void TClientTreeView::SetWatermark(const QPixmap &picture)
{
    FWatermark = picture;
    viewport()->update();
}

namespace {

// Position of a row of the grouped model in display order: (group, -1) for a
// group row, (group, row) for a client row.
std::pair<int, int> Place(const QModelIndex &i)
{
    const QModelIndex parent = i.parent();
    // Pairs compare group first. A group row (1, -1) therefore sorts before its first client (1,
    // 0), and client 3 of group 1 is (1, 3).
    return parent.isValid() ? std::pair{parent.row(), i.row()} : std::pair{i.row(), -1};
}

} // namespace

void TClientTreeView::dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles)
{
    // The range test applies only to valid indexes while the view is shown; in every other case
    // the base class handles the change.
    if (topLeft.isValid() && bottomRight.isValid() && isVisible()) {
        // The rows under the top and bottom pixel lines of the viewport bound the visible range.
        const QModelIndex first = indexAt(QPoint(0, 0));
        const QModelIndex last = indexAt(QPoint(0, viewport()->height() - 1));
        // With no row at the top, as in an empty model, the change goes on to the base class.
        if (first.isValid()) {
            // A change is dropped only when it ends before the first visible row or starts after
            // the last one. Example: with rows (2,-1) to (2,30) visible, a change from (0,5) to
            // (1,9) ends before (2,-1) and is skipped.
            const bool beforeView = Place(bottomRight) < Place(first);
            // An invalid last index means the rows end above the viewport's bottom, so nothing can
            // lie after the view.
            const bool afterView = last.isValid() && Place(last) < Place(topLeft);
            if (beforeView || afterView)
                return;
        }
    }
    QTreeView::dataChanged(topLeft, bottomRight, roles);
}

void TClientTreeView::paintEvent(QPaintEvent *event)
{
    PaintWatermark(viewport(), FWatermark);
    QTreeView::paintEvent(event);
}

void TClientTreeView::scrollContentsBy(int dx, int dy)
{
    QTreeView::scrollContentsBy(dx, dy);
    // The scrolled pixels carry the watermark along: paint the whole viewport.
    if (!FWatermark.isNull())
        viewport()->update();
}

TClientFlowView::TClientFlowView(QWidget *parent) : QListView(parent)
{
    SetUpView(this);
    setViewMode(QListView::ListMode);
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    // Batched layout places the items 2000 at a time, so the event loop keeps running while a long
    // list is laid out.
    setLayoutMode(QListView::Batched);
    setBatchSize(2000);
    // Group headers and clients differ in size, so each item's own size hint is used.
    setUniformItemSizes(false);
    setSpacing(2);
    setWrapping(true);
    setFlow(QListView::LeftToRight);
}

void TClientFlowView::SetWatermark(const QPixmap &picture)
{
    FWatermark = picture;
    viewport()->update();
}

void TClientFlowView::paintEvent(QPaintEvent *event)
{
    PaintWatermark(viewport(), FWatermark);
    QListView::paintEvent(event);
}

void TClientFlowView::scrollContentsBy(int dx, int dy)
{
    QListView::scrollContentsBy(dx, dy);
    // The same full repaint as in the report view, for the same reason.
    if (!FWatermark.isNull())
        viewport()->update();
}

void TClientFlowView::resizeEvent(QResizeEvent *event)
{
    QListView::resizeEvent(event);
    // Group headers are as wide as the viewport: a new width needs a new layout.
    if (event->oldSize().width() != event->size().width())
        scheduleDelayedItemsLayout();
}
