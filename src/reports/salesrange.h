#pragma once

#include <QDate>
#include <QString>
#include <QVariantList>

// The stretch of the books a chart or an export covers: a filing period, by the year and period
// the rows are kept under as the reports take them, or the days from one ROC date to another,
// both included, by the rows' own dates.
struct SalesRange {
    enum class Kind { Period, Dates };
    Kind kind = Kind::Period;
    QString year, period;  // "115", "11-12"
    QString from, to;      // "115-11-01", "115-12-31"

    static SalesRange OfPeriod(const QString& year, const QString& period);
    static SalesRange OfDates(const QString& from, const QString& to);

    // The first fault of the range in the operator's words; empty when it is sound.
    QString refusal() const;
    // The range in a file name: "115-11-12" for a period, "115-11-01至115-12-31" for days.
    QString nameText() const;
    // The first and the last day it covers (of a sound range).
    QDate firstDay() const;
    QDate lastDay() const;
};

// The condition that picks a table's rows of the range, with its values: the table's year and
// period columns, or its date column (prefixed as given, e.g. "a.折讓日期"). Dates of two-digit
// years (99-12-31) sort after those of three (100-01-01) as texts, so a range across the two is
// taken in two parts.
struct RangeCondition {
    QString sql;
    QVariantList values;
};
RangeCondition RangeRows(const SalesRange& range, const QString& dateColumn,
                         const QString& prefix = {});
