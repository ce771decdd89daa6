#include "purchases/stockstore.h"

#include "common/collation.h"
#include "common/cp950.h"
#include "common/numbers.h"
#include "db/database.h"
#include "db/dialect.h"

QList<QStringList> SearchStock(const Books& books, const QString& keyword) {
    Db db(books);
    const BoundCondition name =
        Contains(db.engine(), QStringLiteral("品名"), keyword, Wildcards::Match);
    // A part of a name cannot use the name index: the table is read straight through, and the
    // rows are sorted here, where each name's sort key is made once.
    QList<QStringList> rows =
        TextRows(db,
                 QStringLiteral("SELECT 進貨日期,品名,數量,單價,廠商,字軌,"
                                "發票八碼,出貨日期,流水號 FROM 留抵") +
                     ScanHint(db.engine()) + QStringLiteral(" WHERE ") + name.sql,
                 name.values, 9);
    SortByName(rows, 1);
    return rows;
}

QString UpdateStockRow(const Books& books, const StockEdit& edit, QString* storedQuantity) {
    if (!IsSingleNumber(edit.quantity)) return QStringLiteral("留抵數必需是數字");
    if (!IsSingleNumber(edit.price)) return QStringLiteral("單一進價必需是數字");
    for (const auto& [what, text] : {std::pair{QStringLiteral("品名"), edit.name},
                                     std::pair{QStringLiteral("廠商"), edit.supplier}}) {
        if (const QString refusal = UnprintableRefusal(what, text); !refusal.isEmpty()) {
            return refusal;
        }
    }
    Db db(books);
    Transaction transaction(db);
    const int updated = db.change(
        QStringLiteral(
            "UPDATE 留抵 SET 品名=?,數量=COALESCE(數量,0)+?,單價=?,廠商=? WHERE 流水號=?"),
        {BoundText(edit.name), Val(edit.quantity) - Val(edit.shownQuantity), Val(edit.price),
         BoundText(edit.supplier), edit.serial.toLongLong()});
    if (updated != 1) return QStringLiteral("這一筆留抵已被刪除, 請重新查詢");
    {
        RowReader row(db, QStringLiteral("SELECT 數量 FROM 留抵 WHERE 流水號=?"),
                      {edit.serial.toLongLong()});
        if (storedQuantity && row.next()) *storedQuantity = row.text(0);
    }
    transaction.commit();
    return {};
}

QString StockNumberText(const QString& typed) {
    return TextOf(Val(typed));
}

double StockValuation(const Books& books) {
    Db db(books);
    // Summed where the rows are: on the server no row need travel. An empty or missing price
    // counts as 0.
    RowReader sum(db, QStringLiteral("SELECT SUM(數量*單價) FROM 留抵 WHERE 數量 <> 0"));
    return sum.next() ? sum.number(0) : 0.0;
}

QString StockValuationText(double sum) {
    return QStringLiteral("留抵金額合計: ") + GroupedTwoDecimals(sum);
}
