#include "desktop/systemenvironment.h"

#include "desktop/trimblanks.h"

#include <QDir>
#include <QFileInfo>

QString ExpandEnvText(const QString &text, const TSystemEnvironment &environment)
{
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        if (text[i] == u'%') {
            const qsizetype close = text.indexOf(u'%', i + 1);
            if (close > i + 1) {
                if (const auto value = environment.Variable(text.sliced(i + 1, close - i - 1))) {
                    out += *value;
                    i = close + 1;
                    continue;
                }
            }
        }
        // Not a reference of a set variable: the "%" stays and the scan goes on after it,
        // so a closing "%" may still open the next reference.
        out += text[i];
        ++i;
    }
    if (out.size() + 1 > MaxExpandedText)
        return text;
    return TrimBlanks(out).toString();
}

QString FindInSystemFolders(const QString &name, const TSystemEnvironment &environment)
{
    if (name.isEmpty())
        return QString();
    for (const QString &folder : {environment.SystemFolder(), environment.WindowsFolder()}) {
        if (folder.isEmpty())
            continue;
        const QString path = QDir(folder).filePath(name);
        if (QFileInfo(path).isFile())
            return path;
    }
    return QString();
}
