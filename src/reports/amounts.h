#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

struct Books;

// A period's sums by tax type, in single precision as the tax return figures are kept.
struct PeriodSums {
    float salesTaxable = 0, salesTax = 0, salesZero = 0, salesExempt = 0;
    float purchTaxable = 0, purchTax = 0, purchZero = 0, purchExempt = 0;
    float salesSubtotal() const { return salesTaxable + salesZero + salesExempt; }
    float purchSubtotal() const { return purchTaxable + purchZero + purchExempt; }
};

// The listed rows of a period: the issued sales (date, buyer number, track, number, untaxed,
// tax, status, and the buyer's name for the tool tip) and every purchase (date, supplier, track,
// number, untaxed, tax, tax type), each followed by the period's allowances on them with
// negative amounts and the original's tax type + "折讓".
struct PeriodRows {
    QList<QStringList> sales, purchases;
};

enum class AmountTable { Sales, Purchases };
// Called after each row read: the table, rows done and rows in the table. It may let window
// events run.
using AmountProgress = std::function<void(AmountTable table, int done, int total)>;

// Walks the period's sales and purchases and sums them, less the allowances dated in the period
// (sales less sales allowances, purchases less purchase allowances, as the tax return has them).
// Throws DbError.
PeriodSums SumPeriod(const Books& books, const QString& year, const QString& period,
                     PeriodRows* rows, const AmountProgress& progress = {});

// One row of the summary: five cells and the colour of its text (invalid: the default).
struct SummaryRow {
    QStringList cells;
    QColor colour;
};
// The eleven summary rows.
QList<SummaryRow> SummaryRows(const PeriodSums& sums);
// "#,###,##0.00" of a sum first written with at most seven significant digits.
QString SumFigure(float value);

// The period page's path and lines.
QString PeriodPagePath(const QString& year, const QString& period);
QStringList PeriodPageLines(const QString& companyName, const QString& year, const QString& period,
                            const QList<SummaryRow>& summary, const QString& todayRoc);
