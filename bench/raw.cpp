/*
 * Runs SQL on a bare SQLite connection and repeats a settings save and a log append with plain Qt
 * file calls. A statement is compiled by prepare, then bound, run and read to its end by step, and
 * finalized by whoever prepared it. Failures are thrown as DbError, which the bench's main loop
 * catches for each action, so one failure does not end the run.
 */
#include "raw.h"

#include <sqlite3.h>
#include <QDir>
#include <QFile>
#include <QSaveFile>

#include "common/cp950.h"
#include "core/activitylog.h"
#include "core/settings.h"
#include "db/database.h"
#include "db/schema.h"

RawConnection::RawConnection(const QString& path) {
    if (sqlite3_open_v2(path.toUtf8().constData(), &db_, SQLITE_OPEN_READWRITE, nullptr) !=
        SQLITE_OK) {
        throw DbError(QStringLiteral("bench: raw open failed"));
    }
    // A lock held by another connection is waited for up to 5000 ms before a statement fails as
    // busy.
    sqlite3_busy_timeout(db_, 5000);
    run(QStringLiteral("PRAGMA synchronous=FULL"));
}

RawConnection::~RawConnection() {
    sqlite3_close_v2(db_);
}

// The caller owns the statement and must finalize it, except after step has thrown.
sqlite3_stmt* RawConnection::prepare(const QString& sql) {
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
    // A reset makes the statement ready to run again but keeps its old bindings, so each list from
    // runEach must give a value for every parameter.
    sqlite3_reset(statement);
    for (int i = 0; i < values.size(); ++i) {
        const QVariant& v = values.at(i);
        if (v.isNull()) {
            // SQLite numbers parameters from 1, the list from 0: values.at(0) goes to parameter 1.
            sqlite3_bind_null(statement, i + 1);
        } else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong) {
            sqlite3_bind_int64(statement, i + 1, v.toLongLong());
        } else if (v.typeId() == QMetaType::Double) {
            sqlite3_bind_double(statement, i + 1, v.toDouble());
        } else {
            const QByteArray bytes = v.toString().toUtf8();
            // SQLite must take its own copy, since bytes is gone before the statement is stepped.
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
            // The text is fetched even when no caller wants it, so that reading the result is part
            // of the time measured.
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, c));
            if (first && rows == 1) *first << QString::fromUtf8(text);
        }
    }
    if (result != SQLITE_DONE) {
        // Finalized here because the throw skips the finalize in run, firstRow and runEach.
        sqlite3_finalize(statement);
        throw DbError(QStringLiteral("bench: raw step failed: ") + sql);
    }
    return rows;
}

int RawConnection::run(const QString& sql, const QVariantList& values) {
    sqlite3_stmt* statement = prepare(sql);
    const int rows = step(statement, values, sql);
    sqlite3_finalize(statement);
    return rows;
}

QStringList RawConnection::firstRow(const QString& sql, const QVariantList& values) {
    sqlite3_stmt* statement = prepare(sql);
    QStringList first;
    step(statement, values, sql, &first);
    sqlite3_finalize(statement);
    return first;
}

// Opens no transaction: unless the caller has begun one, each row is committed on its own.
void RawConnection::runEach(const QString& sql, const QList<QVariantList>& rows) {
    sqlite3_stmt* statement = prepare(sql);
    for (const QVariantList& values : rows) step(statement, values, sql);
    sqlite3_finalize(statement);
}

// After runEach this counts the last row's statement alone, not the sum over the rows.
int RawConnection::changes() const {
    return sqlite3_changes(db_);
}

void RawSettingsSave() {
    QFile current(SettingsFilePath());
    if (!current.open(QIODevice::ReadOnly)) throw DbError(QStringLiteral("bench: no settings"));
    const QByteArray bytes = current.readAll();
    // QSaveFile writes to a temporary file and replaces the settings only in commit, so a failed
    // write leaves the old file whole.
    QSaveFile file(SettingsFilePath());
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        throw DbError(QStringLiteral("bench: raw settings save failed"));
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

// The row follows the order of columns, as step binds by position. With columns A, B and only B
// given, A gets 0.0 or empty text and B its value; given names that are not in columns are
// ignored.
QVariantList RawRow(const QStringList& columns, const QHash<QString, QVariant>& given) {
    QVariantList row;
    for (const QString& column : columns) {
        row << given.value(column, IsNumberColumn(column) ? QVariant(0.0) : QVariant(QString("")));
    }
    return row;
}
