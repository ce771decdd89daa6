/*
 * Folds a list of stock changes into one UPDATE whose CASE picks each row's gain by its code.
 * Values are bound by position, so they are gathered as the placeholders stand: code and amount
 * pairs, the date if given, then the codes of the WHERE.
 */
#include "issuing/stockchange.h"

#include <algorithm>

#include "db/database.h"
#include "db/schema.h"

void ChangeStock(Db& db, const QList<std::pair<double, double>>& codeAndAmount,
                 const QString& shippedOn) {
    QList<std::pair<double, double>> rows;
    for (const auto& [code, amount] : codeAndAmount) {
        if (code == 0 || amount == 0) continue;
        // A CASE stops at its first match: {7, -2} and {7, -3} as two branches would take only 2
        // from row 7; merged they take 5.
        const auto same = std::find_if(rows.begin(), rows.end(),
                                       [code](const auto& row) { return row.first == code; });
        if (same == rows.end()) {
            rows.append({code, amount});
        } else {
            same->second += amount;
        }
    }
    if (rows.isEmpty()) return;
    QString cases;
    QVariantList values;
    for (const auto& [code, amount] : std::as_const(rows)) {
        cases += QStringLiteral(" WHEN ? THEN 數量+?");
        values << code << amount;
    }
    QString sql =
        QStringLiteral("UPDATE 留抵 SET 數量=CASE 流水號") + cases + QStringLiteral(" END");
    if (!shippedOn.isNull()) {
        sql += QStringLiteral(", 出貨日期=?");
        values << shippedOn;
    }
    // Without this limit, rows outside the list would match no branch and get NULL as their 數量.
    for (const auto& row : std::as_const(rows)) values << row.first;
    db.change(sql + QStringLiteral(" WHERE 流水號 IN (%1)").arg(Placeholders(rows.size())), values);
}
