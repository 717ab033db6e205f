#pragma once

#include <QString>
#include <QStringList>

// The Exec line of an XDG desktop entry, in its two layers: the argument
// quoting of the command line, and the escapes of a string value in the file.

// One argument in double quotes, with ", `, $ and \ escaped by a backslash and
// a "%" doubled (a lone "%" would start a field code).
QString QuoteExecArgument(const QString &argument);

// A string value as written in the file: backslash, line break, tab and
// carriage return escaped, a leading blank as "\s".
QString EscapeDesktopString(const QString &value);
// The reverse; unknown escapes are kept as they stand.
QString UnescapeDesktopString(const QString &escaped);

// The arguments of an Exec value (already unescaped): blanks separate them
// outside double quotes; inside, a backslash before ", `, $ or \ takes that
// character literally; "%%" gives "%". False when a quote is left open.
bool SplitExecArguments(const QString &exec, QStringList *arguments);
