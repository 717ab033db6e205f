/*
 * Accepts an address only when it parses strictly and is either http or https with a host, or
 * mailto with a path. Anything else yields an empty, invalid QUrl.
 */
#include "desktop/webaddress.h"

QUrl WebAddressUrl(const QString &address)
{
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid())
        return QUrl();
    const QString scheme = url.scheme(); // QUrl lower-cases the scheme
    if (scheme == u"http" || scheme == u"https") {
        if (!url.host().isEmpty())
            return url;
    } else if (scheme == u"mailto") {
        if (!url.path().isEmpty())
            return url;
    }
    return QUrl();
}
