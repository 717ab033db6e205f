#include "desktop/splitcommand.h"

#include "desktop/trimblanks.h"

namespace
{

bool HasFolderPart(const QString &path)
{
    return path.contains(u'\\') || path.contains(u'/') || path.contains(u':');
}

// The extension of the last path component, with its dot; empty when none.
QStringView ExtensionOf(const QString &path)
{
    for (qsizetype i = path.size() - 1; i >= 0; --i) {
        const QChar c = path[i];
        if (c == u'.')
            return QStringView(path).sliced(i);
        if (c == u'\\' || c == u'/' || c == u':')
            break;
    }
    return QStringView();
}

// Removes from p up to the next double quote (included when dropQuote is set),
// else up to the next blank, else to the end.
void CutPlaceholder(QString &text, qsizetype p, bool dropQuote)
{
    const qsizetype quote = text.indexOf(u'"', p + 1);
    if (quote >= 0) {
        text.remove(p, quote - p + (dropQuote ? 1 : 0));
        return;
    }
    const qsizetype blank = text.indexOf(u' ', p + 1);
    text.remove(p, (blank >= 0 ? blank : text.size()) - p);
}

} // namespace

TSplitCommand SplitCommand(const QString &command, const QString &argument,
                           const TSystemEnvironment &environment)
{
    TSplitCommand result;
    const QString expanded = ExpandEnvText(command, environment);

    const QLatin1StringView exe(".exe");
    const qsizetype at = expanded.indexOf(exe, 0, Qt::CaseInsensitive);
    if (at >= 0) {
        const qsizetype end = at + exe.size();
        if (end == expanded.size()) {
            result.Program = expanded;
        } else if (expanded[end] == u'"' || expanded[end] == u' ') {
            result.Program = expanded.first(end);
            if (result.Program.startsWith(u'"'))
                result.Program.remove(0, 1);
            result.Parameters = expanded.sliced(end + 1);
        }
        if (!HasFolderPart(result.Program))
            result.Program = FindInSystemFolders(TrimBlanks(result.Program).toString(), environment);
    }

    // Every placeholder now begins with "|".
    QString &params = result.Parameters;
    params = TrimBlanks(params).toString();
    params.replace(u'%', u'|');

    if (!params.isEmpty()) {
        qsizetype p = params.indexOf(u'|');
        if (p < 0) {
            if (!params.endsWith(u' '))
                params += u' ';
            QString quoted = argument;
            quoted.replace(u'"', QStringLiteral("\"\""));
            params += u'"' + quoted + u'"';
        } else {
            CutPlaceholder(params, p, false);
            params.insert(p, argument);
            // Further placeholders are searched after the argument only, so that
            // a "|" inside the argument is never taken for one.
            qsizetype from = p + argument.size();
            while ((p = params.indexOf(u'|', from)) >= 0) {
                CutPlaceholder(params, p, true);
                if (p > 0 && params[p - 1] == u'"') {
                    params.remove(p - 1, 1);
                    --p;
                }
                from = p;
            }
        }
        params = TrimBlanks(params).toString();
    }

    if (params.isEmpty() && !result.Program.isEmpty())
        params = argument;
    if (params.isEmpty() && result.Program.isEmpty() &&
        ExtensionOf(argument).compare(exe, Qt::CaseInsensitive) == 0)
        result.Program = argument;
    return result;
}
