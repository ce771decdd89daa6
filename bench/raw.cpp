#include "raw.h"

#include <sqlite3.h>
#include <QFile>
#include <QSaveFile>

#include "core/settings.h"
#include "db/database.h"

RawConnection::RawConnection(const QString& path) {
    if (sqlite3_open_v2(path.toUtf8().constData(), &db_, SQLITE_OPEN_READWRITE, nullptr) !=
        SQLITE_OK) {
        throw DbError(QStringLiteral("bench: raw open failed"));
    }
    sqlite3_busy_timeout(db_, 5000);
    run(QStringLiteral("PRAGMA synchronous=FULL"));
}

RawConnection::~RawConnection() {
    sqlite3_close_v2(db_);
}

int RawConnection::run(const QString& sql, const QVariantList& values) {
    sqlite3_stmt* statement = nullptr;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(db_, text.constData(), int(text.size()), &statement, nullptr) !=
        SQLITE_OK) {
        throw DbError(QStringLiteral("bench: raw prepare failed: ") + sql);
    }
    for (int i = 0; i < values.size(); ++i) {
        const QVariant& v = values.at(i);
        if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong) {
            sqlite3_bind_int64(statement, i + 1, v.toLongLong());
        } else if (v.typeId() == QMetaType::Double) {
            sqlite3_bind_double(statement, i + 1, v.toDouble());
        } else {
            const QByteArray bytes = v.toString().toUtf8();
            sqlite3_bind_text(statement, i + 1, bytes.constData(), int(bytes.size()),
                              SQLITE_TRANSIENT);
        }
    }
    int rows = 0;
    const int columns = sqlite3_column_count(statement);
    int step;
    while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
        ++rows;
        for (int c = 0; c < columns; ++c) sqlite3_column_text(statement, c);
    }
    sqlite3_finalize(statement);
    if (step != SQLITE_DONE) throw DbError(QStringLiteral("bench: raw step failed: ") + sql);
    return rows;
}

void RawSettingsSave() {
    QFile current(SettingsFilePath());
    if (!current.open(QIODevice::ReadOnly)) throw DbError(QStringLiteral("bench: no settings"));
    const QByteArray bytes = current.readAll();
    QSaveFile file(SettingsFilePath());
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        throw DbError(QStringLiteral("bench: raw settings save failed"));
    }
}
