/*
 * Runs SQL statements straight through SQLite or libpq and writes the settings and log files
 * directly, giving bare costs to set beside the program's own. A RawConnection picks its side
 * once, in its constructor: with server_ set, statements go to runOnServer, otherwise through
 * prepare, step and sqlite3_finalize. An SQLite handle belongs to its RawConnection, while the
 * server connection is shared and outlives them. Failures leave as DbError.
 */
#include "raw.h"

#include <libpq-fe.h>
#include <sqlite3.h>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QSaveFile>
#include <optional>
#include <vector>

#include "common/cp950.h"
#include "core/activitylog.h"
#include "core/books.h"
#include "core/settings.h"
#include "db/database.h"
#include "db/schema.h"

namespace {

// The run's bare server connection and the statements prepared on it, by their SQL.
struct RawServer {
    QString conninfo;
    PGconn* connection = nullptr;
    QHash<QString, QByteArray> prepared;
};
RawServer& Server() {
    static RawServer server;
    return server;
}

PGconn* ServerConnection(const QString& conninfo) {
    RawServer& server = Server();
    if (server.connection && server.conninfo == conninfo) return server.connection;
    // Also forgets the names prepared on the old connection, which mean nothing on a new one. A
    // RawConnection made for the old conninfo must not be used after this.
    CloseRawServerConnection();
    server.connection = PQconnectdb(conninfo.toUtf8().constData());
    if (PQstatus(server.connection) != CONNECTION_OK) {
        const QString error = QString::fromUtf8(PQerrorMessage(server.connection));
        CloseRawServerConnection();
        throw DbError(QStringLiteral("bench: raw server connection failed: ") + error);
    }
    server.conninfo = conninfo;
    return server.connection;
}

// The ? markers numbered as the server wants them (the bench's statements quote no "?").
QByteArray Numbered(const QString& sql) {
    // "a=? AND b=?" becomes "a=$1 AND b=$2"; the count starts again for each statement.
    QString numbered;
    int marker = 0;
    for (const QChar c : sql) {
        if (c == u'?') {
            numbered += u'$' + QString::number(++marker);
        } else {
            numbered += c;
        }
    }
    return numbered.toUtf8();
}

// A value as the program sends it to the server: whole numbers and doubles in their shortest
// exact form, a null without text.
std::optional<QByteArray> ServerText(const QVariant& v) {
    if (v.isNull()) return std::nullopt;
    if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong) {
        return QByteArray::number(v.toLongLong());
    }
    if (v.typeId() == QMetaType::Double) {
        return QByteArray::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
    }
    return v.toString().toUtf8();
}

}  // namespace

RawConnection::RawConnection(const Books& books) {
    if (books.engine == Engine::Server) {
        server_ = ServerConnection(books.location);
        return;
    }
    // Without the create flag a missing file is an error here, not a new empty database.
    if (sqlite3_open_v2(books.location.toUtf8().constData(), &db_, SQLITE_OPEN_READWRITE,
                        nullptr) != SQLITE_OK) {
        throw DbError(QStringLiteral("bench: raw open failed"));
    }
    sqlite3_busy_timeout(db_, 5000);
    run(QStringLiteral("PRAGMA synchronous=FULL"));
}

RawConnection::~RawConnection() {
    if (db_) sqlite3_close_v2(db_);
}

int RawConnection::runOnServer(const QString& sql, const QVariantList& values, QStringList* first) {
    PGresult* result = nullptr;
    if (values.isEmpty()) {
        // Without values the text goes as it stands, unprepared and with no markers renumbered:
        // BEGIN or COMMIT, for example.
        result = PQexec(server_, sql.toUtf8().constData());
    } else {
        // operator[] adds an empty entry for a new statement, and the count below already includes
        // it, so the first name made is bench_raw_1. An empty name means not yet prepared.
        QByteArray& name = Server().prepared[sql];
        if (name.isEmpty()) {
            const QByteArray made = "bench_raw_" + QByteArray::number(Server().prepared.size());
            PGresult* prepared =
                PQprepare(server_, made.constData(), Numbered(sql).constData(), 0, nullptr);
            const bool ok = PQresultStatus(prepared) == PGRES_COMMAND_OK;
            PQclear(prepared);
            if (!ok) {
                // The empty entry goes too, so that the names keep in step with the count and a
                // later call prepares the statement again.
                Server().prepared.remove(sql);
                throw DbError(QStringLiteral("bench: raw prepare failed: ") + sql + u' ' +
                              QString::fromUtf8(PQerrorMessage(server_)));
            }
            name = made;
        }
        // texts owns the bytes that parameters points into, so it has to live until the statement
        // has run. A null pointer sends SQL NULL; no lengths are passed, since the values go as
        // zero-terminated text.
        std::vector<std::optional<QByteArray>> texts;
        std::vector<const char*> parameters;
        texts.reserve(std::size_t(values.size()));
        for (const QVariant& value : values) {
            texts.push_back(ServerText(value));
            parameters.push_back(texts.back() ? texts.back()->constData() : nullptr);
        }
        result = PQexecPrepared(server_, name.constData(), int(parameters.size()),
                                parameters.data(), nullptr, nullptr, 0);
    }
    const ExecStatusType status = PQresultStatus(result);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        const QString error = QString::fromUtf8(PQresultErrorMessage(result));
        PQclear(result);
        throw DbError(QStringLiteral("bench: raw statement failed: ") + sql + u' ' + error);
    }
    const int rows = PQntuples(result);
    const int columns = PQnfields(result);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            // Converted even when the caller wants no texts, so the cost of reading the whole
            // result is always included.
            const QString text = QString::fromUtf8(PQgetvalue(result, r, c));
            if (first && r == 0) *first << text;
        }
    }
    // The count comes as text, empty for a statement such as BEGIN, which toInt turns into 0.
    changes_ = QByteArray(PQcmdTuples(result)).toInt();
    PQclear(result);
    return rows;
}

sqlite3_stmt* RawConnection::prepare(const QString& sql) {
    // The caller owns the statement and has to finalize it, unless step throws, which finalizes it
    // first.
    sqlite3_stmt* statement = nullptr;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(db_, text.constData(), int(text.size()), &statement, nullptr) !=
        SQLITE_OK) {
        throw DbError(QStringLiteral("bench: raw prepare failed: ") + sql);
    }
    return statement;
}

int RawConnection::step(sqlite3_stmt* statement, const QVariantList& values, const QString& sql,
                        QStringList* first) {
    // A statement that has been stepped takes no new bindings until it is reset. Bindings outlive
    // the reset, so each list given to runEach has to fill the same markers.
    sqlite3_reset(statement);
    for (int i = 0; i < values.size(); ++i) {
        const QVariant& v = values.at(i);
        if (v.isNull()) {
            sqlite3_bind_null(statement, i + 1);
        } else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong) {
            sqlite3_bind_int64(statement, i + 1, v.toLongLong());
        } else if (v.typeId() == QMetaType::Double) {
            sqlite3_bind_double(statement, i + 1, v.toDouble());
        } else {
            // bytes ends with this block, so SQLITE_TRANSIENT makes SQLite keep its own copy.
            const QByteArray bytes = v.toString().toUtf8();
            sqlite3_bind_text(statement, i + 1, bytes.constData(), int(bytes.size()),
                              SQLITE_TRANSIENT);
        }
    }
    int rows = 0;
    const int columns = sqlite3_column_count(statement);
    int result;
    while ((result = sqlite3_step(statement)) == SQLITE_ROW) {
        ++rows;
        for (int c = 0; c < columns; ++c) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, c));
            if (first && rows == 1) *first << QString::fromUtf8(text);
        }
    }
    if (result != SQLITE_DONE) {
        // run, firstRow and runEach finalize only after a normal return, so a failed step has to
        // free the statement itself.
        sqlite3_finalize(statement);
        throw DbError(QStringLiteral("bench: raw step failed: ") + sql);
    }
    return rows;
}

int RawConnection::run(const QString& sql, const QVariantList& values) {
    if (server_) return runOnServer(sql, values, nullptr);
    sqlite3_stmt* statement = prepare(sql);
    const int rows = step(statement, values, sql);
    sqlite3_finalize(statement);
    return rows;
}

QStringList RawConnection::firstRow(const QString& sql, const QVariantList& values) {
    QStringList first;
    if (server_) {
        runOnServer(sql, values, &first);
        return first;
    }
    sqlite3_stmt* statement = prepare(sql);
    step(statement, values, sql, &first);
    sqlite3_finalize(statement);
    return first;
}

void RawConnection::runEach(const QString& sql, const QList<QVariantList>& rows) {
    if (server_) {
        // The statement is prepared for the first list and found by its SQL for the rest. No
        // transaction is opened on either side: outside one of the caller's, each list commits by
        // itself.
        for (const QVariantList& values : rows) runOnServer(sql, values, nullptr);
        return;
    }
    sqlite3_stmt* statement = prepare(sql);
    for (const QVariantList& values : rows) step(statement, values, sql);
    sqlite3_finalize(statement);
}

int RawConnection::changes() const {
    // The SQLite count stays that of the last INSERT, UPDATE or DELETE; a read does not reset it.
    return server_ ? changes_ : sqlite3_changes(db_);
}

void CloseRawServerConnection() {
    RawServer& server = Server();
    if (server.connection) PQfinish(server.connection);
    server = RawServer{};
}

void RawSettingsSave() {
    QFile current(SettingsFilePath());
    if (!current.open(QIODevice::ReadOnly)) throw DbError(QStringLiteral("bench: no settings"));
    RawReplaceFile(SettingsFilePath(), current.readAll());
}

void RawReplaceFile(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and puts it in place on commit, so a failed or short
    // write leaves the old file as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        throw DbError(QStringLiteral("bench: raw file not written: ") + path);
    }
}

void RawLogLine(const QString& line) {
    QDir().mkpath(LogFolder());
    QFile file(LogFilePath());
    const QByteArray bytes = Cp950Encode(line) + "\r\n";
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append) || file.write(bytes) != bytes.size()) {
        throw DbError(QStringLiteral("bench: raw log line not written"));
    }
}

QVariantList RawRow(const QStringList& columns, const QHash<QString, QVariant>& given) {
    QVariantList row;
    for (const QString& column : columns) {
        // The row follows the order of columns; a given name that is not among them is ignored.
        // The 0.0 is a double, so step binds it as a number and not as text.
        row << given.value(column, IsNumberColumn(column) ? QVariant(0.0) : QVariant(QString("")));
    }
    return row;
}
