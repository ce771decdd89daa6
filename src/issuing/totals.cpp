#include "issuing/totals.h"

#include <cmath>

#include "common/numbers.h"

TotalsTexts ComputeTotals(const QStringList& subtotals, const QString& rateText,
                          const QString& taxType) {
    float sum = 0;
    for (const QString& subtotal : subtotals) sum += static_cast<float>(Val(subtotal));
    const double rate = Val(rateText);
    // The tax comes from the unrounded sum: 9.6 at 5% is 0.48, which rounds to 0.
    float tax = static_cast<float>(sum * rate);
    tax = static_cast<float>(std::floor(tax + 0.5));
    sum = static_cast<float>(std::floor(sum + 0.5));
    if (taxType != QStringLiteral("應稅")) tax = 0;
    const float total = tax + sum;
    return {WholeText(sum), WholeText(tax), WholeText(total)};
}
