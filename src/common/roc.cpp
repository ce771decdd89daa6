/*
 * Turns Gregorian dates into ROC texts and back, maps months to two-month periods, and checks
 * typed years, tracks and numbers. The period functions share one fixed list and rely on its
 * order: the entry at index n covers months 2n+1 and 2n+2.
 */
#include "common/roc.h"

#include <QRegularExpression>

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

std::optional<QDate> RealRocDate(const QString& text) {
    // RocDate does not pad the year, so two digits must pass as well as three: 99-01-05.
    static const QRegularExpression form(QStringLiteral(R"(^(\d{2,3})-(\d\d)-(\d\d)$)"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch()) return std::nullopt;
    const QDate date(m.captured(1).toInt() + 1911, m.captured(2).toInt(), m.captured(3).toInt());
    if (!date.isValid()) return std::nullopt;
    return date;
}

const QStringList& Periods() {
    static const QStringList periods{QStringLiteral("01-02"), QStringLiteral("03-04"),
                                     QStringLiteral("05-06"), QStringLiteral("07-08"),
                                     QStringLiteral("09-10"), QStringLiteral("11-12")};
    return periods;
}

QString PeriodOfMonth(int month) {
    if (month < 1 || month > 12) return {};
    // Whole-number division pairs the months: 3 and 4 both give index 1.
    return Periods().at((month - 1) / 2);
}

bool IsInPeriod(const QDate& date, const QString& rocYear, const QString& period) {
    // The year is compared as text, so "0115" does not match a day in 115.
    return date.isValid() && RocYear(date) == rocYear && PeriodOfMonth(date.month()) == period;
}

QString PeriodOfMonthText(const QString& month) {
    static const QStringList months{
        QStringLiteral("01"), QStringLiteral("02"), QStringLiteral("03"), QStringLiteral("04"),
        QStringLiteral("05"), QStringLiteral("06"), QStringLiteral("07"), QStringLiteral("08"),
        QStringLiteral("09"), QStringLiteral("10"), QStringLiteral("11"), QStringLiteral("12")};
    // The match is on the exact text: "3" is not found and gives "0", while "03" gives "03-04".
    const int index = months.indexOf(month);
    return index < 0 ? QStringLiteral("0") : PeriodOfMonth(index + 1);
}

bool IsValidYearText(const QString& text) {
    // Years are stored and compared as text, so only the plain form may pass: " 102", "102.0",
    // "1e2" and "+102" would make rows that a search for "102" never finds.
    if (text.isEmpty() || text.size() > 3 || text.startsWith(u'0')) return false;
    for (QChar c : text) {
        if (c < u'0' || c > u'9') return false;
    }
    // At most three digits are left here, so the conversion cannot overflow.
    const int year = text.toInt();
    return year >= 90 && year <= 200;
}

bool IsValidTrack(const QString& text) {
    if (text.size() != 2) return false;
    for (QChar c : text) {
        // Clearing the bit brings no other ASCII character into the range: '`' becomes '@', just
        // below 'A', and '{' becomes '[', just above 'Z'.
        const char16_t upper = c.unicode() & ~0x20;  // ASCII letters only: 'a' -> 'A'
        if (c.unicode() > 0x7f || upper < u'A' || upper > u'Z') return false;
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
    // A longer number loses its leading digits: 123456789 gives 23456789.
    return (QStringLiteral("00000000") + QString::number(number)).right(8);
}

QDate PeriodFilingDeadline(const QString& rocYear, const QString& period) {
    bool ok = false;
    const int year = rocYear.toInt(&ok);
    const qsizetype index = Periods().indexOf(period);
    if (!ok || index < 0) return {};
    constexpr int kFilingDay = 15;
    // For "03-04" the index is 1, so the date starts at April 1, moves to May 1 and ends at May
    // 15. Adding the month to a date, not to the month number, carries "11-12" into January of the
    // next year.
    return QDate(year + 1911, 2 * static_cast<int>(index) + 2, 1)
        .addMonths(1)
        .addDays(kFilingDay - 1);
}
