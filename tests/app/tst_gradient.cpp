#include "app/gradient.h"

#include <QTest>

namespace {

constexpr TRgb Corner{241, 240, 239};
constexpr TRgb Base{172, 167, 162};

int Channel(const TRgb &c, int i)
{
    return i == 0 ? c.R : i == 1 ? c.G : c.B;
}

} // namespace

class TestGradient : public QObject
{
    Q_OBJECT

private slots:
    void cornerAndSize()
    {
        const auto pixels = GradientPixels(200, 100, Corner, Base);
        QCOMPARE(pixels.size(), size_t(200 * 100));
        QCOMPARE(pixels.front(), Corner);
        // The far corner has fallen off to the panel's own colour.
        QCOMPARE(pixels.back(), Base);
    }

    void fallsOffMonotonicallyTowardsTheBase()
    {
        constexpr int W = 200;
        constexpr int H = 100;
        const auto pixels = GradientPixels(W, H, Corner, Base);
        auto at = [&](int x, int y) { return pixels[size_t(y) * W + size_t(x)]; };
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                for (int i = 0; i < 3; ++i) {
                    const int v = Channel(at(x, y), i);
                    QVERIFY(v <= Channel(Corner, i) && v >= Channel(Base, i));
                    if (x > 0 && v > Channel(at(x - 1, y), i))
                        QFAIL(qPrintable(QStringLiteral("rises to the right at %1,%2").arg(x).arg(y)));
                    if (y > 0 && v > Channel(at(x, y - 1), i))
                        QFAIL(qPrintable(QStringLiteral("rises downwards at %1,%2").arg(x).arg(y)));
                }
        // The last column and row lie within a step of the base, so the picture
        // blends into the panel around it.
        for (int y = 0; y < H; ++y)
            for (int i = 0; i < 3; ++i)
                QVERIFY(Channel(at(W - 1, y), i) - Channel(Base, i) <= 1);
        for (int x = 0; x < W; ++x)
            for (int i = 0; i < 3; ++i)
                QVERIFY(Channel(at(x, H - 1), i) - Channel(Base, i) <= 2);
    }

    void quarterCosineAlongTheTopRow()
    {
        // Halfway along the top row the factor is cos(pi/4): 69 * 0.7071 = 48.79
        // above the base in red, so 172 + 48.79 rounds to 221.
        const auto pixels = GradientPixels(200, 100, Corner, Base);
        QCOMPARE(int(pixels[100].R), 221);
        // Halfway down the first column likewise: 73 * 0.7071 = 51.62 in green.
        QCOMPARE(int(pixels[size_t(50) * 200].G), 219);
    }

    void degenerateSizes()
    {
        QVERIFY(GradientPixels(0, 100, Corner, Base).empty());
        QVERIFY(GradientPixels(200, -1, Corner, Base).empty());
        const auto one = GradientPixels(1, 1, Corner, Base);
        QCOMPARE(one.size(), size_t(1));
        QCOMPARE(one.front(), Corner);
    }
};

QTEST_APPLESS_MAIN(TestGradient)
#include "tst_gradient.moc"
