/*
 * Checks eight ASCII digits against a weighted digit sum; text of another shape fails.
 */
#include "common/businessnumber.h"

#include <array>

bool BusinessNumberIsValid(const QString& number) {
    static constexpr std::array<int, 8> kWeights{1, 2, 1, 2, 1, 2, 4, 1};
    if (number.size() != 8) return false;
    int sum = 0;
    for (int i = 0; i < 8; ++i) {
        const QChar c = number.at(i);
        if (c < u'0' || c > u'9') return false;
        const int digit = c.unicode() - u'0';
        const int product = digit * kWeights[i];
        sum += product / 10 + product % 10;
    }
    if (sum % 5 == 0) return true;
    // 40000070 sums to 4 + 2 + 8 = 14, so it passes only here, as 15.
    return number.at(6) == u'7' && (sum + 1) % 5 == 0;
}
