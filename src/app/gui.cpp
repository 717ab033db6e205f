#include "app/gui.h"

#include "app/headless.h"
#include "app/hub.h"
#include "app/mainwindow.h"
#include "app/messages.h"
#include "app/signalwatcher.h"
#include "desktop/instancelock.h"
#include "resources/icons.h"
#include "resources/resources.h"
#include "storage/builtintexts.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QSessionManager>

namespace {

// The start-up messages come before the hub has a window or a caption of its
// own: a plain box titled with the program file's name.
void SimpleMessage(const QString &text)
{
    const QString title = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok);
    box.exec();
}

} // namespace

int RunGui(int &argc, char **argv, const TCommandLine &commandLine)
{
    QApplication app(argc, argv);
    InitResources();
    // The window hides to the tray and message boxes may come while it is
    // hidden: the program ends when the window has closed, not before.
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setWindowIcon(AppIcon());

    const QString folder = DataFolderFor(commandLine);
    TInstanceLock lock(folder, BuiltIn::InstanceMutexName());
    switch (lock.TryLock()) {
    case TInstanceLock::Locked:
        break;
    case TInstanceLock::AlreadyRunning:
        SimpleMessage(Msg::AlreadyRunning());
        return 1;
    case TInstanceLock::Error:
        SimpleMessage(Msg::CannotCreateMutex());
        return 1;
    }

    THub hub;
    TMainForm form(&hub, TMainFormOptions{folder, commandLine.Autorun, {}});
    QObject::connect(&form, &TMainForm::Closed, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    // Log-off, shut-down and termination signals go through the closing steps.
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &form,
                     [&form](QSessionManager &) { form.EndSession(); });
    TSignalWatcher watcher;
    QObject::connect(&watcher, &TSignalWatcher::Terminate, &form, [&form](int) { form.EndSession(); });
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &form, [&form] { form.CloseSteps(); });

    if (form.ShowAtStart())
        form.show();
    return QApplication::exec();
}
