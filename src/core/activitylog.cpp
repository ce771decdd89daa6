#include "core/activitylog.h"

#include <QDir>
#include <QFile>
#include <QTime>

#include "common/cp950.h"
#include "core/program.h"

namespace {
std::function<void(const QString&)>& screenSink() {
    static std::function<void(const QString&)> sink;
    return sink;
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
}

void LogAction(const QString& message, bool alsoOnScreen) {
    const QString line = TodayRoc() + u' ' +
                         QTime::currentTime().toString(QStringLiteral("HH:mm")) + u' ' +
                         CurrentInvoiceLabel() + u' ' + message;
    LastLogLine() = line;
    // A missing log folder is created; a line that cannot be written is dropped, never fatal.
    QDir().mkpath(LogFolder());
    QFile file(LogFilePath());
    if (file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        file.write(Cp950Encode(line) + "\r\n");
        file.close();
    }
    if (alsoOnScreen && screenSink()) screenSink()(line);
}

QString TrimmedLogBoxText(const QString& text) {
    return text.size() > 8192 ? text.right(4096) : text;
}
