/*
 * Parses the arguments and picks one mode: usage or version text, the client listing, the windowed
 * hub when a display is reachable, or otherwise the headless hub.
 */
#include "app/commandline.h"
#include "app/gui.h"
#include "app/headless.h"
#include "app/version.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

// Whether a window system can be reached (or the platform was chosen explicitly).
bool HasDisplay()
{
    // Any one of the three variables being set counts, so a set QT_QPA_PLATFORM (offscreen, for
    // example) takes the GUI path.
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
           !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

void Print(FILE *to, const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), to);
}

} // namespace

int main(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const TCommandLine cl = ParseCommandLine(arguments);
    // A parse error prints the usage on stderr and exits with 2, apart from the 1 that the runners
    // return on failure.
    if (!cl.Error.isEmpty()) {
        Print(stderr, QStringLiteral("zevoro: ") + cl.Error + QStringLiteral("\n\n") + UsageText());
        return 2;
    }
    if (cl.Help) {
        Print(stdout, UsageText());
        return 0;
    }
    if (cl.Version) {
        Print(stdout, VersionLine(QStringLiteral("zevoro")) + u'\n');
        return 0;
    }
    if (cl.ListClients) {
        // The listing needs only a core application, for the standard paths.
        QCoreApplication app(argc, argv);
        return ListClients(cl);
    }
    // --headless wins over a display. Without a display the program falls back to headless with a
    // notice.
    if (!cl.Headless && HasDisplay())
        return RunGui(argc, argv, cl);
    if (!cl.Headless)
        Print(stderr, QStringLiteral("zevoro: no display found, running headless\n"));
    QCoreApplication app(argc, argv);
    return RunHeadless(cl);
}
