#pragma once

#include <QString>

// The kind of a dotted IPv4 address text, for the details view:
// 0 not an address (a field missing or not a decimal integer), 1 exactly
// 127.0.0.1, 2 10/8, 3 172.16/12, 4 192.168/16, 5 169.254/16 (link-local),
// 6 any other address (an Internet address).
// Fields are split at "." from the left and trimmed of blanks; the fourth ends
// at a further "." if there is one. Only the low eight bits of each field count.
int ClassifyIPv4(const QString &text);
