#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include "einvoice/messages.h"

class Db;

// Whether an e-invoice number never carried an issued invoice: blank, or voided before it was
// issued (an issued one keeps its random code). The platform must hear of it as unused.
bool IsUnusedEInvoiceNumber(const QString& status, const QString& randomCode);

// The period's allocated numbers that carry no issued invoice, boxes made of them or not, one
// entry per track, runs collapsed; numbers outside the allocations are never reported. Throws
// DbError.
QList<BlankTrack> PeriodBlankTracks(Db& db, const QString& sellerBan, const QString& year,
                                    const QString& period);

// The last day of a period; invalid for a year or period that is none.
QDate PeriodLastDay(const QString& rocYear, const QString& period);

// The platform takes a period's blank numbers until the tenth day of the next period.
inline constexpr int kBlankReportDays = 10;

// A period that has ended with allocations whose blank numbers were never reported.
struct DueBlankReport {
    QString year, period;
    QDate deadline;  // the last day the platform takes them
    bool late = false;
};
// The periods ended by `today` whose report is due or late, oldest first. Throws DbError.
QList<DueBlankReport> DueBlankReports(Db& db, const QDate& today);
// The reminder of one, in the operator's words.
QString DueBlankReportText(const DueBlankReport& due);

// Where the period's report stands, in the operator's words: when it was made, else when it is
// due. Throws DbError.
QString BlankReportState(Db& db, const QString& year, const QString& period, const QDate& today);

// Writes one blank-numbers message per track into the upload client's folder, and records in the
// books, with the time it was made, which numbers it reported: from then on they are never
// issued. A track's record and its file stand or fall together. Gives the paths written; on a
// failure stops with the reason (the messages written before it stay, each whole and recorded).
// `till` names the till's staging folder, where each file is written before it is moved in.
QStringList WriteBlankMessages(Db& db, const QList<BlankTrack>& tracks,
                               const UploadHome& uploadHome, const QString& till,
                               const QDateTime& made, QString* error);

// When the period's blank numbers were last reported, as "ROC date HH:mm:ss"; empty when never.
// Throws DbError.
QString BlankReportMade(Db& db, const QString& year, const QString& period);

// Why the number may not be issued because it was reported as unused, in the operator's words;
// empty when it was not. Throws DbError.
QString ReportedBlankRefusal(Db& db, const QString& year, const QString& period,
                             const QString& track, const QString& number);
