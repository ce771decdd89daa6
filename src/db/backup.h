#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// Copies of the database file, made with SQLite's online backup, so that a copy is consistent even
// while the program writes to the file; a copy ends while the writes go on, and a writer waits at
// most while it reads the file once. They live in backup/db/ of the app folder, each named after
// the ROC date and time it was made ("115-12-15_09-30-12.db").

struct BackupCopy {
    QString path;
    QDateTime made;
};

constexpr int kKeptBackups = 60;

// backup/db/ in the app folder.
QString DatabaseBackupFolder();

// The copies in a folder, newest first; files not named like a copy are left out.
QList<BackupCopy> ListBackups(const QString& folder);
// "115-12-15 09:30:12": when a copy was made, as the operator reads it.
QString BackupTimeText(const QDateTime& made);

// Writes a consistent copy of a database into target, which must not exist yet; a failure leaves
// no file behind. Throws DbError.
void CopyDatabase(const QString& database, const QString& target);

// A copy named for `made` in folder (created when missing); then only the newest `keep` copies
// stay. Returns the copy's path; throws DbError.
QString MakeBackup(const QString& database, const QString& folder, const QDateTime& made,
                   int keep = kKeptBackups);
// The copy of the day: made unless folder already holds one made on now's date. Returns the new
// copy's path, or empty when none was due; throws DbError.
QString MakeDailyBackup(const QString& database, const QString& folder, const QDateTime& now);

// Empty when the file is a sound database (PRAGMA quick_check), else the fault in the operator's
// words. Read-only never writes to the file: a journal left by a crash then counts as a fault.
QString CheckDatabase(const QString& path, bool readOnly = false);
// Empty when the file, opened read-only, passes the check and holds the five tables.
QString CheckRestorable(const QString& path);
// The newest copy in folder that CheckRestorable accepts.
std::optional<BackupCopy> NewestSoundBackup(const QString& folder);

// Puts a consistent copy of replacement in place of database. The current file, if there is one,
// is renamed to keepAs with its journal (an older file of that name is replaced). Throws DbError;
// the current file then stays where it was. Cut short by a crash, it is finished or undone by
// TidyInterruptedCopies.
void ReplaceDatabase(const QString& database, const QString& replacement, const QString& keepAs);

// At start, before anything opens the database and while no other run uses the folder: finishes
// a restore cut short after the current file was moved aside, undoes one cut short before, and
// removes copies cut short (".partial") beside the database and in the backup folder. Gives what
// was done, one log line each. Throws DbError when a restore can be neither finished nor undone.
QStringList TidyInterruptedCopies(const QString& database, const QString& backupFolder);
