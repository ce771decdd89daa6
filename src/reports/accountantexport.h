#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

struct Books;
struct SalesRange;

// The tables an accountant gets of a range: the issued sales one line per invoice and one per
// item line, the voided numbers, the sales allowances one line per item line, the purchases and
// the allowances received on them. Voided allowances are left out, as the period's figures
// leave them out.
enum class ExportTable { Sales, SaleItems, Voids, Allowances, Purchases, PurchaseAllowances };
const QList<ExportTable>& ExportTables();
QString ExportTableName(ExportTable table);

// A table as it is written: a title per column, and per row one cell per column: a QString
// (text), a double (a number) or a QDate (a day; an invalid one is an empty cell). Every date of
// the books comes twice, as the ROC text the books and the paper invoices have and as the day.
struct ExportSheet {
    QString name;
    QStringList titles;
    QList<QVariantList> rows;
};

// Reads one table of a sound range, or all of them in the order of ExportTables. Throw DbError.
ExportSheet ReadExportSheet(const Books& books, ExportTable table, const SalesRange& range);
QList<ExportSheet> ReadExportSheets(const Books& books, const SalesRange& range);

// The sheet as a CSV file a spreadsheet opens in Chinese: UTF-8 with a byte-order mark, CR LF
// lines, the titles first; numbers in plain decimals, days as yyyy-MM-dd, which spreadsheets
// take for dates.
QByteArray SheetCsvBytes(const ExportSheet& sheet);

// Writes the sheets as one workbook (.xlsx), each its own worksheet: numbers as numbers, days
// as dates, texts (invoice and business numbers with their leading zeros) as texts. The file is
// put in place whole or not at all. Empty on success, else the reason in the operator's words.
QString WriteWorkbook(const QString& path, const QList<ExportSheet>& sheets);

// The offered file name: what + "_" + the range + suffix, e.g. 銷項發票_115-11-12.csv.
QString ExportFileName(const QString& what, const SalesRange& range, const QString& suffix);
