/*
 * Searches the customer table by name or business number, words the log lines for a search and a
 * pick, and sets the running totals back to zero.
 */
#include "issuing/customerlookup.h"

#include "db/database.h"
#include "db/dialect.h"

QList<CustomerRow> SearchCustomers(Db& db, CustomerField field, const QString& text) {
    const BoundCondition found = Contains(
        db.engine(),
        field == CustomerField::Name ? QStringLiteral("客戶名稱") : QStringLiteral("客戶統編"),
        text, Wildcards::AsTyped);
    RowReader query(db,
                    QStringLiteral("SELECT 客戶名稱,客戶統編,交易統計,交易日期,流水號 FROM 客戶 "
                                   "WHERE ") +
                        found.sql,
                    found.values);
    QList<CustomerRow> rows;
    while (query.next()) {
        // The indexes follow the SELECT's column order, so a column moved there must move here
        // too.
        rows << CustomerRow{query.text(0), query.text(1), query.text(2), query.text(3),
                            query.text(4)};
    }
    return rows;
}

QString CustomerSearchMessage(CustomerField field, const QString& text, qsizetype count) {
    const QString n = QString::number(count);
    if (field == CustomerField::Name) {
        // Three hits for 王 read 客戶--搜尋名稱[王]共3筆; a number search leaves the text bare and puts the
        // count in brackets instead.
        return QStringLiteral("客戶--搜尋名稱[") + text + QStringLiteral("]共") + n +
               QStringLiteral("筆");
    }
    return QStringLiteral("客戶--搜尋統編") + text + QStringLiteral("(共") + n +
           QStringLiteral("筆)");
}

QString CustomerPickedMessage(const CustomerRow& row) {
    return QStringLiteral("客戶--引用") + row.name + u'=' + row.businessNumber +
           QStringLiteral("(代碼") + row.code + u')';
}

void ResetCustomerTotals(Db& db) {
    // Without a WHERE this reaches the whole table; the last invoice date is left as it is.
    db.exec(QStringLiteral("UPDATE 客戶 SET 交易統計=0"));
}
