#pragma once

#include <QList>
#include <QString>
#include <QStringList>

struct Books;

// Stock rows whose name contains the keyword ("%" and "_" acting as wildcards), ordered by name,
// each as the nine texts of the stock list (the serial number last). Throws DbError.
QList<QStringList> SearchStock(const Books& books, const QString& keyword);

// The edited values of one stock row, and the quantity the list showed when it was picked.
struct StockEdit {
    QString serial, name, quantity, price, supplier, shownQuantity;
};
// Writes name, price and supplier of the row, and changes its quantity by what the edit changed
// (a sale on another till meanwhile is kept); returns why nothing was written (a quantity or
// price that is not a number, a row deleted meanwhile), empty when written, with the quantity the
// row now holds. Throws DbError.
QString UpdateStockRow(const Books& books, const StockEdit& edit,
                       QString* storedQuantity = nullptr);
// How a stored number shows in the stock list.
QString StockNumberText(const QString& typed);

// The sum of price × quantity over the rows with a quantity other than zero; a row without a
// price counts 0. Throws DbError.
double StockValuation(const Books& books);
// "留抵金額合計: " and the sum with thousands separators and two decimals.
QString StockValuationText(double sum);
