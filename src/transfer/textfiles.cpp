/*
 * Reads import files as lines of text, each flagged as readable or not, and lists the text files
 * of a folder. The byte-order mark decides the path: UTF-16 is decoded whole and then split, while
 * other bytes are split first and decoded line by line, so that a damaged character spoils only
 * its own line. A bad line is kept with its flag off, and the caller decides what to do with it.
 */
#include "transfer/textfiles.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>

#include "common/cp950.h"
#include "common/textfile.h"

namespace {

// The old end-of-file mark that many programs still write after the last line.
constexpr char kEndOfFileMark = '\x1a';

// CR and LF never occur inside a code page 950 or UTF-8 character, so the bytes split safely.
QList<QByteArray> SplitByteLines(const QByteArray& bytes, qsizetype maxLines) {
    // A negative maxLines sets no limit. CR LF is taken as one end, while a second end in a row
    // makes an empty line: a, CR LF, LF, b gives a, an empty line and b.
    QList<QByteArray> lines;
    qsizetype start = 0;
    const qsizetype size = bytes.size();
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

// Text that an invoice or record may hold: no control character but the tab, and nothing that
// code page 950 cannot print.
bool IsPlainText(const QString& text) {
    for (const QChar c : text) {
        if (c == QChar::ReplacementCharacter || (c.unicode() < 0x20 && c != u'\t')) return false;
    }
    return Cp950Unencodable(text).isEmpty();
}

TextLine Decoded(QStringDecoder::Encoding encoding, const QByteArray& line) {
    // A new decoder for each line, so an error in one line does not mark the next.
    QStringDecoder decoder(encoding);
    TextLine text{decoder.decode(line), false};
    text.readable = !decoder.hasError() && IsPlainText(text.text);
    return text;
}

TextLine DecodedCp950(const QByteArray& line) {
    const std::optional<QString> strict = Cp950DecodeStrict(line);
    // The lenient text is kept so that a preview can still show the line.
    if (!strict) return {Cp950Decode(line), false};
    return {*strict, IsPlainText(*strict)};
}

}  // namespace

QList<TextLine> ReadTextLines(QByteArray bytes, qsizetype maxLines) {
    QList<TextLine> lines;
    const auto take = [&](const QStringList& texts) {
        for (const QString& text : texts) {
            if (maxLines >= 0 && lines.size() >= maxLines) break;
            lines << TextLine{text, IsPlainText(text)};
        }
    };
    if (bytes.startsWith("\xff\xfe") || bytes.startsWith("\xfe\xff")) {
        QStringDecoder decoder(bytes.startsWith("\xff\xfe") ? QStringDecoder::Utf16LE
                                                            : QStringDecoder::Utf16BE);
        // UTF-16 cannot go through SplitByteLines: 上 is U+4E0A, and one of its two bytes equals
        // LF.
        QString text = decoder.decode(bytes.mid(2));
        if (text.endsWith(QChar::fromLatin1(kEndOfFileMark))) text.chop(1);
        take(SplitLines(text));
        return lines;
    }
    // Stays false without a mark, which means code page 950. With one, the bytes must survive
    // decoding and encoding unchanged; invalid UTF-8 turns into replacement characters and comes
    // back different.
    bool utf8 = false;
    if (bytes.startsWith("\xef\xbb\xbf")) {
        bytes.remove(0, 3);
        // The mark says UTF-8, yet some programs put it before code page 950 text.
        utf8 = QString::fromUtf8(bytes).toUtf8() == bytes;
    }
    // Left in place, the mark would count as a control character and make its line unreadable.
    if (bytes.endsWith(kEndOfFileMark)) bytes.chop(1);
    for (const QByteArray& line : SplitByteLines(bytes, maxLines)) {
        lines << (utf8 ? Decoded(QStringDecoder::Utf8, line) : DecodedCp950(line));
    }
    return lines;
}

QStringList ListTextFiles(const QString& folder) {
    // QDir takes an empty path as the current directory, whose files must not be listed here.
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
    // read() gives an empty array both for an empty file and for a failure; only error() tells
    // them apart.
    if (bytes.isEmpty() && file.error() != QFileDevice::NoError) return std::nullopt;
    return bytes;
}

QStringList PreviewLines(const QByteArray& bytes, int maxLines) {
    QStringList lines;
    for (const TextLine& line : ReadTextLines(bytes, maxLines)) lines << line.text;
    return lines;
}
