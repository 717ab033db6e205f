#include "app/floatingpanel.h"

#include <QEvent>
#include <QMouseEvent>
#include <QResizeEvent>

#include <algorithm>

TFloatingPanel::TFloatingPanel(QWidget *content, const QRect &geometry, QWidget *parent)
    : QFrame(parent), FContent(content)
{
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(1);
    setAutoFillBackground(true);
    content->setParent(this);
    content->setGeometry(QRect(QPoint(0, 0), geometry.size()));
    setFixedSize(geometry.size());
    move(geometry.topLeft());
    hide();
    Remember();
    parent->installEventFilter(this);
}

void TFloatingPanel::Place(QPoint topLeft)
{
    move(Clamped(topLeft));
    Remember();
}

QPoint TFloatingPanel::Clamped(QPoint topLeft) const
{
    const QWidget *p = parentWidget();
    const int maxX = std::max(0, p->width() - width());
    const int maxY = std::max(0, p->height() - height());
    return {std::clamp(topLeft.x(), 0, maxX), std::clamp(topLeft.y(), 0, maxY)};
}

void TFloatingPanel::Remember()
{
    const QWidget *p = parentWidget();
    if (p->width() <= 0 || p->height() <= 0)
        return;
    const QPointF centre = QRectF(geometry()).center();
    FCentreRatio = {centre.x() / p->width(), centre.y() / p->height()};
}

void TFloatingPanel::mousePressEvent(QMouseEvent *event)
{
    // Presses on the controls are theirs; only the background drags.
    const QWidget *hit = childAt(event->position().toPoint());
    if (hit && hit != FContent) {
        event->ignore();
        return;
    }
    raise();
    FGrab = event->position().toPoint();
    FDragging = true;
    event->accept();
}

void TFloatingPanel::mouseMoveEvent(QMouseEvent *event)
{
    if (!FDragging) {
        event->ignore();
        return;
    }
    const QPoint inParent = parentWidget()->mapFromGlobal(event->globalPosition().toPoint());
    move(Clamped(inParent - FGrab));
    event->accept();
}

void TFloatingPanel::mouseReleaseEvent(QMouseEvent *event)
{
    if (!FDragging) {
        event->ignore();
        return;
    }
    FDragging = false;
    Remember();
    event->accept();
}

bool TFloatingPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        const QSize size = static_cast<QResizeEvent *>(event)->size();
        const QPoint centre(qRound(FCentreRatio.x() * size.width()), qRound(FCentreRatio.y() * size.height()));
        move(std::max(0, centre.x() - width() / 2), std::max(0, centre.y() - height() / 2));
    }
    return QFrame::eventFilter(watched, event);
}
