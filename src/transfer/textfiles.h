#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// One line of an import file as text; not readable when it is not valid in the file's code,
// holds a control character other than the tab, or holds what code page 950 cannot print.
struct TextLine {
    QString text;
    bool readable = false;
};

// The lines of an import file: code page 950, or UTF-8 or UTF-16 when it starts with their
// byte-order mark (which is no part of the first line); a trailing end-of-file mark 0x1A is no
// text either. Each line ends at CR LF, LF or CR; a last line without an end counts, an end at
// the very end adds no empty line. At most maxLines when it is not negative.
QList<TextLine> ReadTextLines(QByteArray bytes, qsizetype maxLines = -1);

// The names of the files in the folder whose extension, upper-cased, is "TXT", by name; an
// empty list when the folder is missing or cannot be read.
QStringList ListTextFiles(const QString& folder);

// The start of a file, at most maxBytes; nothing when it cannot be opened or read.
std::optional<QByteArray> ReadFileStart(const QString& path, qint64 maxBytes);

// The first lines of a file as text for a preview; bytes that are not code page 950 show as
// replacement characters.
QStringList PreviewLines(const QByteArray& bytes, int maxLines);
