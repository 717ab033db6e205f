#pragma once

#include <QListView>
#include <QPixmap>
#include <QTreeView>

// The two item views behind the client list: the report style (a tree of
// groups and clients with three columns) and the flowing styles (icons, small
// icons, list). Both paint the watermark picture in the lower right corner
// of their viewport, behind the rows; it stays in the corner while the rows
// scroll.

class TClientTreeView : public QTreeView
{
    Q_OBJECT

public:
    explicit TClientTreeView(QWidget *parent = nullptr);
    void SetWatermark(const QPixmap &picture);
    const QPixmap &Watermark() const { return FWatermark; }
    // Changes of rows outside the viewport are dropped here: with thousands
    // of clients reporting, most changes concern rows nobody sees, and the
    // rows have one fixed height.
    void dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                     const QList<int> &roles = QList<int>()) override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    QPixmap FWatermark;
};

class TClientFlowView : public QListView
{
    Q_OBJECT

public:
    explicit TClientFlowView(QWidget *parent = nullptr);
    void SetWatermark(const QPixmap &picture);
    const QPixmap &Watermark() const { return FWatermark; }
    // Lays the items out again (their sizes depend on the style).
    void Relayout() { scheduleDelayedItemsLayout(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QPixmap FWatermark;
};

// Paints picture into the lower right corner of area.
void PaintWatermark(QWidget *viewport, const QPixmap &picture);
