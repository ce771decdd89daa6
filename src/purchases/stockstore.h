#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Stock rows whose name contains the keyword ("%" and "_" acting as wildcards), ordered by name,
// each as the nine texts of the stock list (the serial number last). Throws DbError.
QList<QStringList> SearchStock(const QString& keyword);

// The edited values of one stock row.
struct StockEdit {
    QString serial, name, quantity, price, supplier;
};
// Writes name, quantity, price and supplier of the row; returns why nothing was written (a
// quantity or price that is not a number), empty when written. Throws DbError.
QString UpdateStockRow(const StockEdit& edit);
// How a stored number shows in the stock list.
QString StockNumberText(const QString& typed);

// The sum of price × quantity over the rows with a quantity other than zero; a row without a
// price counts 0. Throws DbError.
double StockValuation();
// "留抵金額合計: " and the sum with thousands separators and two decimals.
QString StockValuationText(double sum);
