/*
 * Wraps a QSystemTrayIcon owned by this object and turns its activations into Clicked.
 * Availability comes from the injected function when one is set, otherwise from Qt's desktop
 * query.
 */
#include "app/traycontrol.h"

#include "resources/icons.h"

#include <QSystemTrayIcon>

TTrayControl::TTrayControl(TAvailability available, QObject *parent)
    : QObject(parent), FAvailable(std::move(available)), FIcon(new QSystemTrayIcon(AppIcon(), this))
{
    FIcon->setToolTip(QStringLiteral("ZEVoro, click to restore..."));
    connect(FIcon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // Context-menu and middle-click activations are ignored.
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
            emit Clicked();
    });
}

TTrayControl::~TTrayControl() = default;

bool TTrayControl::Available() const
{
    return FAvailable ? FAvailable() : QSystemTrayIcon::isSystemTrayAvailable();
}

bool TTrayControl::IsVisible() const
{
    return FIcon->isVisible();
}

void TTrayControl::SetVisible(bool visible)
{
    FIcon->setVisible(visible);
}
