/*
 * Reads in two halves: the books are queried on the calling thread, then a worker thread reads the
 * folders from copies of what was queried. Back on the watcher's own thread, finish() stores the
 * result, keeps settled states in the books, logs new problems and announces the reading. thread_
 * doubles as the running flag, so one reading runs at a time.
 */
#include "einvoice/uploadwatcher.h"

#include <QThread>
#include <memory>

#include "core/context.h"
#include "core/program.h"
#include "db/database.h"
#include "einvoice/attention.h"
#include "einvoice/blanknumbers.h"
#include "einvoice/clientfolders.h"
#include "einvoice/einvoicesettings.h"

UploadWatcher::UploadWatcher(Context& context, QObject* parent)
    : QObject(parent), context_(context) {
    connect(&context_, &Context::eInvoiceChanged, this, &UploadWatcher::refresh);
    timer_.setInterval(kIntervalMinutes * 60 * 1000);
    connect(&timer_, &QTimer::timeout, this, &UploadWatcher::refresh);
    timer_.start();
}

UploadWatcher::~UploadWatcher() {
    // The disconnect keeps the finished handler off a watcher being destroyed; the wait is needed
    // because deleting a running QThread aborts the program.
    if (thread_) {
        thread_->disconnect(this);
        thread_->wait();
        delete thread_;
    }
}

void UploadWatcher::refresh() {
    if (thread_) {
        // Three requests during one reading leave one flag, hence one further reading.
        again_ = true;
        return;
    }
    // A request that reads nothing still ends in `updated`, so that a window waiting for it says
    // why instead of waiting on.
    const EInvoiceSettingsRecord settings = context_.eInvoice();
    if (settings.UploadFolder.isEmpty() && settings.ResultFolder.isEmpty()) {
        latest_ = UploadReading{};
        latest_.problems << QStringLiteral("電子發票上傳--尚未設定上傳程式目錄或處理結果目錄");
        emit updated();
        return;
    }
    // Taken once, so both cutoffs and the folder reading share one day even across midnight.
    const QDateTime now = ProgramNow();
    QList<BookMessage> books;
    SettledStates kept;
    QStringList reminders;
    try {
        Db db(context_.books());
        books = BookMessages(db, now.date().addDays(-kFollowedDays));
        kept = KeptSettledStates(db, now.date().addDays(-kFollowedDays));
        for (const DueBlankReport& due : DueBlankReports(db, now.date())) {
            reminders << DueBlankReportText(due);
        }
    } catch (const DbError& error) {
        const QString problem = QStringLiteral("電子發票上傳--") + error.message();
        context_.log().write(problem);
        // The statuses read before stay on the screens.
        latest_.problems = QStringList{problem};
        emit updated();
        return;
    }
    // Held by both lambdas: the worker fills it before finished is emitted and the handler reads
    // it afterwards, so it needs no lock.
    auto result = std::make_shared<UploadReading>();
    thread_ = QThread::create([result, books, kept, settings, now, reminders] {
        *result = ReadUploadStatus(books, UploadHomeOf(settings), ClientVerifiedFolder(settings),
                                   now, kept);
        result->reminders = reminders;
    });
    connect(thread_, &QThread::finished, this, [this, result] {
        thread_->deleteLater();
        // Cleared before finish(), so reading() is already false when updated goes out.
        thread_ = nullptr;
        finish(*result);
        if (again_) {
            again_ = false;
            refresh();
        }
    });
    thread_->start(QThread::LowPriority);
}

void UploadWatcher::finish(const UploadReading& reading) {
    latest_ = reading;
    try {
        Db db(context_.books());
        KeepSettledStates(db, reading, TodayRoc());
    } catch (const DbError& error) {
        // Kept at the next reading; the files still tell the state meanwhile.
        const QString problem = QStringLiteral("電子發票上傳--") + error.message();
        // Logged once while the watcher lives; a lasting problem would otherwise add twelve lines
        // an hour.
        if (!reportedProblems_.contains(problem)) context_.log().write(problem);
        reportedProblems_.insert(problem);
    }
    for (const QString& problem : reading.problems) {
        if (!reportedProblems_.contains(problem)) context_.log().write(problem);
        reportedProblems_.insert(problem);
    }
    const QDate today = ProgramNow().date();
    // summarised_ starts null, so the first completed reading writes the summary, then the first
    // of each later day.
    if (summarised_ != today) {
        summarised_ = today;
        context_.log().write(UploadSummaryLine(reading), true);
    }
    emit updated();
    // Once a run, what needs dealing with is put before the operator rather than only listed.
    const QString attention = AttentionLine(reading);
    if (!attentionShown_ && !attention.isEmpty()) {
        // Set before the signal, so a slot that runs its own event loop cannot bring it up twice.
        attentionShown_ = true;
        emit needsAttention(
            attention +
            (reading.reminders.isEmpty()
                 ? QString()
                 : QStringLiteral("\n空白號碼請在電子發票設定按「產生空白發票上傳檔」")));
    }
}
