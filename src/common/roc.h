#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

// ROC calendar: year = Gregorian year - 1911.
QString RocYear(const QDate& date);
// yyy-MM-dd in the ROC calendar, e.g. 102-05-07.
QString RocDate(const QDate& date);
// The day a ROC date text in RocDate's form names; nothing when the text has another form or
// names no real day (115-12-32, 115-02-30, or 115-02-29 in a plain year).
std::optional<QDate> RealRocDate(const QString& text);
// The six bimonthly filing periods "01-02" ... "11-12".
const QStringList& Periods();
// The period of a month 1..12 ("03-04" for 3 or 4); empty for any other month.
QString PeriodOfMonth(int month);
// Whether the day falls in the period of ROC year rocYear ("115", "03-04").
bool IsInPeriod(const QDate& date, const QString& rocYear, const QString& period);
// The last day the sales of a period ("03-04" of ROC year "115") may still be changed before
// they are filed: the 15th of the month after the period (115-05-15). Invalid for a period or
// year that is none.
QDate PeriodFilingDeadline(const QString& rocYear, const QString& period);
// The period of a two-character month text "01".."12", else "0".
QString PeriodOfMonthText(const QString& month);
// A typed year is accepted when it is plain digits, without a leading zero, from 90 to 200: the
// one rule for every year the program stores.
bool IsValidYearText(const QString& text);
// Two letters A..Z, either case as typed (no other script's letters that upper-case to them).
bool IsValidTrack(const QString& text);
// Exactly eight characters, each a decimal digit.
bool IsEightDigitNumber(const QString& text);
// The last eight characters of "00000000" + the number (5 gives 00000005).
QString EightDigit(long long number);
