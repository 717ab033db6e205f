#pragma once

#include <QString>
#include <QUrl>

// The hub opens only web pages and mail addresses of its own texts. This
// parses an address strictly and answers the URL to open, or an invalid URL
// when the address is anything else (another scheme, no host, blanks,
// characters a URL may not hold).
QUrl WebAddressUrl(const QString &address);
