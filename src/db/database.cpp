#include "db/database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <atomic>
#include <cmath>

#include <sqlite3.h>

#include "common/collation.h"
#include "core/settings.h"
#include "db/schema.h"

namespace {

std::atomic<int>& CopiesUnderWay() {
    static std::atomic<int> count{0};
    return count;
}

QString NextConnectionName() {
    static std::atomic<int> counter{0};
    return QStringLiteral("talvorn-%1").arg(++counter);
}

// What the operator can do about the common faults, by SQLite's primary result code.
QString Advice(const QSqlError& error) {
    switch (error.nativeErrorCode().toInt() & 0xff) {
        case 13:  // SQLITE_FULL
            return QStringLiteral("磁碟空間已滿, 請清出磁碟空間後再試一次。");
        case 8:  // SQLITE_READONLY
            return QStringLiteral("資料庫檔案或所在的資料夾是唯讀的, 請改為可寫入後再試一次。");
        case 5:  // SQLITE_BUSY
        case 6:  // SQLITE_LOCKED
            if (CopyUnderWay::any()) {
                return QStringLiteral(
                    "程式正在備份帳冊, 等候備份讓出資料庫時逾時, "
                    "請稍候再試一次。");
            }
            return QStringLiteral("資料庫檔案正被其他程式使用, 請關閉那個程式後再試一次。");
        case 11:  // SQLITE_CORRUPT
        case 26:  // SQLITE_NOTADB
            return QStringLiteral("資料庫檔案已損壞, 請由備份還原資料庫。");
        default:
            return {};
    }
}

QString Reason(const QSqlError& error) {
    return (error.databaseText().isEmpty() ? error.text() : error.databaseText()).trimmed();
}

// The message of a fault: for a common one a sentence in the operator's words, otherwise what was
// being done; the library's own text follows in brackets.
QString Fault(const QString& doing, const QSqlError& error) {
    const QString advice = Advice(error);
    if (advice.isEmpty()) return doing + Reason(error);
    return advice + QStringLiteral(" (") + Reason(error) + u')';
}

constexpr char kNameCollation[] = "NAMES";

int CompareNameTexts(void*, int lengthA, const void* a, int lengthB, const void* b) {
    // SQLite hands over native UTF-16 and lengths in bytes.
    return CompareNames(QString::fromRawData(static_cast<const QChar*>(a), lengthA / 2),
                        QString::fromRawData(static_cast<const QChar*>(b), lengthB / 2));
}

// Makes the name order of the lists known to the connection, for NameOrder.
void RegisterNameCollation(const QSqlDatabase& db) {
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0) return;
    sqlite3* connection = *static_cast<sqlite3* const*>(handle.constData());
    if (connection) {
        sqlite3_create_collation(connection, kNameCollation, SQLITE_UTF16, nullptr,
                                 CompareNameTexts);
    }
}

}  // namespace

CopyUnderWay::CopyUnderWay() {
    ++CopiesUnderWay();
}

CopyUnderWay::~CopyUnderWay() {
    --CopiesUnderWay();
}

bool CopyUnderWay::any() {
    return CopiesUnderWay() > 0;
}

QString NameOrder(const QString& column) {
    return column + QStringLiteral(" COLLATE ") + QLatin1String(kNameCollation);
}

DbError::DbError(const QString& message)
    : std::runtime_error(message.toStdString()), message_(message) {}

Db::Db(const QString& path, Access access) : name_(NextConnectionName()) {
    const QString file = path.isEmpty() ? ConnectionString() : path;
    if (!QFileInfo::exists(file)) {
        throw DbError(QStringLiteral("找不到資料庫檔案: ") + QDir::toNativeSeparators(file));
    }
    db_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
    db_.setDatabaseName(file);
    db_.setConnectOptions(access == Access::ReadOnly
                              ? QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000;QSQLITE_OPEN_READONLY")
                              : QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    if (!db_.open()) {
        const QString message = Fault(QStringLiteral("無法開啟資料庫: "), db_.lastError());
        db_ = QSqlDatabase();
        QSqlDatabase::removeDatabase(name_);
        throw DbError(message);
    }
    RegisterNameCollation(db_);
    exec(QStringLiteral("PRAGMA synchronous=FULL"));
}

Db::~Db() {
    db_.close();
    db_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(name_);
}

QSqlQuery Db::exec(const QString& sql, const QVariantList& values) {
    QSqlQuery query = prepare(sql);
    for (const QVariant& v : values) query.addBindValue(v);
    run(query);
    return query;
}

QSqlQuery Db::prepare(const QString& sql) {
    QSqlQuery query(db_);
    query.setForwardOnly(true);
    if (!query.prepare(sql)) {
        throw DbError(Fault(QStringLiteral("資料庫指令錯誤: "), query.lastError()));
    }
    return query;
}

void Db::run(QSqlQuery& query) {
    if (!query.exec()) {
        throw DbError(Fault(QStringLiteral("資料庫寫入或讀取失敗: "), query.lastError()));
    }
}

bool Db::exists(const QString& sql, const QVariantList& values) {
    QSqlQuery query = exec(sql, values);
    return query.next();
}

Transaction::Transaction(Db& db) : db_(db) {
    if (!db_.handle().transaction()) {
        throw DbError(Fault(QStringLiteral("無法開始資料庫交易: "), db_.handle().lastError()));
    }
}

Transaction::~Transaction() {
    if (open_) db_.handle().rollback();
}

void Transaction::commit() {
    if (!db_.handle().commit()) {
        throw DbError(Fault(QStringLiteral("資料庫交易無法完成: "), db_.handle().lastError()));
    }
    open_ = false;
}

QString TextOf(const QVariant& value) {
    if (value.isNull()) return {};
    if (value.typeId() == QMetaType::Double) {
        const double d = value.toDouble();
        // Whole numbers, most amounts and quantities, skip the slower general conversion.
        const bool whole = std::abs(d) < 1e15 && d == std::trunc(d) && !(d == 0 && std::signbit(d));
        return whole ? QString::number(static_cast<qint64>(d)) : QString::number(d, 'g', 15);
    }
    return value.toString();
}

namespace {

// Creates the missing tables, columns and indexes; the rows already there stay untouched.
void CompleteSchema(QSqlDatabase& db) {
    const auto run = [&db](const QString& statement) {
        QSqlQuery query(db);
        if (!query.exec(statement)) throw DbError(Fault({}, query.lastError()));
        return query;
    };
    for (const TableDefinition& table : Tables()) {
        QSqlQuery info = run(QStringLiteral("PRAGMA table_info([%1])").arg(table.name));
        QStringList present;
        while (info.next()) present << info.value(1).toString();
        info.finish();
        if (present.isEmpty()) {
            run(CreateTableStatement(table));
            continue;
        }
        for (const QString& column : table.columns) {
            if (!present.contains(column, Qt::CaseInsensitive)) {
                run(AddColumnStatement(table.name, column));
            }
        }
    }
    for (const QString& statement : IndexStatements()) run(statement);
}

}  // namespace

void EnsureDatabase(const QString& path) {
    const bool created = !QFileInfo::exists(path);
    const QString name = NextConnectionName();
    QString failure;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (!db.open()) {
            failure = Fault({}, db.lastError());
        } else {
            db.transaction();
            try {
                CompleteSchema(db);
                if (!db.commit()) failure = Fault({}, db.lastError());
            } catch (const DbError& error) {
                failure = error.message();
            }
            if (!failure.isEmpty()) db.rollback();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    if (failure.isEmpty()) return;
    // Only a file made here is removed; an existing file holds the books, whatever its state.
    if (created) QFile::remove(path);
    throw DbError(
        (created ? QStringLiteral("無法建立資料庫: ") : QStringLiteral("資料庫無法補齊資料表: ")) +
        failure);
}

QString BoundText(const QString& text) {
    return text.isNull() ? QStringLiteral("") : text;
}
