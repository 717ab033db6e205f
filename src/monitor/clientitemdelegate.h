#pragma once

#include <QStyledItemDelegate>
#include <functional>

class QAbstractItemView;

// Colours the client list and the details view share.
namespace ListColours {
QColor Background();   // RGB 248,249,252
QColor GridLine();     // the report style's grid
QColor Selection(bool active);
QColor GroupText();    // group headers
QColor GroupLine();
} // namespace ListColours

// Draws a group header across rect: a chevron (pointing right when collapsed),
// the header text and a line to the right edge.
void PaintGroupHeader(QPainter *painter, const QRect &rect, const QString &text, bool collapsed, const QFont &font);
inline constexpr int GroupHeaderHeight = 26;

// Paints the rows of the client list in one of its four styles: group header
// rows, and client rows with the resource-state ball, the status icon and the
// texts. The model's roles (TClientListModel) give the indices of both
// pictures. In the report style each cell gets grid lines at its right and
// bottom edges; in the flowing styles a header row claims the whole width of
// the view so that each group starts on a line of its own.
class TClientItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    // The view styles, as stored: 0 icons, 1 small icons, 2 list, 3 report.
    enum TMode { Icons = 0, SmallIcons = 1, List = 2, Report = 3 };

    TClientItemDelegate(QAbstractItemView *view, TMode mode);

    void SetMode(TMode mode) { FMode = mode; }
    TMode Mode() const { return FMode; }
    // Tells whether the group of a header row (its index) is collapsed.
    void SetCollapsedQuery(std::function<bool(const QModelIndex &)> query) { FCollapsed = std::move(query); }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    void PaintClient(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;

    QAbstractItemView *FView;
    TMode FMode;
    std::function<bool(const QModelIndex &)> FCollapsed;
};
