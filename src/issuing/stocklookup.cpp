#include "issuing/stocklookup.h"

#include "common/numbers.h"
#include "db/database.h"
#include "issuing/lookuppattern.h"

bool StockRow::exhausted() const {
    return Val(quantity) <= 0;
}

QList<StockRow> SearchStockByName(const QString& text, bool hideExhausted) {
    Db db;
    // A part of a name cannot use the name index; walking that index in name order would read
    // every row out of order, so the table is read straight through and the matches sorted.
    QString sql = QStringLiteral(
        "SELECT [品名],[數量],[單價],[進貨日期],[廠商],[字軌],[發票八碼],[出貨日期],[流水號] "
        "FROM [留抵] NOT INDEXED WHERE [品名] LIKE ? ESCAPE ?");
    if (hideExhausted) sql += QStringLiteral(" AND [數量] > 0");
    sql += QStringLiteral(" ORDER BY [品名]");
    QSqlQuery query = db.exec(sql, {ContainsPattern(text), QString(kLikeEscape)});
    QList<StockRow> rows;
    while (query.next()) {
        rows << StockRow{TextOf(query.value(0)), TextOf(query.value(1)), TextOf(query.value(2)),
                         TextOf(query.value(3)), TextOf(query.value(4)), TextOf(query.value(5)),
                         TextOf(query.value(6)), TextOf(query.value(7)), TextOf(query.value(8))};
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

void DeleteExhaustedStock() {
    Db db;
    db.exec(QStringLiteral("DELETE FROM [留抵] WHERE [數量] <= 0"));
}
