#pragma once

#include <QIcon>
#include <QPixmap>
#include <QSize>
#include <QString>

// The hub's pictures, drawn from the SVG files in ":/icons/". Every function
// renders once and hands out the cached result afterwards, so a list of many
// thousand rows shares one pixmap per picture. Pixmaps are rendered for the
// application's device pixel ratio and re-rendered only when that changes.
// GUI thread only.

// The product icon (window, tray, about box), with pixmaps from 16 to 256 px.
QIcon AppIcon();

// PcImages, 16 x 16: 0 network, 1 timed out, 2 on-line, 3 settled, 4 warning.
// Any other index gives a null pixmap.
QPixmap PcImage(int index);

// StatImages, 16 x 16: 0 normal (green), 1 medium (yellow), 2 high (red),
// 3 no data. -1 (not monitored) and any other index give a null pixmap.
QPixmap StatImage(int index);

// Button and menu pictures, 16 x 16 at each device pixel ratio.
QIcon MonitorIcon();    // the eye of the resource monitor toggle
QIcon ConfigIcon();     // the configuration toggle
QIcon AboutIcon();      // the about button
QIcon StyleIcon();      // the list style switch
QIcon StartIcon();      // start button while the system is stopped
QIcon StopIcon();       // start button while the system runs
QIcon UpdateIcon();     // "Update display"
QIcon DeleteIcon();     // "Delete client"
QIcon PacketSizeIcon(); // "Show packet size"
QIcon HomeIcon();       // about box: home page
QIcon ContactIcon();    // about box: contact

// The client list's watermark, 256 x 256 logical pixels with a transparent
// background, meant for the lower right corner over RGB 248,249,252.
QPixmap ListWallpaper();

// The about box's small logo, 48 x 30 logical pixels.
QPixmap LogoPicture();

// Renders one SVG resource at a logical size for a device pixel ratio,
// uncached. A missing or invalid file gives a null pixmap.
QPixmap RenderPicture(const QString &path, QSize size, qreal dpr);
