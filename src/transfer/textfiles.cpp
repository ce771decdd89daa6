#include "transfer/textfiles.h"

#include <QDir>
#include <QFile>

#include "common/cp950.h"

QList<QByteArray> SplitLines(const QByteArray& bytes, qsizetype maxLines) {
    QList<QByteArray> lines;
    qsizetype start = 0;
    const qsizetype size = bytes.size();
    // CR and LF never occur inside a code page 950 character, so the bytes split safely.
    while (start < size && (maxLines < 0 || lines.size() < maxLines)) {
        qsizetype end = start;
        while (end < size && bytes.at(end) != '\r' && bytes.at(end) != '\n') ++end;
        lines << bytes.mid(start, end - start);
        if (end < size && bytes.at(end) == '\r' && end + 1 < size && bytes.at(end + 1) == '\n') {
            ++end;
        }
        start = end + 1;
    }
    return lines;
}

std::optional<QString> DecodeLine(const QByteArray& line) {
    for (const char byte : line) {
        if (static_cast<unsigned char>(byte) < 0x20 && byte != '\t') return std::nullopt;
    }
    return Cp950DecodeStrict(line);
}

QStringList ListTextFiles(const QString& folder) {
    if (folder.isEmpty()) return {};
    QStringList names;
    const QDir dir(folder);
    for (const QFileInfo& file :
         dir.entryInfoList(QDir::Files | QDir::Hidden, QDir::Name | QDir::IgnoreCase)) {
        if (file.suffix().toUpper() == QLatin1String("TXT")) names << file.fileName();
    }
    return names;
}

std::optional<QByteArray> ReadFileStart(const QString& path, qint64 maxBytes) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    QByteArray bytes = file.read(maxBytes);
    if (bytes.isEmpty() && file.error() != QFileDevice::NoError) return std::nullopt;
    return bytes;
}

QStringList PreviewLines(const QByteArray& bytes, int maxLines) {
    QStringList lines;
    for (const QByteArray& line : SplitLines(bytes, maxLines)) lines << Cp950Decode(line);
    return lines;
}
