/*
 * Sorts a code by its shape first and by its check digit second, so the weighted sum runs only on
 * 8, 12 or 13 ASCII digits.
 */
#include "common/barcode.h"

namespace {

bool AllDigits(const QString& code) {
    for (QChar c : code) {
        if (c < u'0' || c > u'9') return false;
    }
    return !code.isEmpty();
}

// The GTIN check: from the right, the digits before the check digit weigh 3, 1, 3, ...
bool CheckDigitHolds(const QString& code) {
    int sum = 0;
    const qsizetype last = code.size() - 1;
    for (qsizetype i = 0; i < last; ++i) {
        const int digit = code.at(last - 1 - i).unicode() - u'0';
        sum += (i % 2 == 0) ? 3 * digit : digit;
    }
    // For 96385074 the weighted sum is 86, and 10 - 6 gives the last digit, 4; the outer % 10
    // turns 10 into 0.
    return (10 - sum % 10) % 10 == code.at(last).unicode() - u'0';
}

}  // namespace

BarcodeKind ClassifyBarcode(const QString& code) {
    const qsizetype length = code.size();
    if (!AllDigits(code) || (length != 8 && length != 12 && length != 13)) {
        return BarcodeKind::ShopCode;
    }
    return CheckDigitHolds(code) ? BarcodeKind::Retail : BarcodeKind::BadCheckDigit;
}
