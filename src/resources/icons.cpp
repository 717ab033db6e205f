/*
 * Renders the SVG pictures under ":/icons/" into pixmaps and icons and keeps them in one
 * process-wide cache indexed by TPicture, so the public getters mostly return stored copies.
 * Pixmaps are rendered for the current device pixel ratio and redone when it differs; icons are
 * built once from several sizes at ratio 1. A post routine empties the cache when the application
 * object is destroyed.
 */
#include "resources/icons.h"

#include "resources/resources.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QSvgRenderer>

#include <array>
#include <span>

namespace
{

// The order must match Files, and the Pc and Stat runs must stay contiguous because PcImage and
// StatImage add their index to the run's first member.
enum TPicture {
    PcNetwork,
    PcTimedOut,
    PcOnline,
    PcSettled,
    PcWarning,
    StatNormal,
    StatMedium,
    StatHigh,
    StatNoData,
    App,
    MonitorEye,
    Config,
    About,
    Style,
    Start,
    Stop,
    Update,
    MenuDelete,
    MenuPacketSize,
    Home,
    Contact,
    Wallpaper,
    Logo,
    PictureCount
};

struct TPictureFile {
    const char16_t *Name;
    QSize Size; // logical size of the pixmap
};

const TPictureFile Files[PictureCount] = {
    {u"pc-network.svg", {16, 16}},
    {u"pc-timedout.svg", {16, 16}},
    {u"pc-online.svg", {16, 16}},
    {u"pc-settled.svg", {16, 16}},
    {u"pc-warning.svg", {16, 16}},
    {u"stat-normal.svg", {16, 16}},
    {u"stat-medium.svg", {16, 16}},
    {u"stat-high.svg", {16, 16}},
    {u"stat-nodata.svg", {16, 16}},
    {u"app.svg", {128, 128}},
    {u"monitor-eye.svg", {16, 16}},
    {u"config.svg", {16, 16}},
    {u"about.svg", {16, 16}},
    {u"style.svg", {16, 16}},
    {u"start.svg", {16, 16}},
    {u"stop.svg", {16, 16}},
    {u"update.svg", {16, 16}},
    {u"menu-delete.svg", {16, 16}},
    {u"menu-packetsize.svg", {16, 16}},
    {u"home.svg", {16, 16}},
    {u"contact.svg", {16, 16}},
    {u"wallpaper.svg", {256, 256}},
    {u"logo.svg", {48, 30}},
};

// 2 and 3 for high-density screens, 24 and 48 for larger toolbar sizes.
constexpr std::array SmallIconSizes{16, 24, 32, 48};
constexpr std::array AppIconSizes{16, 22, 24, 32, 48, 64, 128, 256};

QString PicturePath(TPicture picture)
{
    return QStringLiteral(":/icons/") + QString::fromUtf16(Files[picture].Name);
}

struct TCachedPixmap {
    qreal Dpr = 0;
    QPixmap Pixmap;
};

// Everything rendered so far, indexed by picture: a lookup is an array index,
// cheap enough for every row of a long list. Emptied when the application
// object goes, so no pixmap outlives the GUI it belongs to.
struct TPictureCache {
    std::array<TCachedPixmap, PictureCount> Pixmaps;
    std::array<QIcon, PictureCount> Icons;
    bool CleanupRegistered = false;

    void Clear()
    {
        Pixmaps.fill({});
        Icons.fill({});
    }
};
Q_GLOBAL_STATIC(TPictureCache, Cache)

TPictureCache &Pictures()
{
    TPictureCache &cache = *Cache;
    // Registration waits until a GUI application exists, so a call before it leaves registration
    // to a later call; the routine resets the flag so a new application registers again.
    if (!cache.CleanupRegistered && qGuiApp != nullptr) {
        qAddPostRoutine([] {
            if (Cache.exists()) {
                Cache->Clear();
                Cache->CleanupRegistered = false;
            }
        });
        cache.CleanupRegistered = true;
    }
    return cache;
}

// Rendered again only after the application's device pixel ratio changed
// (the window moved to another screen).
QPixmap CachedPixmap(TPicture picture)
{
    const qreal dpr = qGuiApp != nullptr ? qGuiApp->devicePixelRatio() : 1.0;
    TCachedPixmap &entry = Pictures().Pixmaps[picture];
    // A failed render leaves a null pixmap, so the next call tries again.
    if (entry.Pixmap.isNull() || entry.Dpr != dpr) {
        entry.Pixmap = RenderPicture(PicturePath(picture), Files[picture].Size, dpr);
        entry.Dpr = dpr;
    }
    return entry.Pixmap;
}

// Icons carry a pixmap per size, so they need no ratio check: Qt picks the
// right one for the screen.
QIcon CachedIcon(TPicture picture, std::span<const int> sizes = SmallIconSizes)
{
    QIcon &icon = Pictures().Icons[picture];
    // The sizes matter only on the first call for a picture; failed sizes are skipped, and if all
    // fail the icon stays null and is built again next time.
    if (icon.isNull()) {
        for (int side : sizes) {
            const QPixmap pixmap = RenderPicture(PicturePath(picture), QSize(side, side), 1.0);
            if (!pixmap.isNull())
                icon.addPixmap(pixmap);
        }
    }
    return icon;
}

} // namespace

QPixmap RenderPicture(const QString &path, QSize size, qreal dpr)
{
    InitResources();
    // The negated test also rejects a NaN ratio.
    if (size.isEmpty() || !(dpr > 0))
        return {};
    QSvgRenderer renderer(path);
    if (!renderer.isValid())
        return {};
    // Example: 48 x 30 at ratio 1.25 gives 60 x 37.5, rounded to 60 x 38 device pixels.
    const QSize device(qRound(size.width() * dpr), qRound(size.height() * dpr));
    QPixmap pixmap(device);
    // A new pixmap's contents are undefined, so it is cleared first to keep the background
    // transparent.
    pixmap.fill(Qt::transparent);
    {
        // The painter lives in its own block so painting ends before the ratio is set and the
        // pixmap returned.
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(device)));
    }
    // The ratio makes the pixmap draw at its logical size, e.g. 24 device pixels at 1.5 show as
    // 16.
    pixmap.setDevicePixelRatio(dpr);
    return pixmap;
}

QIcon AppIcon()
{
    return CachedIcon(App, AppIconSizes);
}

QPixmap PcImage(int index)
{
    // PcWarning - PcNetwork is 4, so indexes 0 to 4 are accepted.
    if (index < 0 || index > PcWarning - PcNetwork)
        return {};
    return CachedPixmap(TPicture(PcNetwork + index));
}

QPixmap StatImage(int index)
{
    // Indexes 0 to 3 line up with StatusNormal to StatusNoData, so a status value passes straight
    // through; -1 gives a null pixmap.
    if (index < 0 || index > StatNoData - StatNormal)
        return {};
    return CachedPixmap(TPicture(StatNormal + index));
}

QIcon MonitorIcon()
{
    return CachedIcon(MonitorEye);
}
QIcon ConfigIcon()
{
    return CachedIcon(Config);
}
QIcon AboutIcon()
{
    return CachedIcon(About);
}
QIcon StyleIcon()
{
    return CachedIcon(Style);
}
QIcon StartIcon()
{
    return CachedIcon(Start);
}
QIcon StopIcon()
{
    return CachedIcon(Stop);
}
QIcon UpdateIcon()
{
    return CachedIcon(Update);
}
QIcon DeleteIcon()
{
    return CachedIcon(MenuDelete);
}
QIcon PacketSizeIcon()
{
    return CachedIcon(MenuPacketSize);
}
QIcon HomeIcon()
{
    return CachedIcon(Home);
}
QIcon ContactIcon()
{
    return CachedIcon(Contact);
}

QPixmap ListWallpaper()
{
    return CachedPixmap(Wallpaper);
}

QPixmap LogoPicture()
{
    return CachedPixmap(Logo);
}
