#include "common/numbers.h"

#include <QLocale>
#include <QRegularExpression>
#include <cmath>

bool IsNumber(const QString& text) {
    static const QRegularExpression pattern(
        QStringLiteral(R"(^\s*[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?\s*$)"));
    return pattern.match(text).hasMatch();
}

namespace {

// The end of the ASCII digits from `at` on.
qsizetype DigitsEnd(QStringView text, qsizetype at) {
    while (at < text.size() && text[at] >= u'0' && text[at] <= u'9') ++at;
    return at;
}

// The length of the number that opens the text: [+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?, or 0.
qsizetype LeadingNumber(QStringView text) {
    qsizetype at = !text.isEmpty() && (text[0] == u'+' || text[0] == u'-') ? 1 : 0;
    const qsizetype whole = DigitsEnd(text, at);
    if (whole > at) {
        at = whole;
        if (at < text.size() && text[at] == u'.') at = DigitsEnd(text, at + 1);
    } else if (at < text.size() && text[at] == u'.' && DigitsEnd(text, at + 1) > at + 1) {
        at = DigitsEnd(text, at + 1);
    } else {
        // A lone sign or point is no number.
        return 0;
    }
    if (at < text.size() && (text[at] == u'e' || text[at] == u'E')) {
        const qsizetype sign =
            at + 1 < text.size() && (text[at + 1] == u'+' || text[at + 1] == u'-') ? 1 : 0;
        const qsizetype power = DigitsEnd(text, at + 1 + sign);
        // An exponent counts only with digits: "5e+" reads as 5.
        if (power > at + 1 + sign) at = power;
    }
    return at;
}

}  // namespace

double Val(const QString& text) {
    // Blanks inside a number are skipped; most texts have none, and are read in place.
    const bool blanks = text.contains(u' ') || text.contains(u'\t');
    // "1 234 kg" becomes "1234kg" and reads as 1234.
    const QString compact = blanks ? QString(text).remove(u' ').remove(u'\t') : text;
    const qsizetype length = LeadingNumber(compact);
    return length > 0 ? QStringView(compact).left(length).toDouble() : 0.0;
}

long long WholeVal(const QString& text) {
    // 2^63: a number at or beyond it has no long long, and the cast would be undefined.
    constexpr double kBeyond = 9223372036854775808.0;
    const double whole = std::trunc(Val(text));
    return whole >= -kBeyond && whole < kBeyond ? static_cast<long long>(whole) : 0;
}

QString GeneralNumber(double value) {
    if (value == 0 || !std::isfinite(value)) return QStringLiteral("0");
    // Round to seven significant digits first, then write it out without an exponent.
    const int magnitude = static_cast<int>(std::floor(std::log10(std::abs(value))));
    // 1234.5678 has magnitude 3, so 3 decimals make seven digits: "1234.568". From a million up
    // there are none, and 123456789 gives "123456800".
    const int decimals = std::max(0, 6 - magnitude);
    QString text = QString::number(QString::number(value, 'g', 7).toDouble(), 'f', decimals);
    // Zeros are cut only after a point, so "100" stays whole.
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0'))) text.chop(1);
        if (text.endsWith(QLatin1Char('.'))) text.chop(1);
    }
    if (text == QLatin1String("-0")) text = QStringLiteral("0");
    return text;
}

double RoundHalfAway2(double value) {
    // The small nudge keeps values such as 1.005, stored a hair below, rounding as written.
    const double scaled = std::floor(std::abs(value) * 100.0 + 0.5 + 1e-9);
    // The size is rounded without its sign, which then returns: -1.005 gives -1.01.
    return std::copysign(scaled / 100.0, value);
}

double FloorHalf(double value) {
    // Halves go up, also below zero: 2.5 gives 3, -2.5 gives -2.
    return std::floor(value + 0.5);
}

QString WholeText(double value) {
    const double whole = std::round(value);
    // Halves go away from zero here, so -2.5 gives "-3"; -0.4 rounds to negative zero, replaced so
    // that no "-0" is written.
    return QString::number(whole == 0 ? 0.0 : whole, 'f', 0);
}

QString GroupedTwoDecimals(double value) {
    static const QLocale grouped(QLocale::English, QLocale::UnitedStates);
    return grouped.toString(value, 'f', 2);
}

QString PlainDecimal(double value) {
    QString text = QString::number(value, 'g', 15);
    if (text.contains(QLatin1Char('e'))) {
        // 0.00001 first comes out as "1e-05"; it is rewritten with 15 decimals, then trimmed to
        // "0.00001".
        text = QString::number(value, 'f', 15);
        while (text.contains(QLatin1Char('.')) && text.endsWith(QLatin1Char('0'))) text.chop(1);
        if (text.endsWith(QLatin1Char('.'))) text.chop(1);
    }
    return text;
}

bool IsSingleNumber(const QString& text) {
    // "1e39" is a number but becomes infinite as a float, so it is refused.
    return IsNumber(text) && std::isfinite(static_cast<float>(Val(text)));
}
