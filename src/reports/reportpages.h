#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include "reports/filing.h"

// The business's own data as the filing window's company boxes hold them.
struct CompanyData {
    QString name, taxRegistration, businessNumber, phone, address;
};

// Why the company data cannot be saved: a box holding what the settings file (code page 950)
// cannot keep, named with those characters; empty when all can be saved.
QString CompanyDataRefusal(const CompanyData& company);

// The ten total boxes of the filing window, as texts, from "應稅" to "稅金合計".
using FilingTotals = QStringList;

// "#,###,###,##0.00" and "#,###,##0".
QString F2(double value);
QString F0(double value);

// The meta line naming the page's language, and the button that prints the page.
QString ContentLanguageLine();
QString PrintButtonLine();

// The name offered for a report saved as PDF: the report's name and what it covers
// (單盒報表_AB12345000.pdf).
QString PdfFileName(const QString& report, const QString& covering);

// The report folder in the app folder; every report page is written there.
QString ReportFolder();

// The box report of the rows as listed; today is the date written at its foot.
QStringList BoxReportLines(const QString& companyName, const QList<BoxRow>& rows,
                           const QDate& today);
// The statistics report of the statistics lines and the ten totals.
QStringList StatisticsReportLines(const CompanyData& company,
                                  const QList<QStringList>& statisticsRows,
                                  const FilingTotals& totals, const QString& todayRoc);

// Replaces the file whole with the lines in code page 950, each followed by CR LF. Gives the
// operator's message on failure, else empty text.
QString WriteReportFile(const QString& path, const QStringList& lines);
