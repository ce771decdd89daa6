#include "db/database.h"

#include <libpq-fe.h>
#include <sqlite3.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QPointer>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>
#include <QSqlResult>
#include <QSysInfo>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <unordered_map>

#include "common/collation.h"
#include "common/perthread.h"
#include "common/textfile.h"
#include "core/activitylog.h"
#include "core/settings.h"
#include "db/dialect.h"
#include "db/schema.h"
#include "db/tills.h"

namespace {

bool OnMainThread() {
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

// The value, when the books can hold it: a text with a NUL in it cannot be kept on the server and
// would be kept whole in the file, so neither engine takes it (an imported file may hold one).
const QVariant& Storable(const QVariant& value) {
    if (value.typeId() == QMetaType::QString && value.toString().contains(QChar(0))) {
        throw DbError(QStringLiteral("文字中有無法儲存的空字元 (NUL), 沒有寫入; 請修正這段文字: ") +
                      value.toString().replace(QChar(0), QStringLiteral("\\0")).left(40));
    }
    return value;
}

std::atomic<int>& CopiesUnderWay() {
    static std::atomic<int> count{0};
    return count;
}

QString NextConnectionName() {
    static std::atomic<int> counter{0};
    return QStringLiteral("talvorn-%1").arg(++counter);
}

// What the operator can do about the common faults on the server, by SQLSTATE.
QString ServerAdvice(const QString& state) {
    if (state == QLatin1String("40P01") || state == QLatin1String("40001")) {
        return QStringLiteral(
            "另一台收銀機同時在改同一筆資料, 資料庫取消了這一次的寫入, 沒有寫入任何資料。");
    }
    if (state == QLatin1String("53100")) {
        return QStringLiteral("資料庫伺服器的磁碟空間已滿, 請通知維護人員清出空間後再試一次。");
    }
    if (state == QLatin1String("42501") || state == QLatin1String("25006")) {
        return QStringLiteral("資料庫伺服器不允許這個收銀台寫入帳冊, 請通知維護人員檢查權限。");
    }
    return {};
}

// What the operator can do about the common faults, by SQLite's primary result code (the
// server's codes are five-character SQLSTATEs).
QString Advice(const QSqlError& error) {
    if (error.nativeErrorCode().size() == 5) return ServerAdvice(error.nativeErrorCode());
    switch (error.nativeErrorCode().toInt() & 0xff) {
        case 13:  // SQLITE_FULL
            return DiskFullText();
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

// The server connection under a Qt connection; none on SQLite.
PGconn* ServerConnection(const QSqlDriver* driver) {
    if (!driver || driver->dbmsType() != QSqlDriver::PostgreSQL) return nullptr;
    const QVariant handle = driver->handle();
    return handle.isValid() ? *static_cast<PGconn* const*>(handle.constData()) : nullptr;
}

// Whether the driver is on the server and its connection is gone (server stopped, network down).
bool ServerConnectionLost(const QSqlDriver* driver) {
    if (!driver || driver->dbmsType() != QSqlDriver::PostgreSQL) return false;
    PGconn* connection = ServerConnection(driver);
    return !connection || PQstatus(connection) != CONNECTION_OK;
}

QString ServerUnreachable(const QString& server) {
    return QStringLiteral("無法連線到帳冊伺服器 ") + server +
           QStringLiteral(", 請確認伺服器與網路後再試一次。");
}

// What a server connection keeps of its own: the statements it has prepared, by their SQL text,
// and the log of the books it was last opened for. A child of the connection's driver, so it
// goes with the connection (and a new connection starts afresh).
class ConnectionState : public QObject {
  public:
    using QObject::QObject;
    QHash<QString, QString> names;
    QPointer<ActivityLog> log;
};

const ConnectionState* FindState(const QSqlDriver* driver) {
    return driver ? driver->findChild<ConnectionState*>(QString(), Qt::FindDirectChildrenOnly)
                  : nullptr;
}

ConnectionState& StateOf(QSqlDriver* driver) {
    auto* state = const_cast<ConnectionState*>(FindState(driver));
    return state ? *state : *new ConnectionState(driver);
}

// The till's name the server is told.
QString TillOf(const Books& books) {
    return books.till.isEmpty() ? QSysInfo::machineHostName() : books.till;
}

// A line of the books' own log, when they have one; only the main thread's actions log.
void LogForBooks(ActivityLog* log, const QString& message) {
    if (log && OnMainThread()) log->write(message);
}

// The operator's words for a connection to server books that failed, by what the server or libpq
// said (their texts are for the log): the password, the role, the database or its right to
// connect, a server that does not answer in time, and otherwise one that cannot be reached.
QString ConnectFault(const Books& books, const QSqlError& error) {
    const QString reason = Reason(error);
    LogForBooks(books.log, QStringLiteral("資料庫--無法連線: ") + reason.simplified());
    const QString server = BooksLabel(books);
    const auto says = [&reason](const char* text) {
        return reason.contains(QLatin1String(text), Qt::CaseInsensitive);
    };
    if (says("password") || says("authentication failed")) {
        return QStringLiteral("帳冊伺服器 ") + server +
               QStringLiteral(
                   " 不接受這台收銀機的登入: 密碼不對或沒有設定; 請通知維護人員檢查 "
                   ".pgpass 或 pg_service.conf 的密碼。");
    }
    if (says("permission denied for database") || says("CONNECT privilege")) {
        return QStringLiteral("這台收銀機的資料庫角色沒有連線到帳冊伺服器 ") + server +
               QStringLiteral(" 的權限, 請通知維護人員授與 CONNECT 權限。");
    }
    if (says("role") && says("does not exist")) {
        return QStringLiteral("帳冊伺服器 ") + server +
               QStringLiteral(" 上沒有這台收銀機連線字串裡的使用者, 請通知維護人員。");
    }
    if (says("database") && says("does not exist")) {
        return QStringLiteral("帳冊伺服器上沒有資料庫 ") + server +
               QStringLiteral(", 請確認連線字串的資料庫名稱。");
    }
    if (says("timeout expired")) {
        return QStringLiteral("帳冊伺服器 ") + server +
               QStringLiteral(" 在時限內沒有回應, 請確認伺服器與網路後再試一次。");
    }
    return ServerUnreachable(server);
}

// What the statement waited for, by the table its context names ("while locking tuple (0,1) in
// relation "銷項"").
QString WaitedFor(const QString& context) {
    const QList<std::pair<const char16_t*, const char16_t*>> tables{
        {u"\"銷項\"", u"這張發票的號碼"}, {u"\"客戶\"", u"這位客戶的資料"},
        {u"\"留抵\"", u"這項庫存"},       {u"\"進項折讓\"", u"這張進貨發票的折讓"},
        {u"\"進項\"", u"這張進貨發票"},   {u"\"折讓\"", u"這張折讓單"}};
    for (const auto& [table, words] : tables) {
        if (context.contains(QString::fromUtf16(table))) return QString::fromUtf16(words);
    }
    return QStringLiteral("同一筆資料");
}

// The names of the other tills on the server that have held a transaction open for a while:
// the ones a till that waited in vain waited for. Asked on a connection of its own, as the
// waiting one's transaction has failed; empty when the server does not say.
QStringList LongTransactions(PGconn* waiting) {
    if (!waiting) return {};
    PQconninfoOption* options = PQconninfo(waiting);
    if (!options) return {};
    std::vector<const char*> keywords, values;
    for (const PQconninfoOption* o = options; o->keyword; ++o) {
        if (!o->val) continue;
        keywords.push_back(o->keyword);
        values.push_back(o->val);
    }
    keywords.push_back(nullptr);
    values.push_back(nullptr);
    PGconn* asking = PQconnectdbParams(keywords.data(), values.data(), 0);
    PQconninfoFree(options);
    QStringList names;
    if (PQstatus(asking) == CONNECTION_OK) {
        const QByteArray pid = QByteArray::number(PQbackendPID(waiting));
        const char* parameters[] = {pid.constData()};
        const ServerResult rows(PQexecParams(
            asking,
            "SELECT application_name FROM pg_stat_activity WHERE datname = current_database() "
            "AND pid <> $1 AND pid <> pg_backend_pid() AND application_name <> '' AND "
            "xact_start < now() - interval '1 second' ORDER BY xact_start LIMIT 3",
            1, nullptr, parameters, nullptr, nullptr, 0));
        for (int r = 0; PQresultStatus(rows.get()) == PGRES_TUPLES_OK && r < PQntuples(rows.get());
             ++r) {
            names << TillNameOnServer(QString::fromUtf8(PQgetvalue(rows.get(), r, 0)));
        }
    }
    PQfinish(asking);
    return names;
}

// The operator's words for a wait the server cut short: what was waited for, and for a row
// another till holds, which till holds a transaction open.
QString WaitAdvice(const QSqlError& error, const QSqlDriver* driver) {
    if (error.nativeErrorCode() == QLatin1String("57014")) {
        return QStringLiteral(
                   "資料庫伺服器超過 %1 秒沒有完成這個動作, 已經取消, 沒有寫入任何資料; "
                   "請稍候再試一次, 一再發生請通知維護人員。")
            .arg(kStatementSeconds);
    }
    const QStringList tills = LongTransactions(ServerConnection(driver));
    return QStringLiteral("另一台收銀機正在使用") + WaitedFor(error.driverText()) +
           (tills.isEmpty()
                ? QString()
                : QStringLiteral(" (收銀機 ") + tills.join(QStringLiteral("、")) + u')') +
           QStringLiteral(
               ", 等候逾時, 這一次沒有寫入任何資料; 請確認那台收銀機沒有停在對話框或"
               "當機, 稍候再試一次。");
}

// The fault: for a common one a sentence in the operator's words, otherwise what was being done;
// the library's own text follows in brackets.
DbError Fault(const QString& doing, const QSqlError& error, const QSqlDriver* driver = nullptr) {
    const bool lost = ServerConnectionLost(driver);
    // A connection lost without a word from the server: SQLSTATE's connection failure.
    const QString state = error.nativeErrorCode().size() == 5 ? error.nativeErrorCode()
                          : lost                              ? QStringLiteral("08006")
                                                              : QString();
    QString advice = lost ? QStringLiteral("與帳冊伺服器的連線中斷, 請確認伺服器與網路後再試一次。")
                     : state == QLatin1String("55P03") || state == QLatin1String("57014")
                         ? WaitAdvice(error, driver)
                         : Advice(error);
    if (advice.isEmpty()) return DbError(doing + Reason(error), state);
    // A right the till's role lacks is named by its table ("permission denied for table 銷項").
    if (state == QLatin1String("42501")) {
        const QString table =
            Reason(error).section(QStringLiteral("for table "), 1).section(u'\n', 0, 0);
        if (!table.isEmpty()) advice += QStringLiteral(" (資料表 %1)").arg(table.trimmed());
    }
    // The server's own text is for whoever maintains it: the log keeps it, the operator reads
    // the sentence.
    if (driver && driver->dbmsType() == QSqlDriver::PostgreSQL) {
        if (const ConnectionState* connection = FindState(driver)) {
            LogForBooks(connection->log,
                        QStringLiteral("資料庫--伺服器回覆: ") + Reason(error).simplified());
        }
        return DbError(advice, state);
    }
    return DbError(advice + QStringLiteral(" (") + Reason(error) + u')', state);
}

sqlite3* Handle(QSqlDatabase& db) {
    const QVariant handle = db.driver()->handle();
    if (qstrcmp(handle.typeName(), "sqlite3*") != 0) return nullptr;
    return *static_cast<sqlite3* const*>(handle.constData());
}

// The statements of RowReader and Db::change kept prepared on their SQLite connection, by text,
// for their next run: making the statement of a row of sixty columns costs more than reading or
// writing the row on a kept connection. A statement in use is out of the list, so that a reader
// inside another of the same text makes its own. Per thread, as the connections are.
using KeptStatements = std::unordered_map<sqlite3*, QHash<QString, sqlite3_stmt*>>;
KeptStatements& Kept() {
    return PerThread<KeptStatements>([] { return KeptStatements(); });
}
constexpr qsizetype kKeptStatements = 64;

sqlite3_stmt* TakeKeptStatement(sqlite3* handle, const QString& sql) {
    const auto connection = Kept().find(handle);
    if (connection == Kept().end()) return nullptr;
    return connection->second.take(sql);
}

void KeepStatement(const QString& sql, sqlite3_stmt* statement) {
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    QHash<QString, sqlite3_stmt*>& statements = Kept()[sqlite3_db_handle(statement)];
    if (statements.size() >= kKeptStatements || statements.contains(sql)) {
        sqlite3_finalize(statement);
        return;
    }
    statements.insert(sql, statement);
}

// A connection closes only once every statement made on it is finalized.
void Remove(QSqlDatabase& db, const QString& name) {
    if (db.isOpen() && db.driverName() == QLatin1String("QSQLITE")) {
        if (const auto connection = Kept().find(Handle(db)); connection != Kept().end()) {
            for (sqlite3_stmt* statement : std::as_const(connection->second)) {
                sqlite3_finalize(statement);
            }
            Kept().erase(connection);
        }
    }
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(name);
}

// The main thread's last connection, kept open for its next action: opening the file and reading
// its schema costs more than most actions do. Other threads (backups, checks) open their own.
struct IdleConnection {
    QString name;
    QString file;
    Engine engine;
    Db::Access access;
    QSqlDatabase db;
};

std::optional<IdleConnection>& Idle() {
    static std::optional<IdleConnection> idle;
    return idle;
}

// Whether the file under the connection was renamed or deleted since it was opened (a restore
// puts another file in its place): the connection would go on writing to the old one.
bool FileMoved(QSqlDatabase& db) {
    sqlite3* sqlite = Handle(db);
    if (!sqlite) return true;
    int moved = 1;
    if (sqlite3_file_control(sqlite, "main", SQLITE_FCNTL_HAS_MOVED, &moved) != SQLITE_OK) {
        return true;
    }
    return moved != 0;
}

// Whether a kept server connection still stands: what the server sent while it was idle is read
// without waiting, so a server that went away since (a restart, a closed socket) shows as lost
// before the action starts on it rather than in its first statement. A second read finds the end
// of the stream behind the server's last message.
bool StillConnected(QSqlDatabase& db) {
    PGconn* connection = ServerConnection(db.driver());
    for (int read = 0; connection && read < 2; ++read) {
        if (!PQconsumeInput(connection)) return false;
    }
    return !connection || PQstatus(connection) == CONNECTION_OK;
}

// The idle connection when it serves these books and access, else none (a stale one is closed).
std::optional<IdleConnection> TakeIdle(const Books& books, Db::Access access) {
    if (!OnMainThread() || !Idle()) return std::nullopt;
    std::optional<IdleConnection> idle = std::move(Idle());
    Idle().reset();
    if (idle->file == books.location && idle->engine == books.engine && idle->access == access &&
        idle->db.isOpen() &&
        (books.engine == Engine::Server ? StillConnected(idle->db) : !FileMoved(idle->db))) {
        return idle;
    }
    Remove(idle->db, idle->name);
    return std::nullopt;
}

std::function<void()>& WriteGate() {
    static std::function<void()> gate;
    return gate;
}

void PassWriteGate(sqlite3_stmt* statement) {
    if (WriteGate() && OnMainThread() && statement && !sqlite3_stmt_readonly(statement)) {
        WriteGate()();
    }
}

sqlite3_stmt* StatementOf(const QSqlQuery& query) {
    const QVariant handle = query.result()->handle();
    if (qstrcmp(handle.typeName(), "sqlite3_stmt*") != 0) return nullptr;
    return *static_cast<sqlite3_stmt* const*>(handle.constData());
}

int CompareNameTexts(void*, int lengthA, const void* a, int lengthB, const void* b) {
    // SQLite hands over native UTF-16 and lengths in bytes.
    return CompareNames(QString::fromRawData(static_cast<const QChar*>(a), lengthA / 2),
                        QString::fromRawData(static_cast<const QChar*>(b), lengthB / 2));
}

// Makes the name order of the lists known to the connection, for NameOrderBy.
void RegisterNameCollation(QSqlDatabase& db) {
    if (sqlite3* connection = Handle(db)) {
        sqlite3_create_collation(connection, kNameCollation, SQLITE_UTF16, nullptr,
                                 CompareNameTexts);
    }
}

// The server's fault in a result, invalid when the statement ran; a result is missing when the
// connection failed before any came.
QSqlError ServerError(const PGresult* result, const QSqlDriver* driver) {
    const ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
    if (status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK) return {};
    const char* code = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    const QString text = QString::fromUtf8(result ? PQresultErrorMessage(result)
                                                  : PQerrorMessage(ServerConnection(driver)));
    const char* context = result ? PQresultErrorField(result, PG_DIAG_CONTEXT) : nullptr;
    // The context (which row of which table a wait was for) goes where Qt keeps the driver's
    // text.
    return QSqlError(context ? QString::fromUtf8(context) : QString(),
                     text.isEmpty() ? QStringLiteral("no answer") : text, QSqlError::StatementError,
                     code ? QString::fromLatin1(code) : QString());
}

// Throws DbError unless the server's result says the statement ran.
void CheckServerResult(const PGresult* result, const QSqlDriver* driver, const QString& doing) {
    if (const QSqlError error = ServerError(result, driver); error.isValid()) {
        throw Fault(doing, error, driver);
    }
}

// The SQL with its ? markers numbered ($1, $2, …) as the server wants them; quoted text and
// quoted names keep theirs.
QString NumberedMarkers(const QString& sql) {
    QString numbered;
    numbered.reserve(sql.size() + 16);
    QChar quote;
    int marker = 0;
    for (const QChar c : sql) {
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
        } else if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u'?') {
            numbered += u'$' + QString::number(++marker);
            continue;
        }
        numbered += c;
    }
    return numbered;
}

// The name of the statement prepared for the SQL on this server connection; the first call
// prepares it. A prepared statement outlives the transaction it was made in, even a rolled back
// one.
QString PreparedOnServer(QSqlDatabase& db, const QString& sql) {
    QSqlDriver* driver = db.driver();
    ConnectionState* prepared = &StateOf(driver);
    const QString known = prepared->names.value(sql);
    if (!known.isEmpty()) return known;
    const QString name = QStringLiteral("talvorn_%1").arg(prepared->names.size() + 1);
    const ServerResult made(PQprepare(ServerConnection(driver), name.toUtf8().constData(),
                                      NumberedMarkers(sql).toUtf8().constData(), 0, nullptr));
    CheckServerResult(made.get(), driver, QStringLiteral("資料庫指令錯誤: "));
    prepared->names.insert(sql, name);
    return name;
}

// A value as the server reads a parameter's text; a null variant has none (a null QString is
// empty text, as RowReader binds it on SQLite). Whole numbers and truth values go as SQLite
// stores them, doubles in their shortest exact form.
std::optional<QByteArray> ParameterText(const QVariant& value) {
    if (Storable(value).isNull()) return std::nullopt;
    switch (value.typeId()) {
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
            return QByteArray::number(value.toLongLong());
        case QMetaType::Double:
        case QMetaType::Float: {
            const double number = value.toDouble();
            if (std::isnan(number)) return QByteArrayLiteral("NaN");
            if (std::isinf(number)) {
                return number < 0 ? QByteArrayLiteral("-Infinity") : QByteArrayLiteral("Infinity");
            }
            return QByteArray::number(number, 'g', QLocale::FloatingPointShortest);
        }
        default:
            return value.toString().toUtf8();
    }
}

// A statement run on the server straight through libpq, its result whole, unchecked: with values
// by the name it was prepared under, the values sent apart from the SQL (one round trip,
// nothing for the server to parse); without, as it stands.
ServerResult RunRawOnServer(QSqlDatabase& db, const QString& sql, const QVariantList& values) {
    PGconn* connection = ServerConnection(db.driver());
    if (!connection) throw DbError(QStringLiteral("資料庫未開啟"));
    if (values.isEmpty()) return ServerResult(PQexec(connection, sql.toUtf8().constData()));
    const QByteArray name = PreparedOnServer(db, sql).toUtf8();
    std::vector<std::optional<QByteArray>> texts;
    texts.reserve(static_cast<std::size_t>(values.size()));
    std::vector<const char*> parameters;
    parameters.reserve(static_cast<std::size_t>(values.size()));
    for (const QVariant& value : values) {
        texts.push_back(ParameterText(value));
        parameters.push_back(texts.back() ? texts.back()->constData() : nullptr);
    }
    return ServerResult(PQexecPrepared(connection, name.constData(), int(parameters.size()),
                                       parameters.data(), nullptr, nullptr, 0));
}

// RunRawOnServer, throwing DbError on a fault.
ServerResult RunDirectlyOnServer(QSqlDatabase& db, const QString& sql, const QVariantList& values) {
    ServerResult result = RunRawOnServer(db, sql, values);
    CheckServerResult(result.get(), db.driver(), QStringLiteral("資料庫寫入或讀取失敗: "));
    return result;
}

// Whether a server column holds numbers (int2, int4, int8, float4, float8, numeric): the
// program reads them as doubles, as from SQLite.
bool IsNumberType(Oid type) {
    return type == 20 || type == 21 || type == 23 || type == 700 || type == 701 || type == 1700;
}

// A number as the server writes it; "Infinity" and "NaN" too.
double ServerNumber(const char* text, int length) {
    double number = 0;
    const char* begin = text;
    if (length > 0 && *begin == '+') ++begin;
    std::from_chars(begin, text + length, number);
    return number;
}

// A server result as Qt's query, for callers that read rows so: the statement runs straight
// through libpq with its values sent apart from the SQL (RunDirectlyOnServer), never formatted
// into it. Made with a result, or prepared and then run with the values bound to it.
class ServerRows : public QSqlResult {
  public:
    explicit ServerRows(QSqlDatabase& db) : QSqlResult(db.driver()), db_(db) {}
    void take(ServerResult result) {
        result_ = std::move(result);
        setSelect(PQresultStatus(result_.get()) == PGRES_TUPLES_OK);
        setActive(true);
        setAt(QSql::BeforeFirstRow);
    }

  protected:
    bool savePrepare(const QString& sql) override {
        setQuery(sql);
        return true;
    }
    bool prepare(const QString& sql) override { return savePrepare(sql); }
    bool exec() override { return run(lastQuery(), boundValues()); }
    bool reset(const QString& sql) override {
        setQuery(sql);
        return run(sql, {});
    }
    QVariant data(int column) override {
        if (isNull(column)) return QVariant(TypeOf(column));
        const char* bytes = PQgetvalue(result_.get(), at(), column);
        const int length = PQgetlength(result_.get(), at(), column);
        switch (PQftype(result_.get(), column)) {
            case 16:  // bool
                return QVariant(*bytes == 't');
            case 21:  // int2
            case 23:  // int4
                return QByteArray::fromRawData(bytes, length).toInt();
            case 20:  // int8
                return QByteArray::fromRawData(bytes, length).toLongLong();
            case 700:   // float4
            case 701:   // float8
            case 1700:  // numeric
                return ServerNumber(bytes, length);
            default:
                return QString::fromUtf8(bytes, length);
        }
    }
    bool isNull(int column) override { return PQgetisnull(result_.get(), at(), column); }
    bool fetch(int row) override {
        if (!result_ || row < 0 || row >= PQntuples(result_.get())) return false;
        setAt(row);
        return true;
    }
    bool fetchFirst() override { return fetch(0); }
    bool fetchLast() override { return result_ && fetch(PQntuples(result_.get()) - 1); }
    int size() override { return result_ && isSelect() ? PQntuples(result_.get()) : -1; }
    int numRowsAffected() override { return result_ ? std::atoi(PQcmdTuples(result_.get())) : -1; }
    // The key the last INSERT of the connection gave, as Qt's own driver reads it.
    QVariant lastInsertId() const override {
        const ServerResult last = RunRawOnServer(db_, QStringLiteral("SELECT lastval()"), {});
        if (ServerError(last.get(), driver()).isValid() || PQntuples(last.get()) != 1) return {};
        return QByteArray(PQgetvalue(last.get(), 0, 0)).toLongLong();
    }
    QSqlRecord record() const override {
        QSqlRecord columns;
        if (!result_) return columns;
        for (int c = 0; c < PQnfields(result_.get()); ++c) {
            columns.append(QSqlField(QString::fromUtf8(PQfname(result_.get(), c)), TypeOf(c)));
        }
        return columns;
    }

  private:
    QMetaType TypeOf(int column) const {
        switch (PQftype(result_.get(), column)) {
            case 16:
                return QMetaType(QMetaType::Bool);
            case 21:
            case 23:
                return QMetaType(QMetaType::Int);
            case 20:
                return QMetaType(QMetaType::LongLong);
            case 700:
            case 701:
            case 1700:
                return QMetaType(QMetaType::Double);
            default:
                return QMetaType(QMetaType::QString);
        }
    }
    bool run(const QString& sql, const QVariantList& values) {
        result_.reset();
        ServerResult result = RunRawOnServer(db_, sql, values);
        if (const QSqlError error = ServerError(result.get(), driver()); error.isValid()) {
            setLastError(error);
            setActive(false);
            return false;
        }
        take(std::move(result));
        return true;
    }
    QSqlDatabase& db_;
    ServerResult result_;
};

}  // namespace

void ServerResultFree::operator()(pg_result* result) const {
    PQclear(result);
}

CopyUnderWay::CopyUnderWay() {
    ++CopiesUnderWay();
}

CopyUnderWay::~CopyUnderWay() {
    --CopiesUnderWay();
}

bool CopyUnderWay::any() {
    return CopiesUnderWay() > 0;
}

void HoldWrites(std::function<void()> gate) {
    WriteGate() = std::move(gate);
}

void CloseIdleConnection() {
    if (!OnMainThread() || !Idle()) return;
    Remove(Idle()->db, Idle()->name);
    Idle().reset();
}

Db::Db(const QString& path, Access access) : Db(FileBooks(path), access) {}

Db::Db(const Books& books, Access access)
    : books_(books), file_(books.location), engine_(books.engine), access_(access) {
    if (!books.refusal.isEmpty()) throw DbError(books.refusal);
    if (engine_ == Engine::File && !QFileInfo::exists(file_)) {
        throw DbError(QStringLiteral("找不到資料庫檔案: ") + QDir::toNativeSeparators(file_));
    }
    if (std::optional<IdleConnection> idle = TakeIdle(books, access)) {
        name_ = idle->name;
        db_ = idle->db;
        if (engine_ == Engine::Server) StateOf(db_.driver()).log = books.log;
        return;
    }
    name_ = NextConnectionName();
    if (engine_ == Engine::Server) {
        db_ = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name_);
        db_.setConnectOptions(ServerConnectOptions(books.connectOptions, TillOf(books)));
    } else {
        db_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
        db_.setDatabaseName(file_);
        db_.setConnectOptions(
            access == Access::ReadOnly
                ? QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000;QSQLITE_OPEN_READONLY")
                : QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    }
    if (!db_.open()) {
        const QString message =
            engine_ == Engine::Server
                ? ConnectFault(books, db_.lastError())
                : Fault(QStringLiteral("無法開啟資料庫: "), db_.lastError()).message();
        Remove(db_, name_);
        throw DbError(message);
    }
    if (engine_ == Engine::Server) StateOf(db_.driver()).log = books.log;
    if (engine_ == Engine::File) RegisterNameCollation(db_);
    for (const QString& setting : SessionSettings(engine_)) exec(setting);
    if (engine_ == Engine::Server && access == Access::ReadOnly) {
        exec(QStringLiteral("SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY"));
    }
}

Db::~Db() {
    if (OnMainThread() && !Idle() && db_.isOpen()) {
        // Closed with the application at the latest, while Qt SQL is still there.
        static const bool closedAtExit = (qAddPostRoutine(CloseIdleConnection), true);
        Q_UNUSED(closedAtExit);
        Idle() = IdleConnection{name_, file_, engine_, access_, db_};
        db_ = QSqlDatabase();
        return;
    }
    Remove(db_, name_);
}

QSqlQuery Db::exec(const QString& sql, const QVariantList& values) {
    if (engine_ == Engine::Server) {
        auto* rows = new ServerRows(db_);
        QSqlQuery query(rows);
        rows->take(RunDirectlyOnServer(db_, sql, values));
        return query;
    }
    QSqlQuery query = prepare(sql);
    for (const QVariant& v : values) query.addBindValue(Storable(v));
    run(query);
    return query;
}

QSqlQuery Db::prepare(const QString& sql) {
    if (engine_ == Engine::Server) {
        // Its values go apart from the SQL when it runs, its rows come whole.
        QSqlQuery query(new ServerRows(db_));
        query.prepare(sql);
        return query;
    }
    QSqlQuery query(db_);
    query.setForwardOnly(true);
    if (!query.prepare(sql)) {
        throw Fault(QStringLiteral("資料庫指令錯誤: "), query.lastError(), query.driver());
    }
    PassWriteGate(StatementOf(query));
    return query;
}

void Db::run(QSqlQuery& query) {
    for (const QVariant& value : query.boundValues()) Storable(value);
    if (!query.exec()) {
        throw DbError(
            Fault(QStringLiteral("資料庫寫入或讀取失敗: "), query.lastError(), query.driver()));
    }
}

int Db::change(const QString& sql, const QVariantList& values) {
    if (engine_ == Engine::Server) {
        const ServerResult result = RunDirectlyOnServer(db_, sql, values);
        return std::atoi(PQcmdTuples(result.get()));
    }
    RowReader statement(*this, sql, values);
    while (statement.next()) {
    }
    return sqlite3_changes(Handle(db_));
}

bool Db::exists(const QString& sql, const QVariantList& values) {
    QSqlQuery query = exec(sql, values);
    return query.next();
}

Transaction::Transaction(Db& db) : db_(db) {
    // On the SQLite file the write lock is taken up front: a read that decides a later write then
    // sees the rows no other till can change before the commit, and a till that has to wait does
    // so in the busy timeout rather than failing when its read turns into a write.
    if (db_.engine() == Engine::File) {
        QSqlQuery begin(db_.handle());
        if (!begin.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
            throw Fault(QStringLiteral("無法開始資料庫交易: "), begin.lastError());
        }
    } else if (!db_.handle().transaction()) {
        throw Fault(QStringLiteral("無法開始資料庫交易: "), db_.handle().lastError(),
                    db_.handle().driver());
    }
    db_.inTransaction_ = true;
}

Transaction::~Transaction() {
    if (!open_) return;
    db_.handle().rollback();
    db_.inTransaction_ = false;
}

void Transaction::commit() {
    if (!db_.handle().commit()) {
        throw Fault(QStringLiteral("資料庫交易無法完成: "), db_.handle().lastError(),
                    db_.handle().driver());
    }
    open_ = false;
    db_.inTransaction_ = false;
}

Savepoint::Savepoint(Db& db, const QString& name) : db_(db), name_(name) {
    if (db_.inTransaction()) {
        db_.change(QStringLiteral("SAVEPOINT ") + name_);
    } else {
        own_.emplace(db_);
    }
}

Savepoint::~Savepoint() {
    // A transaction of its own rolls back by itself.
    if (!open_ || own_) return;
    try {
        db_.exec(QStringLiteral("ROLLBACK TO ") + name_);
        db_.exec(QStringLiteral("RELEASE ") + name_);
    } catch (const DbError&) {
        // The caller's transaction fails with the connection and is undone there.
    }
}

void Savepoint::release() {
    if (own_) {
        own_->commit();
    } else {
        db_.change(QStringLiteral("RELEASE ") + name_);
    }
    open_ = false;
}

namespace {

// A number shown without a fraction: whole numbers, most amounts and quantities, skip the slower
// general conversion.
std::optional<qint64> Whole(double d) {
    if (std::abs(d) < 1e15 && d == std::trunc(d) && !(d == 0 && std::signbit(d))) {
        return static_cast<qint64>(d);
    }
    return std::nullopt;
}

}  // namespace

QString TextOf(double d) {
    const std::optional<qint64> whole = Whole(d);
    return whole ? QString::number(*whole) : QString::number(d, 'g', 15);
}

QString TextOf(const QVariant& value) {
    if (value.isNull()) return {};
    if (value.typeId() == QMetaType::Double) return TextOf(value.toDouble());
    return value.toString();
}

namespace {

QSqlError SqliteError(sqlite3* db) {
    return QSqlError(QString(), QString::fromUtf8(sqlite3_errmsg(db)), QSqlError::StatementError,
                     QString::number(sqlite3_extended_errcode(db)));
}

void Bind(sqlite3_stmt* statement, int position, const QVariant& value) {
    switch (Storable(value).isNull() ? QMetaType::UnknownType : value.typeId()) {
        case QMetaType::UnknownType:
            sqlite3_bind_null(statement, position);
            return;
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
            sqlite3_bind_int64(statement, position, value.toLongLong());
            return;
        case QMetaType::Double:
        case QMetaType::Float:
            sqlite3_bind_double(statement, position, value.toDouble());
            return;
        default: {
            const QString text = value.toString();
            sqlite3_bind_text16(statement, position, text.utf16(), int(text.size() * 2),
                                SQLITE_TRANSIENT);
        }
    }
}

}  // namespace

RowReader::RowReader(Db& db, const QString& sql, const QVariantList& values) {
    if (db.engine() == Engine::Server) {
        result_ = RunDirectlyOnServer(db.handle(), sql, values);
        columns_.resize(static_cast<std::size_t>(PQnfields(result_.get())));
        return;
    }
    sqlite3* handle = Handle(db.handle());
    if (!handle) throw DbError(QStringLiteral("資料庫未開啟"));
    sql_ = sql;
    statement_ = TakeKeptStatement(handle, sql);
    if (!statement_ && sqlite3_prepare16_v2(handle, sql.utf16(), int(sql.size() * 2), &statement_,
                                            nullptr) != SQLITE_OK) {
        const QSqlError error = SqliteError(handle);
        sqlite3_finalize(statement_);
        throw Fault(QStringLiteral("資料庫指令錯誤: "), error);
    }
    try {
        PassWriteGate(statement_);
    } catch (const DbError&) {
        sqlite3_finalize(statement_);
        throw;
    }
    for (int i = 0; i < values.size(); ++i) Bind(statement_, i + 1, values.at(i));
    columns_.resize(static_cast<std::size_t>(sqlite3_column_count(statement_)));
}

RowReader::~RowReader() {
    if (statement_) KeepStatement(sql_, statement_);
}

bool RowReader::next() {
    if (result_) return ++row_ < PQntuples(result_.get());
    const int step = sqlite3_step(statement_);
    if (step == SQLITE_ROW) return true;
    if (step == SQLITE_DONE) return false;
    throw Fault(QStringLiteral("資料庫寫入或讀取失敗: "),
                SqliteError(sqlite3_db_handle(statement_)));
}

template <typename Make>
const QString& RowReader::shared(ColumnTexts& kept, char type, std::string_view value, Make make) {
    // The key is the value's type and its bytes, numbers bit for bit (so that 0 and -0 keep
    // texts of their own). A value as in the row before, the commonest repeat, is known without
    // making its key.
    const std::string_view before = kept.previousKey;
    if (kept.previous && before.size() == value.size() + 1 && before.front() == type &&
        before.substr(1) == value) {
        return *kept.previous;
    }
    kept.key.assign(1, type);
    kept.key.append(value);
    // A short list (a box, a page) spends more on keeping than keeping saves it, so keeping
    // begins after its first values. From there it pays in a column whose values come again; one
    // that has hardly repeated over its trial looks is left alone.
    const bool started = kept.skipped == kSkippedTexts;
    const bool looking = started && (kept.looks < kTrialLooks || kept.hits * 4 >= kept.looks);
    const bool full = !looking || kept.texts.size() >= kKeptTexts;
    const QString* found = looking ? kept.texts.find(kept.key) : nullptr;
    ++(started ? kept.looks : kept.skipped);
    if (found) {
        ++kept.hits;
        kept.previous = found;
    } else {
        kept.made = make();
        kept.previous = full ? &kept.made : kept.texts.insert(kept.key, kept.made);
    }
    kept.key.swap(kept.previousKey);
    return *kept.previous;
}

QString RowReader::text(int column) const {
    ColumnTexts& kept = columns_[column];
    if (result_) {
        if (PQgetisnull(result_.get(), row_, column)) return {};
        const char* bytes = PQgetvalue(result_.get(), row_, column);
        const int length = PQgetlength(result_.get(), row_, column);
        const bool number = IsNumberType(PQftype(result_.get(), column));
        return shared(kept, number ? 'n' : 't', {bytes, static_cast<std::size_t>(length)}, [&] {
            return number ? numberText(ServerNumber(bytes, length))
                          : blocks_.fromUtf8({bytes, static_cast<std::size_t>(length)});
        });
    }
    const int type = sqlite3_column_type(statement_, column);
    const char kind = static_cast<char>(type);
    if (type == SQLITE_NULL) return {};
    if (type == SQLITE_INTEGER) {
        const qint64 whole = sqlite3_column_int64(statement_, column);
        return shared(kept, kind, {reinterpret_cast<const char*>(&whole), sizeof whole},
                      [&] { return blocks_.number(whole); });
    }
    if (type == SQLITE_FLOAT) {
        const double number = sqlite3_column_double(statement_, column);
        return shared(kept, kind, {reinterpret_cast<const char*>(&number), sizeof number},
                      [&] { return numberText(number); });
    }
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    const std::string_view value{
        bytes ? bytes : "", static_cast<std::size_t>(sqlite3_column_bytes(statement_, column))};
    return shared(kept, kind, value, [&] { return blocks_.fromUtf8(value); });
}

QString RowReader::numberText(double number) const {
    const std::optional<qint64> whole = Whole(number);
    return whole ? blocks_.number(*whole) : TextOf(number);
}

double RowReader::number(int column) const {
    if (result_) {
        if (PQgetisnull(result_.get(), row_, column)) return 0;
        const char* bytes = PQgetvalue(result_.get(), row_, column);
        const int length = PQgetlength(result_.get(), row_, column);
        if (IsNumberType(PQftype(result_.get(), column))) return ServerNumber(bytes, length);
        return QString::fromUtf8(bytes, length).toDouble();
    }
    // Text is read as Qt reads it into a double: the whole text a number, else 0.
    if (sqlite3_column_type(statement_, column) == SQLITE_TEXT) return text(column).toDouble();
    return sqlite3_column_double(statement_, column);
}

bool RowReader::isNull(int column) const {
    if (result_) return PQgetisnull(result_.get(), row_, column);
    return sqlite3_column_type(statement_, column) == SQLITE_NULL;
}

std::optional<int> RowReader::knownCount() const {
    if (!result_) return std::nullopt;
    return PQntuples(result_.get());
}

QStringList RowReader::texts(int count) const {
    QStringList cells;
    cells.reserve(count);
    for (int c = 0; c < count; ++c) cells << text(c);
    return cells;
}

RowInserter::RowInserter(Db& db, const QString& table, const QStringList& columns)
    : db_(db),
      table_(table),
      columns_(columns),
      // Well under the bound values the server takes in one statement.
      batch_(std::clamp<qsizetype>(30000 / std::max<qsizetype>(columns.size(), 1), 1, 500)) {
    if (db.engine() == Engine::Server) return;
    // SQLite has no round trips to save: one statement of one row, prepared once and held here
    // (Db::change would look it up by its long text for every row).
    sqlite3* handle = Handle(db.handle());
    if (!handle) throw DbError(QStringLiteral("資料庫未開啟"));
    const QString sql = statement(1);
    if (sqlite3_prepare16_v2(handle, sql.utf16(), int(sql.size() * 2), &statement_, nullptr) !=
        SQLITE_OK) {
        const QSqlError error = SqliteError(handle);
        sqlite3_finalize(statement_);
        statement_ = nullptr;
        throw Fault(QStringLiteral("資料庫指令錯誤: "), error);
    }
    PassWriteGate(statement_);
}

RowInserter::~RowInserter() {
    sqlite3_finalize(statement_);
}

QString RowInserter::statement(qsizetype rows) const {
    const QString row = u'(' + Placeholders(columns_.size()) + u')';
    QStringList all;
    all.reserve(rows);
    for (qsizetype r = 0; r < rows; ++r) all << row;
    return QStringLiteral("INSERT INTO %1 (%2) VALUES ").arg(table_, ColumnList(columns_)) +
           all.join(u',');
}

void RowInserter::add(const QVariantList& row) {
    if (statement_) {
        sqlite3_reset(statement_);
        // A value bound stays bound: only the values that changed since the last row are bound
        // again (a box's rows differ in their number alone).
        const bool first = bound_.size() != row.size();
        for (int c = 0; c < row.size(); ++c) {
            const QVariant& value = row.at(c);
            if (first || value.typeId() != bound_.at(c).typeId() || value != bound_.at(c)) {
                Bind(statement_, c + 1, value);
            }
        }
        bound_ = row;
        if (sqlite3_step(statement_) != SQLITE_DONE) {
            throw Fault(QStringLiteral("資料庫寫入或讀取失敗: "),
                        SqliteError(sqlite3_db_handle(statement_)));
        }
        return;
    }
    values_ << row;
    if (values_.size() >= batch_ * columns_.size()) finish();
}

void RowInserter::finish() {
    if (values_.isEmpty()) return;
    db_.exec(statement(values_.size() / columns_.size()), values_);
    values_.clear();
}

QList<QStringList> TextRows(Db& db, const QString& sql, const QVariantList& values, int count) {
    RowReader rows(db, sql, values);
    QList<QStringList> result;
    while (rows.next()) result << rows.texts(count);
    return result;
}

namespace {

// Creates the missing tables, columns and indexes; the rows already there stay untouched. Gives
// the log line of an invoice number key that could not be made, empty when there is none.
QString CompleteSchema(QSqlDatabase& db, Engine engine) {
    const auto run = [&db](const QString& statement, const QVariantList& values = {}) {
        QSqlQuery query(db);
        query.setForwardOnly(true);
        bool done = true;
        if (values.isEmpty()) {
            done = query.exec(statement);
        } else {
            done = query.prepare(statement);
            for (const QVariant& value : values) query.addBindValue(value);
            done = done && query.exec();
        }
        if (!done) throw Fault({}, query.lastError(), db.driver());
        return query;
    };
    for (const QString& statement : SchemaPreparation(engine)) run(statement);
    for (const TableDefinition& table : Tables()) {
        QSqlQuery info = run(ColumnListing(engine), {table.name});
        QStringList present;
        while (info.next()) present << info.value(0).toString();
        info.finish();
        if (present.isEmpty()) {
            run(CreateTableStatement(table, engine));
            continue;
        }
        for (const QString& column : table.columns) {
            if (present.contains(column, Qt::CaseInsensitive)) continue;
            try {
                run(AddColumnStatement(table.name, column, engine));
            } catch (const DbError& fault) {
                // A till whose role owns nothing meets books a newer version has not upgraded.
                if (fault.state() != QLatin1String("42501")) throw;
                throw DbError(QStringLiteral("帳冊伺服器上的資料表%1還沒有升級 (缺少欄位%2), "
                                             "這台收銀機的角色無法補上: 請維護人員以擁有者的身分"
                                             "執行一次 Talvorn --upgrade-books")
                                  .arg(table.name, column),
                              fault.state());
            }
        }
    }
    // Only the owner of a table may make its indexes, even one that is there already: a till
    // that connects as a role of its own skips the ones the owner made.
    QStringList indexes;
    if (engine == Engine::Server) {
        QSqlQuery present = run(
            QStringLiteral("SELECT indexname FROM pg_indexes WHERE schemaname = current_schema()"));
        while (present.next()) indexes << present.value(0).toString();
    }
    for (const QString& statement : IndexStatements()) {
        if (!indexes.contains(
                statement.section(QStringLiteral("EXISTS "), 1).section(u' ', 0, 0))) {
            run(statement);
        }
    }
    const QString keyNote =
        indexes.contains(InvoiceNumberKeyName()) ? QString() : EnsureInvoiceNumberKey(db);
    if (!indexes.contains(AllowanceNumberKeyName())) EnsureAllowanceNumberKey(db);
    return keyNote;
}

}  // namespace

void EnsureDatabase(const QString& path) {
    EnsureDatabase(FileBooks(path));
}

void EnsureDatabase(const Books& books) {
    const bool onServer = books.engine == Engine::Server;
    const bool created = !onServer && !QFileInfo::exists(books.location);
    const QString name = NextConnectionName();
    QString failure;
    QString note;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(
            onServer ? QStringLiteral("QPSQL") : QStringLiteral("QSQLITE"), name);
        if (onServer) {
            db.setConnectOptions(ServerConnectOptions(books.connectOptions, TillOf(books)));
        } else {
            db.setDatabaseName(books.location);
        }
        if (!db.open()) {
            const QSqlError error = db.lastError();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
            if (onServer) throw DbError(ConnectFault(books, error));
            failure = Fault({}, error).message();
        } else {
            db.transaction();
            try {
                note = CompleteSchema(db, books.engine);
                if (!db.commit()) failure = Fault({}, db.lastError()).message();
            } catch (const DbError& error) {
                failure = error.message();
            }
            if (!failure.isEmpty()) db.rollback();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    if (failure.isEmpty()) {
        if (!note.isEmpty() && books.log) books.log->write(note);
        return;
    }
    // Only a file made here is removed; an existing file holds the books, whatever its state.
    if (created) QFile::remove(books.location);
    throw DbError(
        (created ? QStringLiteral("無法建立資料庫: ") : QStringLiteral("資料庫無法補齊資料表: ")) +
        failure);
}

QString BoundText(const QString& text) {
    return text.isNull() ? QStringLiteral("") : text;
}
