#include "common/numbers.h"

#include <QLocale>
#include <QRegularExpression>
#include <cmath>

bool IsNumber(const QString& text) {
    static const QRegularExpression pattern(
        QStringLiteral(R"(^\s*[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?\s*$)"));
    return pattern.match(text).hasMatch();
}

double Val(const QString& text) {
    QString compact;
    for (QChar c : text) {
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t')) compact.append(c);
    }
    static const QRegularExpression leading(
        QStringLiteral(R"(^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?)"));
    const auto match = leading.match(compact);
    return match.hasMatch() ? match.captured(0).toDouble() : 0.0;
}

long long WholeVal(const QString& text) {
    return static_cast<long long>(std::trunc(Val(text)));
}

QString GeneralNumber(double value) {
    if (value == 0 || !std::isfinite(value)) return QStringLiteral("0");
    // Round to seven significant digits first, then write it out without an exponent.
    const int magnitude = static_cast<int>(std::floor(std::log10(std::abs(value))));
    const int decimals = std::max(0, 6 - magnitude);
    QString text = QString::number(QString::number(value, 'g', 7).toDouble(), 'f', decimals);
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
    return std::copysign(scaled / 100.0, value);
}

double FloorHalf(double value) {
    return std::floor(value + 0.5);
}

QString WholeText(double value) {
    const double whole = std::round(value);
    return QString::number(whole == 0 ? 0.0 : whole, 'f', 0);
}

QString GroupedTwoDecimals(double value) {
    static const QLocale grouped(QLocale::English, QLocale::UnitedStates);
    return grouped.toString(value, 'f', 2);
}

QString PlainDecimal(double value) {
    QString text = QString::number(value, 'g', 15);
    if (text.contains(QLatin1Char('e'))) {
        text = QString::number(value, 'f', 15);
        while (text.contains(QLatin1Char('.')) && text.endsWith(QLatin1Char('0'))) text.chop(1);
        if (text.endsWith(QLatin1Char('.'))) text.chop(1);
    }
    return text;
}

bool IsSingleNumber(const QString& text) {
    return IsNumber(text) && std::isfinite(static_cast<float>(Val(text)));
}
