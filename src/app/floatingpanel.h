#pragma once

#include <QFrame>
#include <QPointF>

// A panel floating over the lists of the main window: no caption, hidden at
// start, dragged about inside its parent by a press on its own background
// (not on one of its controls). When the parent is resized the panel keeps
// its centre at the same place relative to the parent's size.
class TFloatingPanel : public QFrame
{
    Q_OBJECT

public:
    // content fills the panel; its own background counts as the panel's.
    TFloatingPanel(QWidget *content, const QRect &geometry, QWidget *parent);
    QWidget *Content() const { return FContent; }
    // Moves the panel (kept inside the parent) and remembers the new place.
    void Place(QPoint topLeft);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPoint Clamped(QPoint topLeft) const;
    void Remember();

    QWidget *FContent;
    QPointF FCentreRatio; // centre / parent size
    QPoint FGrab;         // the press point inside the panel while dragging
    bool FDragging = false;
};
