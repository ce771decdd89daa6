// Times each user action on a large database: ten years of a busy shop.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "bench.h"
#include "common/messagebox.h"
#include "common/roc.h"
#include "core/program.h"
#include "core/settings.h"
#include "db/database.h"
#include "largedb.h"
#include "startup.h"

namespace {
std::vector<BenchAction>& Actions() {
    static std::vector<BenchAction> actions;
    return actions;
}
}  // namespace

BenchRegistrar::BenchRegistrar(BenchAction action) {
    Actions().push_back(std::move(action));
}

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Talvorn"));
    MessageBox::setTestMode(true);

    const QString cache = QDir::currentPath() + QStringLiteral("/bench-cache");
    const QString cached = BuildLargeDatabaseOnce(cache);

    QTemporaryDir work;
    InitProgram(work.path(), QStringLiteral("Talvorn"), RocDate(QDate::currentDate()));
    QDir(work.path()).mkdir(QStringLiteral("log"));
    QDir(work.path()).mkdir(QStringLiteral("backup"));
    QDir(work.path()).mkdir(QStringLiteral("HTM"));
    LoadSettings();
    QFile::copy(cached, ConnectionString());
    // As at start-up: a cache built before a column was added gets it now.
    EnsureDatabase(ConnectionString());

    std::sort(Actions().begin(), Actions().end(),
              [](const BenchAction& a, const BenchAction& b) { return a.order < b.order; });
    QTextStream out(stdout);
    // "--startup" measures the program's start alone, "--only NAME" one action alone (for
    // callgrind); TALVORN_PROGRAM names another build.
    const QStringList arguments = app.arguments();
    const bool startupOnly = arguments.contains(QStringLiteral("--startup"));
    const qsizetype only = arguments.indexOf(QStringLiteral("--only"));
    if (only > 0) {
        const QString name = arguments.value(only + 1);
        std::erase_if(Actions(), [&](const BenchAction& a) { return a.name != name; });
    }
    const auto median = [](std::vector<double>& times) {
        std::sort(times.begin(), times.end());
        return times[times.size() / 2];
    };
    out << "action program_ms raw_sqlite_ms ratio" << Qt::endl;
    for (const BenchAction& action : startupOnly ? std::vector<BenchAction>{} : Actions()) {
        // The program and the bare connection take turns, so that both meet the same machine.
        std::vector<double> times, rawTimes;
        for (int i = 0; i < action.runs; ++i) {
            if (action.prepare) action.prepare();
            QElapsedTimer timer;
            timer.start();
            action.run();
            times.push_back(timer.nsecsElapsed() / 1e6);
            if (!action.raw) continue;
            timer.restart();
            action.raw();
            rawTimes.push_back(timer.nsecsElapsed() / 1e6);
        }
        const double ms = median(times);
        out << action.name << ' ' << QString::number(ms, 'f', 2);
        if (!rawTimes.empty()) {
            const double raw = median(rawTimes);
            out << ' ' << QString::number(raw, 'f', 2) << ' '
                << QString::number(raw > 0 ? ms / raw : 0, 'f', 2);
        }
        out << Qt::endl;
    }
    const QString program = qEnvironmentVariableIsSet("TALVORN_PROGRAM")
                                ? qEnvironmentVariable("TALVORN_PROGRAM")
                                : app.applicationDirPath() + QStringLiteral("/../app/Talvorn");
    std::vector<double> starts, resident;
    for (int i = 0; i < (only > 0 ? 0 : 5); ++i) {
        const StartupFigures f = MeasureStartup(program, cached);
        if (!f.error.isEmpty()) {
            out << "startup: " << f.error << Qt::endl;
            continue;
        }
        starts.push_back(f.startMs);
        resident.push_back(f.residentMb);
    }
    if (!starts.empty()) {
        std::sort(starts.begin(), starts.end());
        std::sort(resident.begin(), resident.end());
        out << "startup_to_window_ms " << QString::number(starts[starts.size() / 2], 'f', 0) << " ("
            << QString::number(starts.front(), 'f', 0) << "-"
            << QString::number(starts.back(), 'f', 0) << ")" << Qt::endl;
        out << "resident_after_start_mb " << QString::number(resident[resident.size() / 2], 'f', 1)
            << Qt::endl;
    }
    out << "bench done" << Qt::endl;
    return 0;
}
