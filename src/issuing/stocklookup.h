#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class Db;

// One row of the stock list, as texts in the list's column order.
struct StockRow {
    QString name, quantity, price, purchaseDate, supplier, track, number, saleDate, code;
    QStringList texts() const {
        return {name, quantity, price, purchaseDate, supplier, track, number, saleDate, code};
    }
    // A quantity of 0 or below, which a take-over warns about.
    bool exhausted() const;
};

// Stock rows whose name contains the text, taken literally, ordered by name; with hideExhausted
// only rows with a quantity above 0. Throws DbError.
QList<StockRow> SearchStockByName(Db& db, const QString& text, bool hideExhausted);

QString StockSearchMessage(const QString& text, qsizetype count);
QString StockPickedMessage(const StockRow& row);
// The warning for a row taken over at a quantity of 0 or below.
QString StockExhaustedMessage(const StockRow& row);

// Deletes every stock row with a quantity of 0 or below. Throws DbError.
void DeleteExhaustedStock(Db& db);
