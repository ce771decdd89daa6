#include "common/textfile.h"

#include <QRegularExpression>
#include <QSaveFile>

QStringList SplitLines(const QString& text) {
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = text.split(lineEnd);
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

bool ReplaceFile(const QString& path, const QByteArray& bytes, QString* error) {
    QSaveFile file(path);
    // The flush is checked here: a write error that only shows at the flush inside commit()
    // would still let the empty new file replace the good one.
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush() &&
        file.commit()) {
        return true;
    }
    if (error) *error = file.errorString();
    file.cancelWriting();
    return false;
}
