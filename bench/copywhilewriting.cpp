/*
 * Measures how long book copies take and how long writes wait meanwhile. A timer writes from the
 * calling thread's event loop, which runs only while the function waits in its local loops, and
 * the copying flag decides which maximum a write counts towards. After each copy all backups in
 * the backup folder are deleted.
 */
#include "copywhilewriting.h"

#include <fcntl.h>
#include <unistd.h>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <algorithm>

#include "app/bookguard.h"
#include "core/context.h"
#include "core/program.h"
#include "db/backup.h"
#include "db/database.h"

namespace {

// A customer's running total, in a transaction of its own: the lock a print's recording takes.
double TimedWrite(const Books& books) {
    // Started before the connection is opened, so opening, waiting for the lock and committing all
    // count.
    QElapsedTimer timer;
    timer.start();
    Db db(books);
    Transaction transaction(db);
    db.change(QStringLiteral("UPDATE 客戶 SET 交易統計=交易統計+1 WHERE 流水號=?"), {1});
    transaction.commit();
    return timer.nsecsElapsed() / 1e6;
}

void DropFromCache(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0) return;
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
}

}  // namespace

CopyWhileWritingFigures MeasureCopyWhileWriting(Context& context, int copies, int writeEveryMs,
                                                bool cold) {
    CopyWhileWritingFigures figures;
    BackgroundBackups backups(context);
    bool copying = false;
    QElapsedTimer clock;
    clock.start();
    QTimer writes;
    writes.setTimerType(Qt::PreciseTimer);
    QObject::connect(&writes, &QTimer::timeout, [&] {
        try {
            const double ms = TimedWrite(context.books());
            double& longest =
                copying ? figures.longestWriteDuringCopyMs : figures.longestWriteOtherwiseMs;
            longest = std::max(longest, ms);
            if (copying) ++figures.writesDuringCopy;
        } catch (const DbError& error) {
            // Caught here because an exception must not pass through Qt's event loop. The text
            // ends the copies at the next check of the loop.
            figures.error = error.message();
        }
    });
    writes.start(writeEveryMs);
    for (int k = 0; k < copies && figures.error.isEmpty(); ++k) {
        // The next copy starts k/copies of a write period after a write.
        const qint64 period = writeEveryMs;
        // With a period of 1000, ten copies, k = 3 and 4200 ms elapsed, this is 5 * 1000 + 300 =
        // 5300, a wait of 1100 ms.
        const qint64 wanted = (clock.elapsed() / period + 1) * period + k * period / copies;
        QEventLoop lineUp;
        QTimer::singleShot(int(wanted - clock.elapsed()), &lineUp, &QEventLoop::quit);
        lineUp.exec();
        if (cold) DropFromCache(context.books().location);
        QEventLoop copy;
        // Connected before startNow, so that the signal cannot be missed and leave the loop
        // waiting.
        QObject::connect(&backups, &BackgroundBackups::finished, &copy, &QEventLoop::quit);
        QElapsedTimer took;
        took.start();
        copying = true;
        backups.startNow();
        copy.exec();
        copying = false;
        figures.copyMs.push_back(took.nsecsElapsed() / 1e6);
        const QString logged = context.log().lastLine();
        // The log's last line tells the outcome: without the backup text it is taken as the error.
        if (!logged.contains(QStringLiteral("帳冊備份 "))) figures.error = logged;
        for (const BackupCopy& made : ListBackups(DatabaseBackupFolder())) {
            QFile::remove(made.path);
        }
    }
    writes.stop();
    return figures;
}
