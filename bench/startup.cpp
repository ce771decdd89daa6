#include "startup.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include "core/program.h"

namespace {

// Whether a window of that name is mapped and viewable on the display.
bool WindowViewable(const QString& caption) {
    QProcess info;
    info.start(QStringLiteral("xwininfo"), {QStringLiteral("-name"), caption});
    info.waitForFinished(5000);
    return info.readAllStandardOutput().contains("IsViewable");
}

double ResidentMb(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
    }
    return 0;
}

}  // namespace

StartupFigures MeasureStartup(const QString& program, const QString& database) {
    StartupFigures figures;
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        figures.error = QStringLiteral("no X display (run the bench under xvfb-run)");
        return figures;
    }
    if (!QFileInfo(program).isExecutable()) {
        figures.error = QStringLiteral("no program at ") + program;
        return figures;
    }
    QTemporaryDir folder;
    const QString base = QFileInfo(program).completeBaseName();
    QFile::copy(database, folder.filePath(base + QStringLiteral(".db")));
    // Read once, as a warm cache on a quiet machine has it.
    QFile warm(folder.filePath(base + QStringLiteral(".db")));
    if (warm.open(QIODevice::ReadOnly)) {
        while (!warm.read(1 << 20).isEmpty()) {
        }
    }

    QProcess run;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    run.setProcessEnvironment(env);
    const QString caption = ProgramCaption();
    QElapsedTimer clock;
    clock.start();
    run.start(program, {QStringLiteral("--folder"), folder.path()});
    const QDeadlineTimer deadline(30000);
    while (!WindowViewable(caption)) {
        if (deadline.hasExpired() || run.state() == QProcess::NotRunning) {
            figures.error = QStringLiteral("the window did not show");
            run.kill();
            run.waitForFinished();
            return figures;
        }
    }
    figures.startMs = clock.nsecsElapsed() / 1e6;
    // The start-up wait and the day's first copy of the books run their course.
    QThread::sleep(3);
    figures.residentMb = ResidentMb(run.processId());
    run.kill();
    run.waitForFinished();
    return figures;
}
