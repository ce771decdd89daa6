// Times each user action on a large database: ten years of a busy shop, on the SQLite file and
// again on server books filled from it.
#include <unistd.h>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "bench.h"
#include "benchscreen.h"
#include "common/gui/messagebox.h"
#include "common/roc.h"
#include "copywhilewriting.h"
#include "core/context.h"
#include "core/program.h"
#include "core/settings.h"
#include "db/copybooks.h"
#include "db/database.h"
#include "largedb.h"
#include "raw.h"
#include "startup.h"
#include "tills.h"

namespace {
std::vector<BenchAction>& Actions() {
    static std::vector<BenchAction> actions;
    return actions;
}

double Median(std::vector<double> times) {
    if (times.empty()) return 0;
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// The server the actions run on a second time: "--server CONNINFO" names an empty database;
// without it a private server is started for the run with the tests' script (Unix socket only)
// and stopped at the end. "--sqlite-only" runs without a server.
class BenchServer {
  public:
    explicit BenchServer(const QStringList& arguments) {
        if (arguments.contains(QStringLiteral("--sqlite-only"))) return;
        if (const qsizetype given = arguments.indexOf(QStringLiteral("--server")); given > 0) {
            conninfo = arguments.value(given + 1);
            return;
        }
        QProcess script;
        script.start(Script(), {QStringLiteral("start"), folder_.path()});
        script.waitForFinished(120000);
        if (script.exitStatus() != QProcess::NormalExit || script.exitCode() != 0) {
            error = QString::fromLocal8Bit(script.readAllStandardError()).trimmed();
            return;
        }
        started_ = true;
        conninfo = QString::fromLocal8Bit(script.readAllStandardOutput()).trimmed();
    }
    ~BenchServer() {
        CloseRawServerConnection();
        if (!started_) return;
        CloseIdleConnection();
        QProcess::execute(Script(), {QStringLiteral("stop"), folder_.path()});
    }
    BenchServer(const BenchServer&) = delete;
    BenchServer& operator=(const BenchServer&) = delete;

    QString conninfo;
    QString error;

  private:
    static QString Script() {
        return QStringLiteral(TALVORN_SOURCE_DIR "/scripts/pg-test-server.sh");
    }
    QTemporaryDir folder_;
    bool started_ = false;
};

// --copy-books there and back: the working copy to the server, the server into a new file. The
// new file must hold the rows and sums of the first. False on any difference.
bool CopyRoundTrip(const Books& file, const Books& server, const QString& back, QTextStream& out) {
    QElapsedTimer timer;
    timer.start();
    const BooksCopy there = CopyBooks(file, server);
    out << "copy_books_to_server_ms " << timer.elapsed() << Qt::endl;
    timer.restart();
    const BooksCopy home = CopyBooks(server, FileBooks(back));
    out << "copy_books_back_to_file_ms " << timer.elapsed() << Qt::endl;
    const BooksCopy roundTrip{there.source, home.target};
    qint64 rows = 0;
    for (const TableTally& table : there.source) rows += table.rows;
    const bool same = there.same() && home.same() && roundTrip.same();
    out << "copy_books_round_trip " << (same ? "same" : "DIFFERENT") << " (" << rows << " rows in "
        << there.source.size() << " tables, rows and sums compared)" << Qt::endl;
    if (!same) {
        for (const QString& line : roundTrip.report()) out << "  " << line << Qt::endl;
    }
    return same;
}

// The copy leaves the server with its pages still to write and the disk with the files' pages:
// written now, rather than by the server's checkpointer and the kernel in the middle of the
// timed runs. A server that does not let this user checkpoint writes them later instead.
void SettleAfterCopy(const QString& conninfo) {
    try {
        Db db(ServerBooksAt(conninfo));
        db.exec(QStringLiteral("CHECKPOINT"));
    } catch (const DbError&) {
    }
    ::sync();
}

struct Figures {
    double ms = 0;
    double rawMs = 0;  // 0 without a bare connection
};

double Timed(const std::function<void()>& run) {
    QElapsedTimer timer;
    timer.start();
    run();
    return timer.nsecsElapsed() / 1e6;
}

// The action's runs on the books of the context. The program and the bare connection take turns, so
// that both meet the same machine, and each goes first in every other run: the one right after the
// preparation's writes meets the disk still busy with them.
Figures Time(const BenchAction& action, Context& context, int runs) {
    std::vector<double> times, rawTimes;
    const auto timed = [&context](const std::function<void(Context&)>& run) {
        return Timed([&] { run(context); });
    };
    for (int i = 0; i < (runs > 0 ? runs : action.runs); ++i) {
        if (action.prepare) action.prepare(context);
        if (action.raw && i % 2 == 1) rawTimes.push_back(timed(action.raw));
        times.push_back(timed(action.run));
        if (action.raw && i % 2 == 0) rawTimes.push_back(timed(action.raw));
    }
    return {Median(times), Median(rawTimes)};
}

QString Ms(double ms) {
    return QString::number(ms, 'f', 2);
}

const QString kCopyWhileWriting = QStringLiteral("copy_while_writing");
// The most an action may take on server books as a multiple of the same statements through bare
// libpq on the same books.
constexpr double kServerRawLimit = 1.3;

// The copy of the books while a write comes every second, from the cache and from the disk: how
// long the copy takes, and the longest a write waited while one ran, beside the longest it waited
// otherwise. Writes every 25 ms then meet the copy's one long step too: the most a write can wait.
void ReportCopyWhileWriting(Context& context, QTextStream& out) {
    constexpr int kCopies = 10;
    struct Run {
        const char* name;
        int writeEveryMs;
        bool cold;
    };
    for (const Run& run :
         {Run{"_warm", 1000, false}, Run{"_cold", 1000, true},
          Run{"_warm_writes_every_25ms", 25, false}, Run{"_cold_writes_every_25ms", 25, true}}) {
        const CopyWhileWritingFigures f =
            MeasureCopyWhileWriting(context, kCopies, run.writeEveryMs, run.cold);
        out << kCopyWhileWriting << run.name;
        if (!f.error.isEmpty()) {
            out << " failed: " << f.error << Qt::endl;
            continue;
        }
        std::vector<double> copies = f.copyMs;
        std::sort(copies.begin(), copies.end());
        out << " copy_ms " << Ms(Median(copies)) << " (" << Ms(copies.front()) << "-"
            << Ms(copies.back()) << ", " << copies.size() << " copies)"
            << " longest_write_during_copy_ms " << Ms(f.longestWriteDuringCopyMs) << " ("
            << f.writesDuringCopy << " writes) longest_write_otherwise_ms "
            << Ms(f.longestWriteOtherwiseMs) << Qt::endl;
    }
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
    // "--tills" runs the throughput of several till processes on the server alone.
    if (app.arguments().value(1) == u"--till-child") return RunTillChild(app.arguments());
    if (app.arguments().contains(QStringLiteral("--tills"))) {
        BenchServer server(app.arguments());
        QTextStream out(stdout);
        if (server.conninfo.isEmpty()) {
            out << "no server: " << server.error << Qt::endl;
            return 1;
        }
        try {
            return RunTillThroughput(server.conninfo, out);
        } catch (const DbError& error) {
            out << "tills failed: " << error.message() << Qt::endl;
            return 1;
        }
    }

    const QString cache = QDir::currentPath() + QStringLiteral("/bench-cache");
    const QString cached = BuildLargeDatabaseOnce(cache);

    QTemporaryDir work;
    InitProgram(work.path(), QStringLiteral("Talvorn"), RocDate(QDate::currentDate()));
    QDir(work.path()).mkdir(QStringLiteral("log"));
    QDir(work.path()).mkdir(QStringLiteral("backup"));
    QDir(work.path()).mkdir(QStringLiteral("HTM"));
    // The working copy's: the actions' books, but for their second runs on the server.
    Context context;
    QFile::copy(cached, context.books().location);
    // As at start-up: a cache built before a column was added gets it now.
    EnsureDatabase(context.books());

    std::sort(Actions().begin(), Actions().end(),
              [](const BenchAction& a, const BenchAction& b) { return a.order < b.order; });
    QTextStream out(stdout);
    // "--startup" measures the program's start alone, "--only NAME" one action alone (for
    // callgrind or perf, "--runs N" as many times); TALVORN_PROGRAM names another build.
    const QStringList arguments = app.arguments();
    const bool startupOnly = arguments.contains(QStringLiteral("--startup"));
    const qsizetype only = arguments.indexOf(QStringLiteral("--only"));
    if (only > 0) {
        const QString name = arguments.value(only + 1);
        std::erase_if(Actions(), [&](const BenchAction& a) { return a.name != name; });
    }
    const qsizetype runsGiven = arguments.indexOf(QStringLiteral("--runs"));
    const int runs = runsGiven > 0 ? arguments.value(runsGiven + 1).toInt() : 0;
    int status = 0;
    BenchServer server(startupOnly ? QStringList{QStringLiteral("--sqlite-only")} : arguments);
    if (!server.error.isEmpty()) out << "no server: " << server.error << Qt::endl;
    if (!server.conninfo.isEmpty()) {
        // Filled before any action changes the working copy, so both books start alike.
        try {
            if (!CopyRoundTrip(context.books(), ServerBooksAt(server.conninfo),
                               work.path() + QStringLiteral("/back.db"), out)) {
                status = 1;
            }
        } catch (const DbError& error) {
            out << "copy_books failed: " << error.message() << Qt::endl;
            return 1;
        }
        SettleAfterCopy(server.conninfo);
    }
    const bool onServer = !server.conninfo.isEmpty();
    out << "action sqlite_ms raw_sqlite_ms program/raw"
        << (onServer ? " server_ms server/sqlite raw_libpq_ms server/raw_libpq" : "") << Qt::endl;
    QStringList misses, rawMisses;
    for (const BenchAction& action : startupOnly ? std::vector<BenchAction>{} : Actions()) {
        // A failing action is reported and the rest go on, so that the server is stopped.
        try {
            const Figures file = Time(action, context, runs);
            out << action.name << ' ' << Ms(file.ms) << ' '
                << (file.rawMs > 0 ? Ms(file.rawMs) + u' ' + Ms(file.ms / file.rawMs)
                                   : QStringLiteral("- -"));
            if (onServer && action.serverLimit > 0) {
                // The server as --database names it, in the newest context, which code not yet
                // handed one reads.
                Context serverContext(server.conninfo);
                const auto closeScreen = qScopeGuard([&] { CloseBenchScreen(serverContext); });
                const Figures books = Time(action, serverContext, runs);
                const double ratio = file.ms > 0 ? books.ms / file.ms : 0;
                out << ' ' << Ms(books.ms) << ' ' << Ms(ratio);
                if (books.rawMs > 0) {
                    const double rawRatio = books.ms / books.rawMs;
                    out << ' ' << Ms(books.rawMs) << ' ' << Ms(rawRatio);
                    if (rawRatio > kServerRawLimit) {
                        out << " over " << kServerRawLimit << "x_raw";
                        rawMisses << action.name;
                    }
                } else {
                    out << " - -";
                }
                if (ratio > action.serverLimit) {
                    out << " over " << action.serverLimit << 'x';
                    misses << action.name;
                }
            }
        } catch (const DbError& error) {
            out << " failed: " << error.message();
            misses << action.name;
            status = 1;
        }
        out << Qt::endl;
    }
    if (onServer && !startupOnly) {
        out << "server_within_limits "
            << (misses.isEmpty() ? QStringLiteral("all") : misses.join(u',')) << Qt::endl;
        out << "server_over_raw_libpq_limit "
            << (rawMisses.isEmpty() ? QStringLiteral("none") : rawMisses.join(u',')) << Qt::endl;
    }
    if (!startupOnly && (only < 0 || arguments.value(only + 1) == kCopyWhileWriting)) {
        ReportCopyWhileWriting(context, out);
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
    return status;
}
