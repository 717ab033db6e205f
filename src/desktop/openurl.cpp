/*
 * Hands an address to the desktop only after WebAddressUrl accepts it as an http, https or mailto
 * URL.
 */
#include "desktop/openurl.h"

#include "desktop/webaddress.h"

#include <QDesktopServices>

bool OpenUrl(const QString &address)
{
    const QUrl url = WebAddressUrl(address);
    return url.isValid() && QDesktopServices::openUrl(url);
}
