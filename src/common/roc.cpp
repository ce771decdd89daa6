#include "common/roc.h"

#include "common/numbers.h"

QString RocYear(const QDate& date) {
    return QString::number(date.year() - 1911);
}

QString RocDate(const QDate& date) {
    return QStringLiteral("%1-%2-%3")
        .arg(RocYear(date))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

const QStringList& Periods() {
    static const QStringList periods{QStringLiteral("01-02"), QStringLiteral("03-04"),
                                     QStringLiteral("05-06"), QStringLiteral("07-08"),
                                     QStringLiteral("09-10"), QStringLiteral("11-12")};
    return periods;
}

QString PeriodOfMonth(int month) {
    if (month < 1 || month > 12) return {};
    return Periods().at((month - 1) / 2);
}

QString PeriodOfMonthText(const QString& month) {
    static const QStringList months{
        QStringLiteral("01"), QStringLiteral("02"), QStringLiteral("03"), QStringLiteral("04"),
        QStringLiteral("05"), QStringLiteral("06"), QStringLiteral("07"), QStringLiteral("08"),
        QStringLiteral("09"), QStringLiteral("10"), QStringLiteral("11"), QStringLiteral("12")};
    const int index = months.indexOf(month);
    return index < 0 ? QStringLiteral("0") : PeriodOfMonth(index + 1);
}

bool IsValidYearText(const QString& text) {
    if (!IsNumber(text)) return false;
    const double year = Val(text);
    return year >= 90 && year <= 200;
}

bool IsValidTrack(const QString& text) {
    if (text.size() != 2) return false;
    for (QChar c : text) {
        const char16_t upper = c.toUpper().unicode();
        if (upper < u'A' || upper > u'Z') return false;
    }
    return true;
}

bool IsEightDigitNumber(const QString& text) {
    if (text.size() != 8) return false;
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    }
    return true;
}

QString EightDigit(long long number) {
    return (QStringLiteral("00000000") + QString::number(number)).right(8);
}
