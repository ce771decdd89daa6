#include "issuing/totals.h"

#include <cmath>

#include "common/numbers.h"

TotalsTexts ComputeTotals(const QStringList& subtotals, const QString& rateText,
                          const QString& taxType, TaxBase base) {
    float sum = 0;
    for (const QString& subtotal : subtotals) sum += static_cast<float>(Val(subtotal));
    const double rate = Val(rateText);
    const float wholeSum = static_cast<float>(std::floor(sum + 0.5));
    // On paper the tax comes from the unrounded sum (in single precision): 9.6 at 5% is 0.48,
    // which rounds to 0. An e-invoice states its whole sales amount and the tax on that amount:
    // 3489.5 is stated as 3490, taxed 175.
    const double taxed = base == TaxBase::WholeSales ? static_cast<double>(wholeSum) * rate
                                                     : static_cast<float>(sum * rate);
    float tax = static_cast<float>(FloorHalf(taxed));
    if (taxType != QStringLiteral("應稅")) tax = 0;
    const float total = tax + wholeSum;
    return {WholeText(wholeSum), WholeText(tax), WholeText(total)};
}
