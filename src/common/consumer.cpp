/*
 * Recognises buyers without a business number and splits tax-included totals.
 */
#include "common/consumer.h"

#include <cmath>

bool IsConsumerNumber(const QString& businessNumber) {
    return businessNumber.isEmpty() || businessNumber == u"00000000";
}

bool NamesNoCustomer(const QString& name, const QString& businessNumber) {
    return name.trimmed().isEmpty() && IsConsumerNumber(businessNumber);
}

TaxSplit SplitTaxIncluded(long long total, double rate) {
    // At a rate of 0.05 a total of 100 gives 95.24, so 95 untaxed and 5 tax.
    const auto untaxed = static_cast<long long>(std::floor(double(total) / (1 + rate) + 0.5));
    return {untaxed, total - untaxed};
}
