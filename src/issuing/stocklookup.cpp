/*
 * Finds stock rows by a part of their name, words the log and warning texts about them, and clears
 * out rows that are used up. A search leaves the ordering to the query, then sorts again in the
 * program on engines whose order is not the one wanted.
 */
#include "issuing/stocklookup.h"

#include <algorithm>

#include "common/collation.h"
#include "common/numbers.h"
#include "db/database.h"
#include "db/dialect.h"

bool StockRow::exhausted() const {
    // A text that is not a number counts as 0, so a row without a quantity is exhausted too.
    return Val(quantity) <= 0;
}

QList<StockRow> SearchStockByName(Db& db, const QString& text, bool hideExhausted) {
    const BoundCondition name =
        Contains(db.engine(), QStringLiteral("品名"), text, Wildcards::AsTyped);
    // A part of a name cannot seek in the name index; it narrows the stock to a few rows.
    QString sql = QStringLiteral(
                      "SELECT s.品名,s.數量,s.單價,s.進貨日期,s.廠商,s.字軌,s.發票八碼,"
                      "s.出貨日期,s.流水號 ") +
                  MatchedRows(db.engine(), QStringLiteral("留抵"), QStringLiteral("留抵_品名"),
                              name.sql, hideExhausted ? QStringLiteral("s.數量 > 0") : QString());
    sql += NameOrderBy(db.engine(), QStringLiteral("s.品名"));
    RowReader query(db, sql, name.values);
    QList<StockRow> rows;
    while (query.next()) {
        // Filled by position: the SELECT list above and the fields of StockRow must keep the same
        // order.
        rows << StockRow{query.text(0), query.text(1), query.text(2), query.text(3), query.text(4),
                         query.text(5), query.text(6), query.text(7), query.text(8)};
    }
    if (NamesSortedByProgram(db.engine())) {
        // Stable, so rows of the same name stay in the order the query gave them.
        std::stable_sort(rows.begin(), rows.end(), [](const StockRow& a, const StockRow& b) {
            return CompareNames(a.name, b.name) < 0;
        });
    }
    return rows;
}

QString StockSearchMessage(const QString& text, qsizetype count) {
    return QStringLiteral("商品--搜尋") + text + QStringLiteral("(共") + QString::number(count) +
           QStringLiteral("筆)");
}

QString StockPickedMessage(const StockRow& row) {
    return QStringLiteral("商品--引用") + row.name + QStringLiteral("(代碼") + row.code + u')';
}

QString StockExhaustedMessage(const StockRow& row) {
    return QStringLiteral("商品--") + row.name + QStringLiteral("留抵數量低於零(") + row.quantity +
           u')';
}

void DeleteExhaustedStock(Db& db) {
    // A row whose 數量 is NULL stays, since the comparison is not true for it.
    db.exec(QStringLiteral("DELETE FROM 留抵 WHERE 數量 <= 0"));
}
