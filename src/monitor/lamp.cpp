/*
 * Draws a fixed 12 x 20 round lamp with a raised border and repaints only when the lit state
 * changes; the lit and unlit fills are two green radial gradients.
 */
#include "monitor/lamp.h"

#include <QPainter>
#include <QRadialGradient>

namespace {

constexpr int LampWidth = 12;
constexpr int LampHeight = 20;

} // namespace

TLamp::TLamp(QWidget *parent) : QWidget(parent)
{
    setFixedSize(LampWidth, LampHeight);
    setAttribute(Qt::WA_TranslucentBackground);
}

void TLamp::SetOn(bool on)
{
    if (FOn == on)
        return;
    FOn = on;
    update();
}

QSize TLamp::sizeHint() const
{
    return {LampWidth, LampHeight};
}

void TLamp::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The lamp is 10 x 18 inside a one-pixel raised border.
    const QRectF outer(0.5, 0.5, LampWidth - 1.0, LampHeight - 1.0);
    const QRectF lamp = outer.adjusted(1, 1, -1, -1);

    // The border runs from white at the top left to grey at the bottom right, which gives the
    // raised look.
    QLinearGradient border(outer.topLeft(), outer.bottomRight());
    border.setColorAt(0, QColor(255, 255, 255));
    border.setColorAt(1, QColor(96, 96, 96));
    p.setPen(QPen(QBrush(border), 1.0));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(outer);

    // The centre sits 1.5 px left of and 3 px above the middle, with a radius of 0.6 times the 18
    // px height, about 10.8 px, so the highlight lies toward the top.
    QRadialGradient fill(lamp.center() - QPointF(1.5, 3.0), lamp.height() * 0.6);
    if (FOn) {
        fill.setColorAt(0, QColor(200, 255, 200));
        fill.setColorAt(0.35, QColor(40, 230, 40));
        fill.setColorAt(1, QColor(0, 140, 0));
    } else {
        fill.setColorAt(0, QColor(70, 110, 70));
        fill.setColorAt(1, QColor(20, 50, 20));
    }
    p.setPen(QPen(QColor(0, 60, 0), 0.8));
    p.setBrush(fill);
    p.drawEllipse(lamp);
}
