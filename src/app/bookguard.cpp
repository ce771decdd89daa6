/*
 * Guards the database file at start and copies it while the program runs. The start check first
 * settles interrupted copies, then tells apart a missing, a damaged and a sound file; a missing or
 * damaged one leads to a restore, a blank start or the end of the run. Background copies each run
 * on a thread of their own with a Job that the worker fills and report reads once the worker has
 * ended. Books on a server get no background copy.
 */
#include "app/bookguard.h"

#include <QDir>
#include <QFileInfo>
#include <QThread>

#include "common/gui/messagebox.h"
#include "common/roc.h"
#include "core/context.h"
#include "db/backup.h"
#include "db/database.h"

namespace {

const QString kTitle = QStringLiteral("帳冊資料庫");

QString Native(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// Restores a copy in place of the database; false (after telling the operator) on failure.
bool RestoreCopy(Context& context, QWidget* owner, const BackupCopy& copy, const QString& keepAs) {
    try {
        // keepAs is the name the replaced file is kept under; MissingAtStart passes an empty one,
        // as it has no file to keep.
        ReplaceDatabase(context.books().location, copy.path, keepAs);
    } catch (const DbError& error) {
        context.log().write(QStringLiteral("帳冊還原失敗: ") + error.message());
        MessageBox::inform(owner, QStringLiteral("無法還原帳冊, 程式將結束:\n") + error.message(),
                           kTitle);
        return false;
    }
    context.log().writeStartRepair(QStringLiteral("以 ") + BackupTimeText(copy.made) +
                                   QStringLiteral(" 的備份還原帳冊"));
    return true;
}

QString CheckAfter(const BackupCopy& copy) {
    return QStringLiteral("還原後請核對 ") + BackupTimeText(copy.made) +
           QStringLiteral(" 之後開立或登錄的發票、進項與留抵, 補登不在帳冊中的資料。");
}

bool DamagedAtStart(Context& context, QWidget* owner, const QString& fault, const QDateTime& now) {
    const QString database = context.books().location;
    // Logged before any question, so the fault is on record even when the operator cancels.
    context.log().writeStartRepair(QStringLiteral("帳冊資料庫損壞: ") + fault);
    // The date and time tell one damaged file from the next. Dashes stand in for colons, which
    // Windows file names cannot hold: at 14:05:09 the name ends in _14-05-09.
    const QString damaged = database + QStringLiteral(".damaged-") + RocDate(now.date()) + u'_' +
                            now.time().toString(QStringLiteral("HH-mm-ss"));
    const QString head = QStringLiteral("帳冊資料庫 ") + Native(database) +
                         QStringLiteral(" 已經損壞, 程式不會再寫入它。\n(") + fault +
                         QStringLiteral(")\n\n");
    const std::optional<BackupCopy> copy = NewestSoundBackup(DatabaseBackupFolder());
    if (!copy) {
        MessageBox::inform(owner,
                           head + QStringLiteral("備份資料夾 ") + Native(DatabaseBackupFolder()) +
                               QStringLiteral(" 內沒有完好的備份。程式將結束, 檔案保持原狀, "
                                              "請洽詢維護人員。"),
                           kTitle);
        return false;
    }
    const bool restore = MessageBox::ask(
        owner,
        head + QStringLiteral("最近一份完好的備份是 ") + BackupTimeText(copy->made) +
            QStringLiteral(" 的備份。\n按「確定」用這份備份還原帳冊, 損壞的檔案改名保留為 ") +
            Native(QFileInfo(damaged).fileName()) +
            QStringLiteral(";\n按「取消」結束程式, 不做任何變更。\n\n") + CheckAfter(*copy),
        kTitle);
    // Cancel is tested first, so files are touched only after a yes. RestoreCopy has already told
    // the operator of its own failure, so no second message follows.
    if (!restore || !RestoreCopy(context, owner, *copy, damaged)) return false;
    MessageBox::inform(owner,
                       QStringLiteral("已用 ") + BackupTimeText(copy->made) +
                           QStringLiteral(" 的備份還原帳冊, 損壞的檔案保留為 ") + Native(damaged) +
                           QStringLiteral("。\n") + CheckAfter(*copy),
                       kTitle);
    return true;
}

// Asks up to two questions. A sound copy is offered first; the blank start comes up only when
// there is none or the operator declines it. A restore that fails returns false at once and does
// not fall through to the blank start.
bool MissingAtStart(Context& context, QWidget* owner) {
    const QString lead = QStringLiteral("找不到帳冊資料庫 ") + Native(context.books().location) +
                         QStringLiteral("。\n");
    if (const std::optional<BackupCopy> copy = NewestSoundBackup(DatabaseBackupFolder())) {
        if (MessageBox::ask(owner,
                            lead + QStringLiteral("最近一份完好的備份是 ") +
                                BackupTimeText(copy->made) +
                                QStringLiteral(" 的備份。\n按「確定」用這份備份還原帳冊; "
                                               "按「取消」另作選擇。\n\n") +
                                CheckAfter(*copy),
                            kTitle)) {
            return RestoreCopy(context, owner, *copy, {});
        }
    }
    return MessageBox::ask(owner,
                           lead + QStringLiteral("備份資料夾內有帳冊的備份, 要建立空白的帳冊開始"
                                                 "使用嗎?\n按「確定」建立空白帳冊; "
                                                 "按「取消」結束程式。"),
                           kTitle, true);
}

}  // namespace

bool TidyBooksAtStart(Context& context, QWidget* owner) {
    try {
        for (const QString& line :
             TidyInterruptedCopies(context.books().location, DatabaseBackupFolder()))
            context.log().writeStartRepair(line);
    } catch (const DbError& error) {
        context.log().write(error.message());
        MessageBox::inform(owner, error.message() + QStringLiteral("\n程式將結束, 檔案保持原狀。"),
                           kTitle);
        return false;
    }
    return true;
}

bool CheckBooksAtStart(Context& context, QWidget* owner, const QDateTime& now) {
    // Comes first because tidying can change which files exist, and the tests below go by that.
    if (!TidyBooksAtStart(context, owner)) return false;
    const QString database = context.books().location;
    if (!QFileInfo::exists(database)) {
        // No file and no copies is a first start and goes on without a question. Once copies
        // exist, a missing file means books were lost, so the operator decides.
        return ListBackups(DatabaseBackupFolder()).isEmpty() || MissingAtStart(context, owner);
    }
    const QString fault = CheckDatabase(database);
    return fault.isEmpty() || DamagedAtStart(context, owner, fault, now);
}

bool RestoreDamagedBooks(Context& context, QWidget* owner, const QString& fault,
                         const QDateTime& now) {
    return DamagedAtStart(context, owner, fault, now);
}

// Belongs to jobs_ from start until report deletes it. The worker sets made or failure, never
// both.
struct BackgroundBackups::Job {
    QThread* thread = nullptr;
    QString made;
    QString failure;
};

BackgroundBackups::BackgroundBackups(Context& context, QObject* parent)
    : QObject(parent), context_(context) {
    connect(&context, &Context::boxesMade, this, &BackgroundBackups::startNow);
}

BackgroundBackups::~BackgroundBackups() {
    // The workers write into their Jobs, and a QThread must not be destroyed while it runs, so
    // destruction blocks until the last copy has ended.
    waitForAll();
}

void BackgroundBackups::startDaily() {
    const QString database = context_.books().location;
    const QString folder = DatabaseBackupFolder();
    // The paths are captured by value because the lambda runs on the worker after this method has
    // returned; the worker never reaches into the context.
    start([database, folder] {
        return MakeDailyBackup(database, folder, QDateTime::currentDateTime());
    });
}

void BackgroundBackups::startNow() {
    const QString database = context_.books().location;
    const QString folder = DatabaseBackupFolder();
    start(
        [database, folder] { return MakeBackup(database, folder, QDateTime::currentDateTime()); });
}

void BackgroundBackups::start(std::function<QString()> make) {
    // Server books are copied by the server's own tools (ServerBackupNote, said at start).
    if (context_.books().engine == Engine::Server) return;
    auto* job = new Job;
    job->thread = QThread::create([job, make = std::move(make)] {
        try {
            job->made = make();
        } catch (const DbError& error) {
            job->failure = error.message();
        }
    });
    // Listed and connected before the thread starts, so a copy that ends at once is still
    // reported.
    jobs_ << job;
    // With this as the receiver, report is queued to this object's thread although the worker's
    // side emits the signal. The log and jobs_ therefore need no lock.
    connect(job->thread, &QThread::finished, this, [this, job] { report(job); });
    job->thread->start(QThread::LowPriority);
}

void BackgroundBackups::report(Job* job) {
    // A job may be reported twice: by waitForAll, then by a call still queued from its thread. The
    // first takes it off the list; the second only compares the pointer and returns before
    // touching the deleted job.
    if (!jobs_.removeOne(job)) return;
    // Makes the worker's results readable here and the thread fit to delete. When called from
    // waitForAll, this is where the whole copy is waited for.
    job->thread->wait();
    if (!job->failure.isEmpty()) {
        context_.log().write(QStringLiteral("帳冊備份失敗: ") + job->failure, true);
    } else if (!job->made.isEmpty()) {
        // When made and failure are both empty, nothing was copied and no line is written.
        context_.log().write(QStringLiteral("帳冊備份 ") + QFileInfo(job->made).fileName());
    }
    delete job->thread;
    delete job;
    // With two copies under way, the first report leaves one in the list and stays silent; the
    // second emits the signal.
    if (jobs_.isEmpty()) Q_EMIT finished();
}

void BackgroundBackups::waitForAll() {
    while (!jobs_.isEmpty()) report(jobs_.first());
}
