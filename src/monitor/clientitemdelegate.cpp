/*
 * Paints the client list's rows in one of four modes and gives each row a size that fits that
 * layout. Rows flagged IsGroupRole are drawn as a bold header with a chevron and a fading rule,
 * and the optional FCollapsed callback picks the chevron's direction. All other rows show the
 * status ball and the PC icon from the model's roles, then the name. paint and sizeHint rely on
 * the same constants, so a change to a pad or picture size in one needs the matching change in the
 * other.
 */
#include "monitor/clientitemdelegate.h"

#include "monitor/clientlistmodel.h"
#include "resources/icons.h"

#include <QAbstractItemView>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>

namespace {

constexpr int Picture = 16; // PcImages and StatImages
constexpr int Pad = 3;
constexpr int RowHeight = 20;
constexpr int IconCellWidth = 84;
constexpr int IconCellHeight = 54;
// Caps the name width in SmallIcons and List cells; a List group header may take 60 px more.
constexpr int MaxFlowTextWidth = 220;

} // namespace

namespace ListColours {
// Fixed colours, not taken from the style's palette.
QColor Background()
{
    return {248, 249, 252};
}
QColor GridLine()
{
    return {222, 226, 234};
}
QColor Selection(bool active)
{
    return active ? QColor(204, 232, 255) : QColor(218, 226, 238);
}
QColor GroupText()
{
    return {30, 57, 145};
}
QColor GroupLine()
{
    return {176, 196, 232};
}
} // namespace ListColours

void PaintGroupHeader(QPainter *painter, const QRect &rect, const QString &text, bool collapsed, const QFont &font)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // The chevron and the rule are both centred on this line, 2 px below the rectangle's centre.
    const int mid = rect.center().y() + 2;
    // Chevron: down when open, right when collapsed.
    QPainterPath chevron;
    const QPointF c(rect.left() + 10.5, mid + 0.5);
    // Collapsed points right: from (-2,-4) through (2,0) to (-2,4) around c.
    if (collapsed) {
        chevron.moveTo(c + QPointF(-2, -4));
        chevron.lineTo(c + QPointF(2, 0));
        chevron.lineTo(c + QPointF(-2, 4));
    } else {
        chevron.moveTo(c + QPointF(-4, -2));
        chevron.lineTo(c + QPointF(0, 2));
        chevron.lineTo(c + QPointF(4, -2));
    }
    painter->setPen(QPen(ListColours::GroupText(), 1.4));
    painter->drawPath(chevron);

    QFont bold = font;
    bold.setBold(true);
    painter->setFont(bold);
    const QFontMetrics fm(bold);
    const int textLeft = rect.left() + 20;
    // A little over the advance: eliding to the exact advance can cut the last letter.
    const int textWidth = std::min(fm.horizontalAdvance(text) + 4, std::max(0, rect.right() - textLeft - 8));
    const QRect textRect(textLeft, rect.top(), textWidth, rect.height() - 4);
    painter->drawText(textRect.adjusted(0, 4, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                      fm.elidedText(text, Qt::ElideRight, textWidth));
    painter->setRenderHint(QPainter::Antialiasing, false);
    const int lineLeft = textRect.right() + 8;
    // The rule starts 8 px after the text and is skipped when it would start within 4 px of the
    // right edge.
    if (lineLeft < rect.right() - 4) {
        QLinearGradient line(lineLeft, 0, rect.right(), 0);
        line.setColorAt(0, ListColours::GroupLine());
        QColor fade = ListColours::GroupLine();
        fade.setAlpha(0); // over the watermark too
        line.setColorAt(1, fade);
        painter->setPen(QPen(QBrush(line), 1));
        painter->drawLine(lineLeft, mid, rect.right() - 4, mid);
    }
    painter->restore();
}

TClientItemDelegate::TClientItemDelegate(QAbstractItemView *view, TMode mode)
    : QStyledItemDelegate(view), FView(view), FMode(mode)
{
}

void TClientItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // For group rows only column 0 is painted; the other columns stay blank, selection background
    // included.
    if (index.data(TClientListModel::IsGroupRole).toBool()) {
        // Without a FCollapsed callback every group is drawn open.
        if (index.column() == 0)
            PaintGroupHeader(painter, option.rect, index.data().toString(), FCollapsed && FCollapsed(index),
                             option.font);
        return;
    }
    PaintClient(painter, option, index);
}

void TClientItemDelegate::PaintClient(QPainter *painter, const QStyleOptionViewItem &option,
                                      const QModelIndex &index) const
{
    painter->save();
    const QRect r = option.rect;
    const bool selected = option.state & QStyle::State_Selected;
    const bool active = option.state & QStyle::State_Active;
    const QString text = index.data().toString();
    const QFontMetrics fm(option.font);
    painter->setFont(option.font);

    // Report mode fills the whole cell when selected and draws grid lines; only column 0 carries
    // the pictures.
    if (FMode == Report) {
        if (selected)
            painter->fillRect(r, ListColours::Selection(active));
        int x = r.left() + Pad;
        if (index.column() == 0) {
            const QPixmap ball = StatImage(index.data(TClientListModel::BallRole).toInt());
            if (!ball.isNull())
                painter->drawPixmap(x, r.top() + (r.height() - Picture) / 2, ball);
            // x advances even when a pixmap is missing, so names stay aligned from row to row.
            x += Picture + 1;
            const QPixmap icon = PcImage(index.data(TClientListModel::StatusIconRole).toInt());
            if (!icon.isNull())
                painter->drawPixmap(x, r.top() + (r.height() - Picture) / 2, icon);
            x += Picture + Pad;
        } else {
            x += 2;
        }
        const QRect textRect(x, r.top(), std::max(0, r.right() - x - Pad), r.height());
        painter->setPen(Qt::black);
        painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
                          fm.elidedText(text, Qt::ElideRight, textRect.width()));
        painter->setPen(ListColours::GridLine());
        // The bottom and right edges form the grid between cells.
        painter->drawLine(r.left(), r.bottom(), r.right(), r.bottom());
        painter->drawLine(r.right(), r.top(), r.right(), r.bottom());
        painter->restore();
        return;
    }

    const QPixmap ball = StatImage(index.data(TClientListModel::BallRole).toInt());
    const QPixmap icon = PcImage(index.data(TClientListModel::StatusIconRole).toInt());
    if (FMode == Icons) {
        // The icon centred on top with the ball to its left, the name below.
        const int iconLeft = r.left() + (r.width() - Picture) / 2;
        const int top = r.top() + 4;
        const int textTop = top + Picture + 4;
        // In a 54-px cell the text starts 24 px down and is 28 px tall.
        const QRect textRect(r.left() + 2, textTop, r.width() - 4, r.bottom() - textTop - 1);
        const QRect box = fm.boundingRect(textRect, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWrapAnywhere, text);
        // Only the wrapped text is highlighted, widened 2 px on each side and clipped to the text
        // area.
        if (selected)
            painter->fillRect(box.adjusted(-2, 0, 2, 0).intersected(textRect.adjusted(-2, 0, 2, 0)),
                              ListColours::Selection(active));
        if (!ball.isNull())
            painter->drawPixmap(iconLeft - Picture - 1, top, ball);
        if (!icon.isNull())
            painter->drawPixmap(iconLeft, top, icon);
        painter->setPen(Qt::black);
        painter->drawText(textRect, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWrapAnywhere, text);
        painter->restore();
        return;
    }

    // Small icons and list: ball, icon, then the name on the right.
    int x = r.left() + Pad;
    const int y = r.top() + (r.height() - Picture) / 2;
    if (!ball.isNull())
        painter->drawPixmap(x, y, ball);
    x += Picture + 1;
    if (!icon.isNull())
        painter->drawPixmap(x, y, icon);
    x += Picture + Pad;
    const QRect textRect(x, r.top(), std::max(0, r.right() - x - 1), r.height());
    // Elided 4 px short so the 2-px indent used when drawing still fits; the highlight then covers
    // just the shown text plus 3 px on each side.
    const QString shown = fm.elidedText(text, Qt::ElideRight, textRect.width() - 4);
    if (selected)
        painter->fillRect(QRect(x - 1, r.top() + 1, fm.horizontalAdvance(shown) + 6, r.height() - 2),
                          ListColours::Selection(active));
    painter->setPen(Qt::black);
    painter->drawText(textRect.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, shown);
    painter->restore();
}

QSize TClientItemDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QFontMetrics fm(option.font);
    if (index.data(TClientListModel::IsGroupRole).toBool()) {
        // Report rows give only a height; the width returned is 0.
        if (FMode == Report)
            return {0, GroupHeaderHeight};
        const QFont bold = [&] {
            QFont f = option.font;
            f.setBold(true);
            return f;
        }();
        // The extra 40 px covers the 20-px indent before the text and some room after it.
        const int textWidth = QFontMetrics(bold).horizontalAdvance(index.data().toString()) + 40;
        if (FMode == List)
            return {std::min(textWidth, MaxFlowTextWidth + 60), GroupHeaderHeight};
        // Flowing left to right: as wide as the view, so the group starts a new line.
        int width = FView->viewport()->width();
        if (auto *list = qobject_cast<QListView *>(FView))
            width -= 2 * list->spacing() + 1;
        return {std::max(width, textWidth), GroupHeaderHeight};
    }
    switch (FMode) {
    case Report:
        // Report rows are a fixed 20 px high.
        return {0, RowHeight};
    case Icons:
        return {IconCellWidth, IconCellHeight};
    case SmallIcons:
    case List:
    default: {
        const int text = std::min(fm.horizontalAdvance(index.data().toString()), MaxFlowTextWidth);
        // Matches PaintClient: the ball, icon, pads and gap take 39 px and 10 more are spare, so a
        // 100-px name gives a 149-px cell.
        return {2 * Picture + 2 * Pad + 1 + text + 10, RowHeight};
    }
    }
}
