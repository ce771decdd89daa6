#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>

struct Books;

// One stored row of a box as the filing window lists it.
struct BoxRow {
    QString date, track, number;
    QString buyer, buyerName;
    QString amount, tax;  // "0" for a void invoice, whatever its row holds
    QString status, serial;
};

// Counts by status and the four sums of a box; sums are 32-bit and rounded after each addition.
struct BoxFigures {
    int taxable = 0, exempt = 0, zeroRated = 0, voided = 0, blank = 0, rows = 0;
    std::int32_t untaxedSum = 0, exemptSum = 0, zeroSum = 0, taxSum = 0;
};

// sum + value rounded to a whole number, halves to the even neighbour, held within 32 bits.
std::int32_t AddRounded(std::int32_t sum, double value);

// The first failing check of the typed box, in the operator's words; empty when all pass.
// The track is expected upper-cased already.
QString BoxInputRefusal(const QString& year, const QString& track, const QString& firstNumber);

// The stored rows of one year, period and track from the first number on, in number order, at
// most count of them. Throws DbError.
QList<BoxRow> ReadBox(const Books& books, const QString& year, const QString& period,
                      const QString& track, const QString& firstNumber, int count);

// Counts and sums the rows as listed: the status selects the count, the amount and tax cells add
// to the sums of their status.
BoxFigures CountBox(const QList<BoxRow>& rows);

// The statistics line of a calculated box: year, period, first and last number, five counts, the
// number of rows and four sums.
QStringList StatisticsRow(const QString& year, const QString& period, const QString& track,
                          const QString& firstNumber, const QList<BoxRow>& rows);

// The ten column sums of the statistics lines, from "應稅" to "稅金合計".
QList<std::int32_t> StatisticsTotals(const QList<QStringList>& statisticsRows);

// The filled item slots of one sales row: name, quantity, price, cost, subtotal, code each; none
// when the row is gone. Throws DbError.
struct InvoiceItems {
    bool found = false;
    QList<QStringList> items;
};
InvoiceItems ReadInvoiceItems(const Books& books, const QString& serial);
