/*
 * Converts between argument lists, Exec-line quoting and desktop-file string escapes.
 * QuoteExecArgument and SplitExecArguments are the two directions of the quoting layer, and both
 * use IsQuotedEscape as their list of characters that take a backslash. EscapeDesktopString and
 * UnescapeDesktopString are the two directions of the value layer. When reading, unescaping must
 * come before splitting, because SplitExecArguments expects an already unescaped value.
 */
#include "desktop/desktopexec.h"

namespace
{

bool IsQuotedEscape(QChar c)
{
    return c == u'"' || c == u'`' || c == u'$' || c == u'\\';
}

} // namespace

QString QuoteExecArgument(const QString &argument)
{
    QString out;
    out.reserve(argument.size() + 8);
    out += u'"';
    for (const QChar c : argument) {
        // A backslash goes before ", `, $ or \, and a second "%" goes before "%". For example, the
        // argument a%b"c becomes "a%%b\"c".
        if (IsQuotedEscape(c))
            out += u'\\';
        else if (c == u'%')
            out += u'%';
        out += c;
    }
    out += u'"';
    return out;
}

QString EscapeDesktopString(const QString &value)
{
    QString out;
    out.reserve(value.size() + 8);
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c == u'\\')
            out += QStringLiteral("\\\\");
        else if (c == u'\n')
            out += QStringLiteral("\\n");
        else if (c == u'\t')
            out += QStringLiteral("\\t");
        else if (c == u'\r')
            out += QStringLiteral("\\r");
        else if (c == u' ' && i == 0)
            out += QStringLiteral("\\s");
        else
            out += c;
    }
    return out;
}

QString UnescapeDesktopString(const QString &escaped)
{
    QString out;
    out.reserve(escaped.size());
    for (qsizetype i = 0; i < escaped.size(); ++i) {
        const QChar c = escaped[i];
        // A backslash at the very end has nothing to escape, so it is copied as it is.
        if (c != u'\\' || i + 1 == escaped.size()) {
            out += c;
            continue;
        }
        // The index moves onto the escape letter, so an unknown pair such as \x is copied whole
        // from i - 1 in the last branch.
        const QChar n = escaped[++i];
        if (n == u'\\')
            out += u'\\';
        else if (n == u'n')
            out += u'\n';
        else if (n == u't')
            out += u'\t';
        else if (n == u'r')
            out += u'\r';
        else if (n == u's')
            out += u' ';
        else
            out += QStringView(escaped).sliced(i - 1, 2);
    }
    return out;
}

bool SplitExecArguments(const QString &exec, QStringList *arguments)
{
    arguments->clear();
    QString current;
    bool inArgument = false;
    bool quoted = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        if (quoted) {
            if (c == u'"') {
                quoted = false;
            } else if (c == u'\\' && i + 1 < exec.size() && IsQuotedEscape(exec[i + 1])) {
                current += exec[++i];
            } else if (c == u'%' && i + 1 < exec.size() && exec[i + 1] == u'%') {
                current += u'%';
                ++i;
            } else {
                current += c;
            }
        } else if (c == u' ' || c == u'\t' || c == u'\n') {
            if (inArgument)
                arguments->append(current);
            current.clear();
            inArgument = false;
        } else {
            inArgument = true;
            // A quote opens quoting but still sets inArgument, so "" on its own yields one empty
            // argument.
            if (c == u'"')
                quoted = true;
            else if (c == u'%' && i + 1 < exec.size() && exec[i + 1] == u'%')
                current += exec[++i];
            else
                current += c;
        }
    }
    // An open quote fails, and arguments then holds the arguments that were split before it.
    if (quoted)
        return false;
    if (inArgument)
        arguments->append(current);
    return true;
}
