#include "core/activitylog.h"

#include <QDir>
#include <QFile>
#include <QTime>
#include <utility>

#include "common/cp950.h"
#include "common/textfile.h"
#include "core/program.h"
#include "core/settings.h"

namespace {
std::function<void(const QString&)>& screenSink() {
    static std::function<void(const QString&)> sink;
    return sink;
}

// A log that cannot be written is told on screen once per screen, not at every line.
bool& logFaultTold() {
    static bool told = false;
    return told;
}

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

void SetLogScreenSink(std::function<void(const QString&)> sink) {
    screenSink() = std::move(sink);
    logFaultTold() = false;
    if (!screenSink()) return;
    for (const QString& line : std::exchange(UnshownStartRepairs(), {})) screenSink()(line);
}

namespace {
QString LogLine(const QString& message) {
    // Tills sharing books say which of them acted; a lone till's lines stay as they were.
    const QString till = TillNameInLog();
    return TodayRoc() + u' ' + QTime::currentTime().toString(QStringLiteral("HH:mm")) + u' ' +
           (till.isEmpty() ? QString() : till + u' ') + CurrentInvoiceLabel() + u' ' + message;
}
}  // namespace

void LogAction(const QString& message, bool alsoOnScreen) {
    const QString line = LogLine(message);
    LastLogLine() = line;
    // A line that cannot be written is dropped, never fatal; the operator hears of it once.
    const QString failure = WriteLogLine(line);
    if (alsoOnScreen && screenSink()) screenSink()(line);
    if (!failure.isEmpty() && !logFaultTold() && screenSink()) {
        logFaultTold() = true;
        screenSink()(LogLine(QStringLiteral("日誌無法寫入, 活動紀錄只顯示在畫面上: ") +
                             QDir::toNativeSeparators(LogFolder()) + QStringLiteral(" (") +
                             failure + u')'));
    }
}

void LogStartRepair(const QString& message) {
    if (screenSink()) return LogAction(message, true);
    LogAction(message);
    UnshownStartRepairs() << LastLogLine();
}

QString TrimmedLogBoxText(const QString& text) {
    return text.size() > 8192 ? text.right(4096) : text;
}
