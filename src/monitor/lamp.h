#pragma once

#include <QWidget>

// The activity lamp: a small round indicator, green when lit, with a raised
// one-pixel border. 12 x 20 pixels.
class TLamp : public QWidget
{
    Q_OBJECT

public:
    explicit TLamp(QWidget *parent = nullptr);
    bool IsOn() const { return FOn; }
    void SetOn(bool on);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool FOn = false;
};
