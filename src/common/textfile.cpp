#include "common/textfile.h"

#include <QRegularExpression>
#include <QSaveFile>
#include <cerrno>

QStringList SplitLines(const QString& text) {
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = text.split(lineEnd);
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

QString DiskFullText() {
    return QStringLiteral("磁碟空間已滿, 請清出磁碟空間後再試一次。");
}

bool IsNoRoomError(int errorNumber) {
#ifdef EDQUOT
    if (errorNumber == EDQUOT) return true;
#endif
    return errorNumber == ENOSPC || errorNumber == EFBIG;
}

bool WriteAll(QFileDevice& file, const QByteArray& bytes, QString* error) {
    errno = 0;
    const qint64 written = file.write(bytes);
    if (written == bytes.size() && file.flush()) return true;
    const int code = errno;
    // A write cut short sets no error of its own: the system says only "Unknown error".
    const bool noRoom = (written >= 0 && written < bytes.size()) || IsNoRoomError(code) ||
                        file.error() == QFileDevice::ResourceError;
    if (error) *error = noRoom ? DiskFullText() : file.errorString();
    return false;
}

bool ReplaceFile(const QString& path, const QByteArray& bytes, QString* error) {
    QSaveFile file(path);
    QString reason;
    // The flush is checked here: a write error that only shows at the flush inside commit()
    // would still let the empty new file replace the good one.
    if (!file.open(QIODevice::WriteOnly)) {
        reason = file.errorString();
    } else if (WriteAll(file, bytes, &reason)) {
        if (file.commit()) return true;
        reason = file.errorString();
    }
    if (error) *error = reason;
    file.cancelWriting();
    return false;
}
