#pragma once

#include <QString>

// A signed decimal with optional exponent; blanks around it allowed; empty text is no number.
bool IsNumber(const QString& text);
// A number that a single-precision value can hold: the one rule for every typed quantity, price
// or amount that is stored or computed.
bool IsSingleNumber(const QString& text);
// The leading number of a text (blanks inside are skipped), 0 when it does not start with one.
double Val(const QString& text);
// The whole-number value of a text: its leading number with the fraction cut off; 0, as for a
// text that holds no number, when that is beyond what a long long holds (about ±9.2e18).
long long WholeVal(const QString& text);
// Shortest decimal text with at most seven significant digits, no separators or trailing zeros.
QString GeneralNumber(double value);
// Rounds half away from zero to two decimals.
double RoundHalfAway2(double value);
// floor(value + 0.5): rounding half up to a whole number.
double FloorHalf(double value);
// A whole number as plain text without separators ("1050", "-20").
QString WholeText(double value);
// "#,###,##0.00": thousands separators and two decimals.
QString GroupedTwoDecimals(double value);
// Plain decimal text of a double with up to 15 significant digits.
QString PlainDecimal(double value);
