#include "db/backup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>

#include <sqlite3.h>

#include "common/roc.h"
#include "common/textfile.h"
#include "core/program.h"
#include "db/database.h"
#include "db/schema.h"

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

const QString kJournal = QStringLiteral("-journal");
const QString kPartial = QStringLiteral(".partial");

// The restored copy waits beside the database under this name until it is put in place, and the
// name the current file is kept under is written down first, so a restore cut short can be
// finished at the next start.
QString StagedName(const QString& database) {
    return database + QStringLiteral(".restoring");
}
QString KeepNoteName(const QString& database) {
    return database + QStringLiteral(".restoring-keep");
}

struct NamedCopy {
    BackupCopy copy;
    int sequence = 0;  // a second copy in the same second gets "_2", and so on
};

std::optional<NamedCopy> ParseName(const QString& folder, const QString& name) {
    static const QRegularExpression pattern(
        QStringLiteral(R"(^(\d{2,3})-(\d\d)-(\d\d)_(\d\d)-(\d\d)-(\d\d)(?:_(\d+))?\.db$)"));
    const QRegularExpressionMatch m = pattern.match(name);
    if (!m.hasMatch()) return std::nullopt;
    const QDate date(m.captured(1).toInt() + 1911, m.captured(2).toInt(), m.captured(3).toInt());
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    if (!date.isValid() || !time.isValid()) return std::nullopt;
    return NamedCopy{{folder + name, QDateTime(date, time)}, m.captured(7).toInt()};
}

QString BaseName(const QDateTime& made) {
    return RocDate(made.date()) + u'_' + made.time().toString(QStringLiteral("HH-mm-ss"));
}

// A file's bytes on the disk before it is renamed into place, so a power cut cannot leave a
// renamed file with nothing in it.
bool SyncToDisk(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite)) return false;
#ifdef Q_OS_WIN
    return _commit(file.handle()) == 0;
#else
    return fsync(file.handle()) == 0;
#endif
}

QString Native(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// Renames a file with its journal; an existing file of the new name is replaced.
bool MoveWithJournal(const QString& from, const QString& to) {
    QFile::remove(to);
    QFile::remove(to + kJournal);
    if (!QFile::rename(from, to)) return false;
    if (QFileInfo::exists(from + kJournal)) QFile::rename(from + kJournal, to + kJournal);
    return true;
}

// SQLite takes a file name as the system's bytes on Linux, but as UTF-8 on Windows, whose system
// bytes (the ANSI code page) cannot hold every name.
QByteArray SqliteFileName(const QString& path) {
#ifdef Q_OS_WIN
    return path.toUtf8();
#else
    return QFile::encodeName(path);
#endif
}

// SQLite's online backup. It goes a few pages at a time while nothing else writes, so a quiet
// shop's prints never wait for it. A write from another connection starts such a copy over, and
// a shop that writes every few seconds would keep it from ever ending: from the first step that
// got no nearer the end (a write was under way or started the copy over) the rest is copied in
// one step, which holds writes back only while it reads the file once. The copy is always of one
// moment. Empty when done, else the reason.
QString CopyInSteps(const QString& database, const QString& target) {
    constexpr int kPagesPerStep = 64;
    constexpr int kAllPages = -1;
    constexpr int kPauseMs = 5;
    constexpr int kLongestBusyMs = 60000;
    sqlite3* source = nullptr;
    sqlite3* copy = nullptr;
    const auto reason = [](sqlite3* db, int code) {
        if ((code & 0xff) == SQLITE_FULL || (db && IsNoRoomError(sqlite3_system_errno(db)))) {
            return DiskFullText();
        }
        return QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(code));
    };
    QString failure;
    int code = sqlite3_open_v2(SqliteFileName(database).constData(), &source, SQLITE_OPEN_READONLY,
                               nullptr);
    if (code == SQLITE_OK) {
        code = sqlite3_open_v2(SqliteFileName(target).constData(), &copy,
                               SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        // A copy cut short is thrown away whole: it needs no journal of its own, and it is synced
        // once it is whole (CopyDatabase), not inside the last step, which still holds writes.
        if (code == SQLITE_OK)
            code = sqlite3_exec(copy, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF", nullptr,
                                nullptr, nullptr);
        if (code != SQLITE_OK) failure = reason(copy, code);
    } else {
        failure = reason(source, code);
    }
    if (failure.isEmpty()) {
        sqlite3_backup* backup = sqlite3_backup_init(copy, "main", source, "main");
        if (!backup) {
            failure = reason(copy, sqlite3_errcode(copy));
        } else {
            int pages = kPagesPerStep;
            int remaining = -1;
            int busyMs = 0;
            do {
                code = sqlite3_backup_step(backup, pages);
                if (remaining >= 0 && sqlite3_backup_remaining(backup) >= remaining) {
                    pages = kAllPages;
                }
                remaining = sqlite3_backup_remaining(backup);
                busyMs = code == SQLITE_BUSY || code == SQLITE_LOCKED ? busyMs + kPauseMs : 0;
                if (code != SQLITE_DONE) sqlite3_sleep(kPauseMs);
            } while ((code == SQLITE_OK || code == SQLITE_BUSY || code == SQLITE_LOCKED) &&
                     busyMs < kLongestBusyMs);
            sqlite3_backup_finish(backup);
            if (code != SQLITE_DONE) failure = reason(copy, code);
        }
    }
    sqlite3_close(copy);
    sqlite3_close(source);
    return failure;
}

}  // namespace

QString DatabaseBackupFolder() {
    return AppFolder() + QStringLiteral("backup/db/");
}

QList<BackupCopy> ListBackups(const QString& folder) {
    const QString dir = folder.endsWith(u'/') ? folder : folder + u'/';
    QList<NamedCopy> found;
    for (const QString& name : QDir(dir).entryList({QStringLiteral("*.db")}, QDir::Files)) {
        if (const auto named = ParseName(dir, name)) found << *named;
    }
    std::sort(found.begin(), found.end(), [](const NamedCopy& a, const NamedCopy& b) {
        return a.copy.made != b.copy.made ? a.copy.made > b.copy.made : a.sequence > b.sequence;
    });
    QList<BackupCopy> copies;
    for (const NamedCopy& named : found) copies << named.copy;
    return copies;
}

QString BackupTimeText(const QDateTime& made) {
    return RocDate(made.date()) + u' ' + made.time().toString(QStringLiteral("HH:mm:ss"));
}

void CopyDatabase(const QString& database, const QString& target) {
    if (QFileInfo::exists(target)) {
        throw DbError(QStringLiteral("檔案已經存在, 不會覆蓋: ") + Native(target));
    }
    if (!QFileInfo::exists(database)) {
        throw DbError(QStringLiteral("找不到資料庫檔案: ") + Native(database));
    }
    // Written under another name first: a copy cut short is never taken for a whole one.
    const QString partial = target + kPartial;
    QFile::remove(partial);
    const CopyUnderWay underWay;
    if (const QString failure = CopyInSteps(database, partial); !failure.isEmpty()) {
        QFile::remove(partial);
        throw DbError(QStringLiteral("無法複製資料庫: ") + failure);
    }
    if (!SyncToDisk(partial) || !QFile::rename(partial, target)) {
        QFile::remove(partial);
        throw DbError(QStringLiteral("無法寫入備份檔案: ") + Native(target));
    }
}

QString MakeBackup(const QString& database, const QString& folder, const QDateTime& made,
                   int keep) {
    const QString dir = folder.endsWith(u'/') ? folder : folder + u'/';
    if (!QDir().mkpath(dir)) {
        throw DbError(QStringLiteral("無法建立備份資料夾: ") + Native(dir));
    }
    QString target = dir + BaseName(made) + QStringLiteral(".db");
    for (int n = 2; QFileInfo::exists(target); ++n) {
        target = dir + BaseName(made) + QStringLiteral("_%1.db").arg(n);
    }
    CopyDatabase(database, target);
    const QList<BackupCopy> copies = ListBackups(dir);
    for (qsizetype i = keep; i < copies.size(); ++i) QFile::remove(copies[i].path);
    return target;
}

QString MakeDailyBackup(const QString& database, const QString& folder, const QDateTime& now) {
    const QList<BackupCopy> copies = ListBackups(folder);
    const bool made = std::any_of(copies.begin(), copies.end(),
                                  [&](const BackupCopy& c) { return c.made.date() == now.date(); });
    return made ? QString() : MakeBackup(database, folder, now);
}

QString CheckDatabase(const QString& path, bool readOnly) {
    // The check reads the file itself, not the pages a connection kept open still holds.
    CloseIdleConnection();
    try {
        Db db(path, readOnly ? Db::Access::ReadOnly : Db::Access::ReadWrite);
        QSqlQuery check = db.exec(QStringLiteral("PRAGMA quick_check"));
        QStringList faults;
        while (check.next()) {
            for (const QString& line : check.value(0).toString().split(u'\n')) {
                if (!line.startsWith(QLatin1String("***"))) faults << line.trimmed();
            }
        }
        if (faults == QStringList{QStringLiteral("ok")}) return {};
        // One line for the log and the message; the count tells how bad it is.
        QString fault = QStringLiteral("資料庫檢查未通過: ") + faults.value(0);
        if (faults.size() > 1) fault += QStringLiteral(" 等 %1 處").arg(faults.size());
        return fault;
    } catch (const DbError& error) {
        return error.message().simplified();
    }
}

QString CheckRestorable(const QString& path) {
    const QFileInfo file(path);
    if (!file.isFile() || !file.isReadable()) {
        return QStringLiteral("無法讀取檔案: ") + Native(path);
    }
    // A file copied in the middle of a transaction: only with its journal played back would it be
    // whole, and that would write to the file the operator chose.
    if (const QFileInfo journal(path + kJournal); journal.exists() && journal.size() > 0) {
        return QStringLiteral("檔案旁有未完成交易的日誌檔 ") + Native(journal.filePath()) +
               QStringLiteral(", 這份檔案是在寫入途中複製的, 不能用來還原; 請改用完整的備份。");
    }
    if (const QString fault = CheckDatabase(path, true); !fault.isEmpty()) return fault;
    try {
        Db db(path, Db::Access::ReadOnly);
        QSqlQuery query = db.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = ?"),
                                  {QStringLiteral("table")});
        QStringList present;
        while (query.next()) present << query.value(0).toString();
        QStringList missing;
        for (const TableDefinition& table : Tables()) {
            if (!table.addedLater && !present.contains(table.name, Qt::CaseInsensitive)) {
                missing << u'[' + table.name + u']';
            }
        }
        if (missing.isEmpty()) return {};
        return QStringLiteral("不是本程式的帳冊資料庫, 缺少資料表: ") +
               missing.join(QStringLiteral("、"));
    } catch (const DbError& error) {
        return error.message();
    }
}

std::optional<BackupCopy> NewestSoundBackup(const QString& folder) {
    for (const BackupCopy& copy : ListBackups(folder)) {
        if (CheckRestorable(copy.path).isEmpty()) return copy;
    }
    return std::nullopt;
}

void ReplaceDatabase(const QString& database, const QString& replacement, const QString& keepAs) {
    CloseIdleConnection();
    const QString staged = StagedName(database);
    const QString keepNote = KeepNoteName(database);
    QFile::remove(staged);
    CopyDatabase(replacement, staged);
    const bool hadFile = QFileInfo::exists(database);
    QString error;
    if (hadFile && !ReplaceFile(keepNote, keepAs.toUtf8(), &error)) {
        QFile::remove(staged);
        throw DbError(QStringLiteral("無法寫入還原記錄 ") + Native(keepNote) + u' ' + error);
    }
    // The journal goes along: played back into the replacement, it would damage it.
    if (hadFile && !MoveWithJournal(database, keepAs)) {
        QFile::remove(staged);
        QFile::remove(keepNote);
        throw DbError(QStringLiteral("無法將目前的資料庫改名為 ") + Native(keepAs));
    }
    if (!QFile::rename(staged, database)) {
        if (hadFile) MoveWithJournal(keepAs, database);
        QFile::remove(staged);
        QFile::remove(keepNote);
        throw DbError(QStringLiteral("無法將還原的資料庫放到 ") + Native(database));
    }
    QFile::remove(keepNote);
}

QStringList TidyInterruptedCopies(const QString& database, const QString& backupFolder) {
    QStringList done;
    const QString staged = StagedName(database);
    const QString keepNote = KeepNoteName(database);
    if (QFileInfo::exists(staged)) {
        if (QFileInfo::exists(database)) {
            // Cut short before the current file was moved aside: nothing was restored.
            QFile::remove(staged);
            done << QStringLiteral("未完成的還原已取消, 帳冊維持原狀");
        } else {
            QFile keptName(keepNote);
            const QString keepAs = keptName.open(QIODevice::ReadOnly)
                                       ? QString::fromUtf8(keptName.readAll())
                                       : QString();
            keptName.close();
            // Cut short between the renames: the old file's journal belongs with the old file.
            if (!keepAs.isEmpty() && QFileInfo::exists(database + kJournal)) {
                QFile::remove(keepAs + kJournal);
                QFile::rename(database + kJournal, keepAs + kJournal);
            }
            if (!QFile::rename(staged, database)) {
                throw DbError(QStringLiteral("無法完成未完成的還原: 無法將 ") + Native(staged) +
                              QStringLiteral(" 改名為 ") + Native(database));
            }
            QString line = QStringLiteral("已完成上次未完成的還原");
            if (!keepAs.isEmpty()) line += QStringLiteral(", 原本的帳冊保留為 ") + Native(keepAs);
            done << line;
        }
    }
    QFile::remove(keepNote);
    QStringList partials{staged + kPartial, staged + kPartial + kJournal};
    const QDir folder(backupFolder);
    for (const QString& name :
         folder.entryList({u'*' + kPartial, u'*' + kPartial + kJournal}, QDir::Files)) {
        partials << folder.filePath(name);
    }
    for (const QString& partial : partials) {
        if (QFileInfo::exists(partial) && QFile::remove(partial)) {
            done << QStringLiteral("已移除未完成的複本 ") + Native(partial);
        }
    }
    return done;
}
