#include "db/backup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>

#include "common/roc.h"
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
    // Written under another name first: a copy cut short is never taken for a whole one.
    const QString partial = target + QStringLiteral(".partial");
    QFile::remove(partial);
    try {
        Db db(database, Db::Access::ReadOnly);
        db.exec(QStringLiteral("VACUUM INTO ?"), {partial});
    } catch (const DbError&) {
        QFile::remove(partial);
        throw;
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
    if (const QString fault = CheckDatabase(path, true); !fault.isEmpty()) return fault;
    try {
        Db db(path, Db::Access::ReadOnly);
        QSqlQuery query = db.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = ?"),
                                  {QStringLiteral("table")});
        QStringList present;
        while (query.next()) present << query.value(0).toString();
        QStringList missing;
        for (const TableDefinition& table : Tables()) {
            if (!present.contains(table.name, Qt::CaseInsensitive)) {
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
    const QString staged = database + QStringLiteral(".restoring");
    QFile::remove(staged);
    CopyDatabase(replacement, staged);
    const bool hadFile = QFileInfo::exists(database);
    // The journal goes along: played back into the replacement, it would damage it.
    if (hadFile && !MoveWithJournal(database, keepAs)) {
        QFile::remove(staged);
        throw DbError(QStringLiteral("無法將目前的資料庫改名為 ") + Native(keepAs));
    }
    if (!QFile::rename(staged, database)) {
        if (hadFile) MoveWithJournal(keepAs, database);
        QFile::remove(staged);
        throw DbError(QStringLiteral("無法將還原的資料庫放到 ") + Native(database));
    }
}
