/*
 * Lets several tills share one set of books: unique indexes refuse a repeated invoice or allowance
 * number, locks make competing transactions wait, and a commit whose answer was lost is looked up
 * afterwards. The two Ensure functions work on a bare QSqlDatabase; the lock functions take a Db
 * and do nothing unless its engine is the server. Those locks last until the surrounding
 * transaction ends, so they belong inside one, ahead of the reads and writes they protect.
 */
#include "db/tills.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <algorithm>

#include "core/activitylog.h"
#include "db/database.h"
#include "db/schema.h"

namespace {

// Listed by name in the log; more than this are counted.
constexpr int kNamedDuplicates = 20;

QSqlQuery Run(QSqlDatabase& db, const QString& statement) {
    QSqlQuery query(db);
    if (!query.exec(statement)) {
        throw DbError(QStringLiteral("資料庫無法建立索引: ") +
                      query.lastError().databaseText().trimmed());
    }
    return query;
}

// The numbers held by more than one row, as "年度 月份 字軌發票八碼 (n 筆)".
QStringList DuplicateNumbers(QSqlDatabase& db) {
    QSqlQuery rows = Run(db, QStringLiteral("SELECT 年度,月份,字軌,發票八碼,COUNT(*) FROM 銷項 "
                                            "GROUP BY 年度,月份,字軌,發票八碼 HAVING COUNT(*)>1 "
                                            "ORDER BY 年度,月份,字軌,發票八碼"));
    QStringList numbers;
    while (rows.next()) {
        numbers << QStringLiteral("%1 %2 %3%4 (%5 筆)")
                       .arg(rows.value(0).toString(), rows.value(1).toString(),
                            rows.value(2).toString(), rows.value(3).toString(),
                            rows.value(4).toString());
    }
    return numbers;
}

}  // namespace

// The same name is written out in the CREATE statement of EnsureInvoiceNumberKey, so a change here
// must be made there too.
QString InvoiceNumberKeyName() {
    return QStringLiteral("銷項_號碼唯一");
}

QString EnsureInvoiceNumberKey(QSqlDatabase& db) {
    // A failed statement would spoil the surrounding transaction on a server; the savepoint
    // keeps the rest of the upgrade.
    Run(db, QStringLiteral("SAVEPOINT 號碼唯一"));
    QSqlQuery key(db);
    if (key.exec(QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS 銷項_號碼唯一 ON 銷項 "
                                "(年度, 月份, 字軌, 發票八碼)"))) {
        Run(db, QStringLiteral("RELEASE 號碼唯一"));
        // The key serves the lookups the plain index served.
        Run(db, QStringLiteral("DROP INDEX IF EXISTS 銷項_號碼"));
        return {};
    }
    const QString failure = key.lastError().databaseText().trimmed();
    key.finish();
    Run(db, QStringLiteral("ROLLBACK TO 號碼唯一"));
    // ROLLBACK TO undoes the work but leaves the savepoint standing; RELEASE removes it.
    Run(db, QStringLiteral("RELEASE 號碼唯一"));
    const QStringList duplicates = DuplicateNumbers(db);
    // Without repeated numbers the failure had some other cause, so its text, kept from before the
    // rollback, is thrown.
    if (duplicates.isEmpty()) throw DbError(QStringLiteral("資料庫無法建立索引: ") + failure);
    Run(db, QStringLiteral("CREATE INDEX IF NOT EXISTS 銷項_號碼 ON 銷項 (年度, 月份, 字軌, "
                           "發票八碼)"));
    QString named = duplicates.mid(0, kNamedDuplicates).join(QStringLiteral(", "));
    // With 25 repeated numbers the first 20 are named and the line ends with the total, 25.
    if (duplicates.size() > kNamedDuplicates) {
        named += QStringLiteral(" 等共 %1 個號碼").arg(duplicates.size());
    }
    return QStringLiteral(
               "帳冊--銷項有重複的發票號碼, 多台收銀機同時開立時無法保證號碼不重複; "
               "請在發票資料修正刪除多餘的一筆: ") +
           named;
}

QString AllowanceNumberKeyName() {
    return QStringLiteral("折讓_單號唯一");
}

void EnsureAllowanceNumberKey(QSqlDatabase& db) {
    if (db.driverName() == u"QSQLITE") {
        QSqlQuery made(db);
        made.prepare(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type='index' AND name=?"));
        made.addBindValue(AllowanceNumberKeyName());
        // An index already there means the rows were marked before; returning here spares the file
        // the update of the whole table.
        if (made.exec() && made.next()) return;
    }
    // When rows 5, 6 and 9 share a number, 5 gets '1' and the others ''. The index covers just the
    // '1' rows, so further item lines may repeat the number.
    Run(db, QStringLiteral("UPDATE 折讓 SET 單號首筆=CASE WHEN 流水號 IN (SELECT MIN(流水號) FROM "
                           "折讓 GROUP BY 折讓單號) THEN '1' ELSE '' END"));
    Run(db, QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS %1 ON 折讓 (折讓單號) WHERE "
                           "單號首筆='1'")
                .arg(AllowanceNumberKeyName()));
}

void LockRowsInOrder(Db& db, const QString& table, const QList<qint64>& keys) {
    if (db.engine() != Engine::Server) return;
    QList<qint64> ordered;
    for (const qint64 key : keys) {
        // Keys 7, 0, 3, 7 end up as 3, 7 and give two placeholders.
        if (key > 0 && !ordered.contains(key)) ordered << key;
    }
    if (ordered.isEmpty()) return;
    std::sort(ordered.begin(), ordered.end());
    QVariantList values;
    for (const qint64 key : std::as_const(ordered)) values << key;
    // The server locks the rows as the sort hands them up, in key order.
    db.exec(QStringLiteral("SELECT 流水號 FROM %1 WHERE 流水號 IN (%2) ORDER BY 流水號 FOR UPDATE")
                .arg(table, Placeholders(ordered.size())),
            values);
}

void CommitOrFindOut(Transaction& transaction,
                     const std::function<std::optional<bool>()>& committed) {
    try {
        transaction.commit();
    } catch (const DbError& fault) {
        if (!fault.connectionLost()) throw;
        // Having no function to ask counts as having no answer. An empty optional equals neither
        // true nor false, so it falls through both tests below to the unknown-commit error.
        const std::optional<bool> done = committed ? committed() : std::nullopt;
        if (done == true) {
            if (ActivityLog* log = transaction.db().books().log) {
                log->write(
                    QStringLiteral("帳冊--與伺服器的連線在確認寫入時中斷, 重新連線後查明已經寫入"));
            }
            return;
        }
        if (done == false) throw;
        // 08007 is the SQLSTATE for a transaction whose outcome is unknown.
        throw DbError(CommitUnknownText(), QStringLiteral("08007"));
    }
}

QString CommitUnknownText() {
    return QStringLiteral(
        "與帳冊伺服器的連線在確認寫入時中斷, 目前無法確定是否已經記錄; 請不要重印, "
        "伺服器恢復後重新啟動程式, 並在發票查詢確認這一號的狀態。");
}

void OneTillAtATime(Db& db, const QString& step) {
    if (db.engine() != Engine::Server) return;
    // hashtext turns the step's name into the lock's number; two names with the same hash would
    // merely wait for each other.
    db.exec(QStringLiteral("SELECT pg_advisory_xact_lock(hashtext(?))"), {step});
}
