/*
 * Describes a stretch of the books as a filing period or as ROC dates, and turns it into a check,
 * a name, calendar days or an SQL condition. The factories store the texts unchecked, so refusal()
 * has to be asked before the days or the condition are relied on.
 */
#include "reports/salesrange.h"

#include "common/roc.h"
#include "db/database.h"

SalesRange SalesRange::OfPeriod(const QString& year, const QString& period) {
    SalesRange range;
    range.year = year;
    range.period = period;
    return range;
}

SalesRange SalesRange::OfDates(const QString& from, const QString& to) {
    SalesRange range;
    range.kind = Kind::Dates;
    range.from = from;
    range.to = to;
    return range;
}

QString SalesRange::refusal() const {
    if (kind == Kind::Period) {
        if (!IsValidYearText(year)) return QStringLiteral("年度不正確");
        if (!Periods().contains(period)) return QStringLiteral("月份不正確");
        return {};
    }
    const std::optional<QDate> first = RealRocDate(from);
    if (!first) return QStringLiteral("起始日期不正確, 請輸入民國日期, 例如 115-11-01");
    const std::optional<QDate> last = RealRocDate(to);
    if (!last) return QStringLiteral("結束日期不正確, 請輸入民國日期, 例如 115-12-31");
    // Compared as calendar days, since as text 99-12-31 would come after 100-01-01. The same day
    // twice is accepted.
    if (*last < *first) return QStringLiteral("結束日期早於起始日期");
    return {};
}

QString SalesRange::nameText() const {
    return kind == Kind::Period ? year + u'-' + period : from + QStringLiteral("至") + to;
}

QDate SalesRange::firstDay() const {
    if (kind == Kind::Dates) return RealRocDate(from).value_or(QDate());
    // ROC year 115 is 2026, so period 11-12 starts on 2026-11-01.
    return QDate(year.toInt() + 1911, period.left(2).toInt(), 1);
}

QDate SalesRange::lastDay() const {
    if (kind == Kind::Dates) return RealRocDate(to).value_or(QDate());
    const QDate lastMonth(year.toInt() + 1911, period.right(2).toInt(), 1);
    // Going to the next month's first day and back one finds the month's length, leap years
    // included: 2026-12-01, 2027-01-01, 2026-12-31.
    return lastMonth.addMonths(1).addDays(-1);
}

RangeCondition RangeRows(const SalesRange& range, const QString& dateColumn,
                         const QString& prefix) {
    if (range.kind == SalesRange::Kind::Period) {
        return {prefix + QStringLiteral("年度 = ? AND ") + prefix + QStringLiteral("月份 = ?"),
                {BoundText(range.year), BoundText(range.period)}};
    }
    const QString column = prefix + dateColumn;
    // Among dates of equal length, text order is date order.
    if (range.from.size() == range.to.size()) {
        return {column + QStringLiteral(" >= ? AND ") + column + QStringLiteral(" <= ?"),
                {BoundText(range.from), BoundText(range.to)}};
    }
    // From 99-12-01 to 100-01-31 this takes 8-character dates from the start on and 9-character
    // dates up to the end. The outer brackets keep the OR together when callers append further AND
    // conditions.
    return {QStringLiteral("((LENGTH(%1) = ? AND %1 >= ?) OR (LENGTH(%1) = ? AND %1 <= ?))")
                .arg(column),
            {static_cast<int>(range.from.size()), BoundText(range.from),
             static_cast<int>(range.to.size()), BoundText(range.to)}};
}
