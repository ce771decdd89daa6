#include "core/activitylog.h"

#include <QDir>
#include <QFile>
#include <QTime>
#include <utility>

#include "common/cp950.h"
#include "common/textfile.h"
#include "core/program.h"

namespace {

// Appends the line to the day's file; a missing log folder is created. The reason on failure.
QString WriteLogLine(const QString& line) {
    if (!QDir().mkpath(LogFolder())) return QStringLiteral("無法建立資料夾");
    QFile file(LogFilePath());
    // Unbuffered, so that a line cut short by a full disk can be taken off again at once: half a
    // line would run into the next one written.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return file.errorString();
    const QByteArray bytes = Cp950Encode(line) + "\r\n";
    const qint64 before = file.size();
    QString error;
    if (!WriteAll(file, bytes, &error)) file.resize(before);
    return error;
}
}  // namespace

QString LogFolder() {
    return AppFolder() + QStringLiteral("log");
}

QString LogFilePath() {
    return LogFolder() + u'/' + TodayRoc() + QStringLiteral(".log");
}

ActivityLog::ActivityLog(QObject* parent) : QObject(parent) {}

void ActivityLog::setTill(const QString& tillInLog) {
    till_ = tillInLog;
}

void ActivityLog::setInvoiceLabel(const QString& label) {
    invoiceLabel_ = label;
}

QString ActivityLog::lineOf(const QString& message) const {
    // Tills sharing books say which of them acted; a lone till's lines stay as they were.
    return TodayRoc() + u' ' + QTime::currentTime().toString(QStringLiteral("HH:mm")) + u' ' +
           (till_.isEmpty() ? QString() : till_ + u' ') + invoiceLabel_ + u' ' + message;
}

void ActivityLog::write(const QString& message, bool alsoOnScreen) {
    const QString line = lineOf(message);
    lastLine_ = line;
    // A line that cannot be written is dropped, never fatal; the operator hears of it once.
    const QString failure = WriteLogLine(line);
    if (alsoOnScreen && watched_) Q_EMIT shown(line);
    if (!failure.isEmpty() && !faultTold_ && watched_) {
        faultTold_ = true;
        Q_EMIT shown(lineOf(QStringLiteral("日誌無法寫入, 活動紀錄只顯示在畫面上: ") +
                            QDir::toNativeSeparators(LogFolder()) + QStringLiteral(" (") + failure +
                            u')'));
    }
}

void ActivityLog::writeStartRepair(const QString& message) {
    write(message, watched_);
    if (!watched_) unshownRepairs_ << lastLine_;
}

void ActivityLog::setWatched(bool watched) {
    watched_ = watched;
    faultTold_ = false;
    if (!watched_) return;
    for (const QString& line : std::exchange(unshownRepairs_, {})) Q_EMIT shown(line);
}

QString TrimmedLogBoxText(const QString& text) {
    return text.size() > 8192 ? text.right(4096) : text;
}
