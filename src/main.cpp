#include <QApplication>
#include <QDate>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTextStream>

#include <QTimer>

#include "app/commandline.h"
#include "app/firststart.h"
#include "app/mainwindow.h"
#include "app/singleinstance.h"
#include "common/gui/messagebox.h"
#include "common/roc.h"
#include "core/appfolder.h"
#include "core/books.h"
#include "core/context.h"
#include "core/program.h"
#include "core/settings.h"
#include "db/database.h"
#include "devices/gui/qtsystemprinter.h"

int main(int argc, char** argv) {
    // --backup and --restore serve scripts, with or without a display.
    const bool commandLine = ParseStartOptions(RawArguments(argc, argv)).isCommandLineAction();
    const std::unique_ptr<QCoreApplication> app =
        commandLine ? std::make_unique<QCoreApplication>(argc, argv)
                    : std::make_unique<QApplication>(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Talvorn"));

    const StartOptions options = ParseStartOptions(QCoreApplication::arguments());
    if (!options.error.isEmpty()) {
        QTextStream(stderr) << options.error << Qt::endl;
        return 2;
    }
    if (options.help) {
        QTextStream(stdout) << UsageText() << Qt::endl;
        return 0;
    }
    if (!options.database.isEmpty()) {
        // Refused before anything runs: a password on the command line is seen by every user.
        try {
            ServerBooksAt(options.database);
        } catch (const DbError& error) {
            QTextStream(stderr) << error.message() << Qt::endl;
            return 2;
        }
    }
    const QFileInfo exe(QCoreApplication::applicationFilePath());
    // The local, not the roaming, folder on Windows (%LOCALAPPDATA%\Talvorn): books are kept on
    // the PC they are written on. On Linux the two are one folder.
    const AppFolderChoice choice =
        ChooseAppFolder(options.folder, exe.absolutePath(),
                        QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation));
    if (!options.folder.isEmpty() && !QFileInfo(choice.folder).isDir() &&
        !AcceptNewFolder(choice.folder, commandLine)) {
        return 1;
    }
    if (const QString failure = FillAppFolder(choice); !failure.isEmpty()) {
        QTextStream(stderr) << failure << Qt::endl;
        if (!commandLine) MessageBox::inform(nullptr, failure);
        return 1;
    }
    InitProgram(choice.folder, exe.completeBaseName(), RocDate(QDate::currentDate()));

    // Every setting, the till file and the e-invoice settings are read here, once.
    Context context(options.database);
    SingleInstance instance(AppFolder() + ExeBaseName() + QStringLiteral(".lock"));
    if (commandLine) {
        return RunCommandLineAction(context, options, !instance.isFirst());
    }
    // The whole name with its version: the title of message boxes without one of their own, and
    // beside every window's title on the desktop.
    QGuiApplication::setApplicationDisplayName(ProgramCaption());
    if (!instance.isFirst()) {
        instance.askRunningToShow();
        return 0;
    }

    context.setPrinter(std::make_unique<QtSystemPrinter>());
    if (!PrepareProgram(context)) return 1;
    const std::unique_ptr<MainWindow> window = StartMainWindow(context);
    if (!window) return 1;
    if (!instance.note().isEmpty()) context.log().write(instance.note(), true);
    QObject::connect(&instance, &SingleInstance::showRequested, window.get(),
                     [&window] { BringToFront(window.get()); });
    if (IsFirstStart(context.settings())) {
        QTimer::singleShot(0, window.get(), [&window] { GuideFirstStart(window.get()); });
    }
    // Closed during the start-up wait: there is nothing left to run.
    return window->isVisible() ? QApplication::exec() : 0;
}
