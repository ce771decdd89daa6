#pragma once

#include <QList>
#include <QString>

struct Books;
struct SalesRange;

// One bar of a sales chart and one line of its table.
struct SalesLine {
    QString label;
    QString detail = {};  // a customer's business number
    int invoices = 0;
    double quantity = 0;  // items: the quantity sold
    double untaxed = 0, tax = 0;
};

// An issued tax type's invoices in the range, and the allowances on them dated in it.
struct TaxTypeFigures {
    QString type;  // 應稅, 零稅 or 免稅
    int invoices = 0;
    double untaxed = 0, tax = 0;
    double allowanceUntaxed = 0, allowanceTax = 0;
    double netUntaxed() const { return untaxed - allowanceUntaxed; }
    double netTax() const { return tax - allowanceTax; }
};

enum class SalesBy { Day, Month };

// How many items and customers the charts name; the rest are summed into one line.
constexpr int kTopCount = 20;

// The issued sales of a range (voids left out) summed for the charts: by day or month with
// every day or month of the range in order, by item name (the amounts of the item lines) and by
// customer (business number, else name), each of those the largest kTopCount first, and by tax
// type less the allowances, as the amount calculation has them.
struct SalesFigures {
    QList<SalesLine> byTime, byItem, byCustomer;
    SalesLine otherItems, otherCustomers;  // the lines past the first kTopCount, summed
    QList<TaxTypeFigures> byTaxType;       // 應稅, 零稅, 免稅
    int voided = 0;
    SalesLine total() const;  // every invoice of the range
};

// Reads the figures of a sound range. Throws DbError.
SalesFigures ReadSalesFigures(const Books& books, const SalesRange& range, SalesBy by);
