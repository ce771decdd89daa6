#pragma once

#include <QString>
#include <QStringList>

// The three amounts under the items, as the invoice screen shows them.
struct TotalsTexts {
    QString untaxed;  // Text3
    QString tax;      // Text4
    QString total;    // Text5
};

// What the tax is taken from.
enum class TaxBase {
    UnroundedSum,  // a paper form: the items' sum before rounding
    WholeSales,    // an e-invoice: the whole-dollar sales amount the invoice states
};

// Sums the items' subtotal texts in single precision and taxes the sum at the rate text, rounding
// half up; only "應稅" carries tax. Texts that are not numbers count 0.
TotalsTexts ComputeTotals(const QStringList& subtotals, const QString& rateText,
                          const QString& taxType, TaxBase base = TaxBase::UnroundedSum);
