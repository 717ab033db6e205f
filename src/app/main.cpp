#include <QCoreApplication>
#include <QTextStream>

#include "app/version.h"

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const QStringList args = app.arguments().mid(1);
    if (args.contains(QStringLiteral("--version"))) {
        out << VersionLine(QStringLiteral("zevoro")) << Qt::endl;
        return 0;
    }
    out << "Usage: zevoro [--help] [--version]" << Qt::endl;
    return 0;
}
