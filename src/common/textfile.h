#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>
#include <QStringList>

// The lines of a text whatever its line ends: CR LF, LF and a lone CR each end a line. A line end
// at the very end gives no empty last line.
QStringList SplitLines(const QString& text);

// What every writer says when the disk has no room left.
QString DiskFullText();

// Whether a system error number (errno) means that there is no room: a full disk, a quota used
// up, the size a file may reach.
bool IsNoRoomError(int errorNumber);

// Writes all the bytes to the open file and flushes them. False with the reason: a write that
// stopped part way or was refused for want of room gives DiskFullText, any other fault the
// system's own reason.
bool WriteAll(QFileDevice& file, const QByteArray& bytes, QString* error);

// Replaces the file whole with the bytes: written beside it, flushed and synced, then renamed over
// it. On any failure (a full disk included) the old file stays as it was and false is returned
// with the reason.
bool ReplaceFile(const QString& path, const QByteArray& bytes, QString* error);

// Renames a file over another in one step (QFile::rename does not replace). A file another program
// has open for reading stays readable to it as it was. False with the reason.
bool RenameOver(const QString& from, const QString& to, QString* error);

// A folder path with exactly one trailing separator ("C:\\" stays "C:\\", "D:\\Data" gets one).
QString WithTrailingSeparator(const QString& folder);
