/*
 * Checks the drawn SVG pictures and the pixmaps and icons built from them. Each file must be in
 * the resources with its design size and a real shape, the resource list must match the source
 * folder, the status balls and monitor screens must have their intended hues, and icons must come
 * at the sizes the window and buttons ask for. Pixel checks use RenderFile for raw files and
 * LogicalPixel for pixmaps that may be rendered at a device pixel ratio above 1. InitResources
 * runs first, and cache-key comparisons show that repeated requests share one rendered pixmap.
 */
#include "resources/icons.h"
#include "resources/resources.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QTest>

#include <functional>

using TIconGetter = std::function<QIcon()>;
// TIconGetter is a data column type, so QTest needs it registered as a metatype; it holds the icon
// functions themselves, which are called inside the test.
Q_DECLARE_METATYPE(TIconGetter)

namespace
{

// Draws the whole SVG scaled into an image of exactly the given size; the transparent default fill
// is what lets the coverage check count alpha.
QImage RenderFile(const QString &path, QSize size, QColor background = Qt::transparent)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(background);
    QSvgRenderer renderer(path);
    QPainter painter(&image);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    return image;
}

// The pixel at logical (x, y) of a pixmap rendered for any device pixel ratio.
QColor LogicalPixel(const QPixmap &pixmap, int x, int y)
{
    const qreal dpr = pixmap.devicePixelRatio();
    const QImage image = pixmap.toImage();
    // Samples the middle of the logical pixel: at ratio 1.5, logical x 8 covers device pixels 12
    // to 13.5, and int(8.5 × 1.5) = 12 lands inside that span.
    return image.pixelColor(int((x + 0.5) * dpr), int((y + 0.5) * dpr));
}

QString ColourText(const QColor &c)
{
    // Used only in failure messages; it adds HSV hue and saturation because the checks are stated
    // in those terms.
    return QStringLiteral("rgba(%1,%2,%3,%4) hue %5 sat %6")
        .arg(c.red())
        .arg(c.green())
        .arg(c.blue())
        .arg(c.alpha())
        .arg(c.hsvHue())
        .arg(c.hsvSaturation());
}

} // namespace

class TstResources : public QObject
{
    Q_OBJECT

  private slots:
    void initTestCase();
    void Pictures_data();
    void Pictures();
    void EveryDrawnFileIsListed();
    void BallColours_data();
    void BallColours();
    void NoDataBallIsNotAStatusColour();
    void ScreenColours_data();
    void ScreenColours();
    void MonitorsSitOnPixelGrid();
    void IndexOutsideImageListIsEmpty();
    void PicturesAreRenderedOnce();
    void RendersForDevicePixelRatio();
    void AppIconIsRoundAtEverySize();
    void ButtonIcons_data();
    void ButtonIcons();
    void WallpaperIsFaint();
};

void TstResources::initTestCase()
{
    InitResources();
}

void TstResources::Pictures_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size");
    const QSize small(16, 16);
    for (const char *name : {"pc-network",      "pc-timedout", "pc-online", "pc-settled",  "pc-warning",
                             "stat-normal",     "stat-medium", "stat-high", "stat-nodata", "menu-delete",
                             "menu-packetsize", "monitor-eye", "config",    "about",       "style",
                             "start",           "stop",        "update",    "home",        "contact"})
        QTest::newRow(name) << QString::fromLatin1(name) << small;
    // These three pictures have their own design sizes; all the others are 16 by 16.
    QTest::newRow("app") << QStringLiteral("app") << QSize(128, 128);
    QTest::newRow("wallpaper") << QStringLiteral("wallpaper") << QSize(256, 256);
    QTest::newRow("logo") << QStringLiteral("logo") << QSize(48, 30);
}

// Each picture is in the resources, parses, has its design size and draws a
// real shape: a good part of its area covered, but not a filled rectangle.
void TstResources::Pictures()
{
    QFETCH(QString, name);
    QFETCH(QSize, size);
    const QString path = QStringLiteral(":/icons/%1.svg").arg(name);
    QVERIFY2(QFile::exists(path), qPrintable(path));
    QSvgRenderer renderer(path);
    QVERIFY(renderer.isValid());
    // The view box must equal the design size so that rendering at that size maps one to one.
    QCOMPARE(renderer.viewBoxF().size(), QSizeF(size));

    const QImage image = RenderFile(path, size);
    int covered = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            covered += qAlpha(image.pixel(x, y)) > 128 ? 1 : 0;
    const int area = size.width() * size.height();
    // At least 15 % must be covered: for 16 by 16 pixels that is 39 of 256.
    QVERIFY2(covered * 100 >= area * 15, qPrintable(QString::number(covered)));
    QVERIFY2(covered < area, "a picture that covers every pixel has lost its transparent background");
}

// A drawn picture that the resource file forgot would fail only at run time.
void TstResources::EveryDrawnFileIsListed()
{
    const QString source = qEnvironmentVariable("ZEVORO_SOURCE_DIR");
    if (source.isEmpty())
        QSKIP("ZEVORO_SOURCE_DIR not set");
    QDir drawn(source + QStringLiteral("/src/resources/icons"));
    QVERIFY(drawn.exists());
    QStringList files = drawn.entryList({QStringLiteral("*.svg")}, QDir::Files, QDir::Name);
    QStringList listed = QDir(QStringLiteral(":/icons")).entryList(QDir::Files, QDir::Name);
    QVERIFY(!files.isEmpty());
    // Both lists are sorted by name, so a file on disk that is not in the resources, or the other
    // way round, shows up as a difference.
    QCOMPARE(listed, files);
}

void TstResources::BallColours_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("hueLow");
    QTest::addColumn<int>("hueHigh");
    QTest::newRow("normal: green") << 0 << 90 << 150;
    QTest::newRow("medium: yellow") << 1 << 42 << 62;
    QTest::newRow("high: red") << 2 << -15 << 12;
}

void TstResources::BallColours()
{
    QFETCH(int, index);
    QFETCH(int, hueLow);
    QFETCH(int, hueHigh);
    const QPixmap ball = StatImage(index);
    QCOMPARE(ball.deviceIndependentSize(), QSizeF(16, 16));
    const QColor centre = LogicalPixel(ball, 8, 8);
    int hue = centre.hsvHue();
    // Red wraps around hue 0: when the low bound is negative, a hue above 180 is moved down by
    // 360, so 355 becomes -5 and falls within -15 to 12.
    if (hue > 180 && hueLow < 0)
        hue -= 360;
    // Saturation over 150 also rules out grey, for which Qt reports a hue of -1.
    QVERIFY2(centre.alpha() == 255 && centre.hsvSaturation() > 150 && hue >= hueLow && hue <= hueHigh,
             qPrintable(ColourText(centre)));
}

// "No data" must not be read as one of the three states.
void TstResources::NoDataBallIsNotAStatusColour()
{
    const QPixmap ball = StatImage(3);
    QCOMPARE(ball.deviceIndependentSize(), QSizeF(16, 16));
    for (const QPoint p : {QPoint(8, 8), QPoint(4, 8), QPoint(12, 10), QPoint(8, 13)}) {
        const QColor c = LogicalPixel(ball, p.x(), p.y());
        const int hue = c.hsvHue();
        // Each sample must be grey (saturation under 60) or blue (hue 190 to 250), so it cannot
        // pass for green, yellow or red.
        QVERIFY2(c.alpha() == 255 && (c.hsvSaturation() < 60 || (hue >= 190 && hue <= 250)),
                 qPrintable(ColourText(c)));
    }
}

void TstResources::ScreenColours_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("hueLow");
    QTest::addColumn<int>("hueHigh");
    QTest::addColumn<int>("valueHigh");
    // Index 0 is not checked here; the timed-out screen must also be dark, with a value of at most
    // 140.
    QTest::newRow("timed out: dark blue") << 1 << 200 << 250 << 140;
    QTest::newRow("on-line: amber") << 2 << 25 << 50 << 255;
    QTest::newRow("settled: green") << 3 << 90 << 140 << 255;
    QTest::newRow("warning: green") << 4 << 90 << 140 << 255;
}

void TstResources::ScreenColours()
{
    QFETCH(int, index);
    QFETCH(int, hueLow);
    QFETCH(int, hueHigh);
    QFETCH(int, valueHigh);
    const QPixmap monitor = PcImage(index);
    QCOMPARE(monitor.deviceIndependentSize(), QSizeF(16, 16));
    const QColor screen = LogicalPixel(monitor, 5, 9); // below the glare
    QVERIFY2(screen.alpha() == 255 && screen.hsvSaturation() > 120 && screen.hsvHue() >= hueLow &&
                 screen.hsvHue() <= hueHigh && screen.value() <= valueHigh,
             qPrintable(ColourText(screen)));
}

// The monitor's frame must fall on whole pixels at 16 px, or the list shows
// blurred grey edges.
void TstResources::MonitorsSitOnPixelGrid()
{
    for (const char *name : {"pc-timedout", "pc-online", "pc-settled", "pc-warning"}) {
        const QImage image =
            RenderFile(QStringLiteral(":/icons/%1.svg").arg(QLatin1StringView(name)), {16, 16});
        for (int y = 3; y <= 10; ++y) {
            for (int x : {0, 15}) {
                const QColor edge = image.pixelColor(x, y);
                // Columns 0 and 15 from row 3 to row 10 must be fully opaque and dark; a frame
                // edge off the pixel grid would leave lighter, half-covered pixels there.
                QVERIFY2(edge.alpha() == 255 && edge.value() < 110,
                         qPrintable(QStringLiteral("%1 (%2,%3) %4")
                                        .arg(QLatin1StringView(name))
                                        .arg(x)
                                        .arg(y)
                                        .arg(ColourText(edge))));
            }
        }
        // The top-left corner must stay transparent.
        QCOMPARE(image.pixelColor(0, 0).alpha(), 0);
    }
}

void TstResources::IndexOutsideImageListIsEmpty()
{
    QVERIFY(StatImage(-1).isNull()); // not monitored: no ball
    QVERIFY(StatImage(4).isNull());
    QVERIFY(PcImage(-1).isNull());
    QVERIFY(PcImage(5).isNull());
    // PcImage has five pictures, 0 to 4, and StatImage has four, 0 to 3.
    for (int i = 0; i <= 4; ++i)
        QVERIFY(!PcImage(i).isNull());
    for (int i = 0; i <= 3; ++i)
        QVERIFY(!StatImage(i).isNull());
}

// A list of thousands of rows asks for the same pictures again and again:
// they must come from the cache, not from the SVG renderer.
void TstResources::PicturesAreRenderedOnce()
{
    // Equal cache keys mean the same pixmap data is handed out again; different pictures must not
    // share a key.
    QCOMPARE(PcImage(2).cacheKey(), PcImage(2).cacheKey());
    QVERIFY(PcImage(2).cacheKey() != PcImage(3).cacheKey());
    QCOMPARE(StatImage(1).cacheKey(), StatImage(1).cacheKey());
    QCOMPARE(ListWallpaper().cacheKey(), ListWallpaper().cacheKey());
    QCOMPARE(LogoPicture().cacheKey(), LogoPicture().cacheKey());
    QCOMPARE(UpdateIcon().cacheKey(), UpdateIcon().cacheKey());
    QCOMPARE(AppIcon().cacheKey(), AppIcon().cacheKey());
}

void TstResources::RendersForDevicePixelRatio()
{
    for (qreal dpr : {1.0, 1.5, 2.0, 3.0}) {
        const QPixmap ball = RenderPicture(QStringLiteral(":/icons/stat-high.svg"), {16, 16}, dpr);
        QCOMPARE(ball.devicePixelRatio(), dpr);
        // At ratio 1.5 the pixmap is 24 by 24 device pixels yet still 16 by 16 logical pixels.
        QCOMPARE(ball.size(), QSize(qRound(16 * dpr), qRound(16 * dpr)));
        QCOMPARE(ball.deviceIndependentSize(), QSizeF(16, 16));
        const QColor centre = LogicalPixel(ball, 8, 8);
        QVERIFY2(centre.red() > 180 && centre.green() < 110 && centre.blue() < 110,
                 qPrintable(ColourText(centre)));
    }
    // A missing file logs a warning that names it; the test declares this warning as expected.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("no-such-picture")));
    QVERIFY(RenderPicture(QStringLiteral(":/icons/no-such-picture.svg"), {16, 16}, 1.0).isNull());
    // A zero-width size or a ratio of 0 gives a null pixmap.
    QVERIFY(RenderPicture(QStringLiteral(":/icons/app.svg"), {0, 16}, 1.0).isNull());
    QVERIFY(RenderPicture(QStringLiteral(":/icons/app.svg"), {16, 16}, 0.0).isNull());
}

// The window, tray and desktop take the icon at many sizes: at each the
// globe is opaque in the middle, its corners stay clear and it reads as blue.
void TstResources::AppIconIsRoundAtEverySize()
{
    const QIcon icon = AppIcon();
    QVERIFY(!icon.isNull());
    for (int side : {16, 22, 24, 32, 48, 64, 128, 256}) {
        QVERIFY2(icon.availableSizes().contains(QSize(side, side)), qPrintable(QString::number(side)));
        // Asks at ratio 1 so that the image is exactly side by side pixels.
        const QImage image = icon.pixmap(QSize(side, side), 1.0).toImage();
        QCOMPARE(image.size(), QSize(side, side));
        const QColor centre = image.pixelColor(side / 2, side / 2);
        QCOMPARE(centre.alpha(), 255);
        for (const QPoint corner : {QPoint(0, 0), QPoint(side - 1, 0)})
            QCOMPARE(image.pixelColor(corner).alpha(), 0);
        qint64 red = 0, blue = 0;
        // Sums the middle half in each direction, for example pixels 4 to 11 at side 16.
        for (int y = side / 4; y < side * 3 / 4; ++y)
            for (int x = side / 4; x < side * 3 / 4; ++x) {
                red += image.pixelColor(x, y).red();
                blue += image.pixelColor(x, y).blue();
            }
        // The blue sum must exceed the red sum by more than half again.
        QVERIFY2(blue > red * 3 / 2, qPrintable(QString::number(side)));
    }
}

void TstResources::ButtonIcons_data()
{
    QTest::addColumn<TIconGetter>("icon");
    QTest::newRow("monitor") << TIconGetter(MonitorIcon);
    QTest::newRow("config") << TIconGetter(ConfigIcon);
    QTest::newRow("about") << TIconGetter(AboutIcon);
    QTest::newRow("style") << TIconGetter(StyleIcon);
    QTest::newRow("start") << TIconGetter(StartIcon);
    QTest::newRow("stop") << TIconGetter(StopIcon);
    QTest::newRow("update") << TIconGetter(UpdateIcon);
    QTest::newRow("delete") << TIconGetter(DeleteIcon);
    QTest::newRow("packet size") << TIconGetter(PacketSizeIcon);
    QTest::newRow("home") << TIconGetter(HomeIcon);
    QTest::newRow("contact") << TIconGetter(ContactIcon);
}

// Sharp on normal and high-density screens: a pixmap drawn for 16 and for 32.
void TstResources::ButtonIcons()
{
    QFETCH(TIconGetter, icon);
    const QIcon i = icon();
    QVERIFY(!i.isNull());
    QVERIFY(i.availableSizes().contains(QSize(16, 16)));
    QVERIFY(i.availableSizes().contains(QSize(32, 32)));
    QCOMPARE(i.pixmap(QSize(16, 16), 1.0).size(), QSize(16, 16));
    // At ratio 2, a 16 request returns 32 by 32 device pixels.
    QCOMPARE(i.pixmap(QSize(16, 16), 2.0).size(), QSize(32, 32));
}

// Behind the list's rows the watermark must stay faint: light everywhere,
// low contrast, yet visible.
void TstResources::WallpaperIsFaint()
{
    const QColor background(248, 249, 252);
    const QPixmap wallpaper = ListWallpaper();
    QCOMPARE(wallpaper.deviceIndependentSize(), QSizeF(256, 256));
    QImage image(wallpaper.size(), QImage::Format_ARGB32);
    // Flattens the wallpaper onto the list's background colour so that the checks see what the
    // list shows.
    image.fill(background);
    {
        QPainter painter(&image);
        painter.drawImage(0, 0, wallpaper.toImage());
    }
    qint64 sum = 0;
    int darkest = 255, marked = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const int grey = qGray(image.pixel(x, y));
            sum += grey;
            darkest = qMin(darkest, grey);
            // A pixel is marked when its grey level differs from the background's by 8 or more.
            marked += qAbs(grey - qGray(background.rgb())) >= 8 ? 1 : 0;
        }
    const qint64 mean = sum / (image.width() * image.height());
    // A mean of at least 238 and no pixel below 205 keep the wallpaper light; marked × 20 ≥ area
    // asks for at least 5 % of the pixels to show the watermark.
    QVERIFY2(mean >= 238, qPrintable(QString::number(mean)));
    QVERIFY2(darkest >= 205, qPrintable(QString::number(darkest)));
    QVERIFY2(marked * 20 >= image.width() * image.height(), qPrintable(QString::number(marked)));

    // The globe sits in the lower right: the upper left quarter is nearly blank.
    const QImage upperLeft = image.copy(0, 0, image.width() / 3, image.height() / 3);
    // The block is a third of each side, 85 pixels for a 256-pixel image, and every pixel in it
    // must equal the background exactly.
    for (int y = 0; y < upperLeft.height(); ++y)
        for (int x = 0; x < upperLeft.width(); ++x)
            QCOMPARE(upperLeft.pixel(x, y), background.rgb());
}

QTEST_MAIN(TstResources)
#include "tst_resources.moc"
