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
    for (const BenchAction& action : Actions()) {
        std::vector<double> times;
        for (int i = 0; i < action.runs; ++i) {
            if (action.prepare) action.prepare();
            QElapsedTimer timer;
            timer.start();
            action.run();
            times.push_back(timer.nsecsElapsed() / 1e6);
        }
        std::sort(times.begin(), times.end());
        out << action.name << ' ' << QString::number(times[times.size() / 2], 'f', 2) << Qt::endl;
    }
    out << "bench done" << Qt::endl;
    return 0;
}
