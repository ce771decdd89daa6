#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The lines of a text file: each ends at CR LF, LF or CR; a last line without an end counts,
// an end at the very end adds no empty line. At most maxLines when it is not negative.
QList<QByteArray> SplitLines(const QByteArray& bytes, qsizetype maxLines = -1);

// A line of a file as text, or nothing when it is not valid code page 950 or holds control
// characters other than the tab.
std::optional<QString> DecodeLine(const QByteArray& line);

// The names of the files in the folder whose extension, upper-cased, is "TXT", by name; an
// empty list when the folder is missing or cannot be read.
QStringList ListTextFiles(const QString& folder);

// The start of a file, at most maxBytes; nothing when it cannot be opened or read.
std::optional<QByteArray> ReadFileStart(const QString& path, qint64 maxBytes);

// The first lines of a file as text for a preview; bytes that are not code page 950 show as
// replacement characters.
QStringList PreviewLines(const QByteArray& bytes, int maxLines);
