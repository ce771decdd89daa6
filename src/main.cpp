#include <QApplication>
#include <QDate>

#include "app/mainwindow.h"
#include "app/singleinstance.h"
#include "core/activitylog.h"

int main(int argc, char** argv) {
    // The help viewer's web engine needs shared GL contexts from the start.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Talvorn"));

    const SingleInstance instance(QCoreApplication::applicationFilePath());
    if (!instance.isFirst()) return 0;

    PrepareProgram(QCoreApplication::applicationFilePath(), QDate::currentDate());
    const std::unique_ptr<MainWindow> window = StartMainWindow();
    if (!instance.note().isEmpty()) LogAction(instance.note(), true);
    // Closed during the start-up wait: there is nothing left to run.
    return window->isVisible() ? QApplication::exec() : 0;
}
