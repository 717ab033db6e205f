#pragma once

#include <QString>

// Opens a web address (http, https or mailto) with the desktop's own opener,
// started directly, without a shell. False when the address is not such an
// address or the opener could not be started; nothing is reported.
bool OpenUrl(const QString &address);
