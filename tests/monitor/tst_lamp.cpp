/*
 * Checks that a TLamp starts at 12 by 20 pixels and unlit, and that SetOn switches the colour at
 * the centre of its rendered image between a dark green and a bright green.
 */
#include "monitor/lamp.h"

#include <QSignalSpy>
#include <QTest>

class TestLamp : public QObject
{
    Q_OBJECT

    static QColor Centre(TLamp &lamp)
    {
        const QImage image = lamp.grab().toImage();
        return image.pixelColor(image.width() / 2, image.height() / 2);
    }

private slots:
    void darkAtStartGreenWhenLit()
    {
        TLamp lamp;
        QCOMPARE(lamp.size(), QSize(12, 20));
        QCOMPARE(lamp.sizeHint(), QSize(12, 20));
        QVERIFY(!lamp.IsOn());
        const QColor off = Centre(lamp);
        lamp.SetOn(true);
        QVERIFY(lamp.IsOn());
        const QColor on = Centre(lamp);
        QVERIFY(on.green() > 180);
        QVERIFY(on.green() > on.red() + 60);
        QVERIFY(off.green() < 140);
        QVERIFY(on.lightness() > off.lightness() + 40);
        lamp.SetOn(false);
        // Switching off restores exactly the first unlit colour.
        QCOMPARE(Centre(lamp), off);
    }
};

QTEST_MAIN(TestLamp)
#include "tst_lamp.moc"
