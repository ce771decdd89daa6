#pragma once

#include <QString>
#include <QStringList>

// The three amounts under the items, as the invoice screen shows them.
struct TotalsTexts {
    QString untaxed;  // Text3
    QString tax;      // Text4
    QString total;    // Text5
};

// Sums the items' subtotal texts in single precision and taxes the unrounded sum at the rate
// text; only "應稅" carries tax. Texts that are not numbers count 0.
TotalsTexts ComputeTotals(const QStringList& subtotals, const QString& rateText,
                          const QString& taxType);
