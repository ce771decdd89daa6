#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

struct Books;

// Direct correction of stored sales invoices: the rows of 銷項 edited as plain texts, with no
// rule of the invoice screen applied. Reading throws DbError; writing tells only whether it wrote.

// Every column of a sales row but its serial number, keyed by column name, as text.
using SalesRowTexts = QMap<QString, QString>;

// One text for the year, period, track and number of an invoice that compares as the database
// finds rows: the track without regard to letter case.
QString InvoiceKeyText(const QString& year, const QString& period, const QString& track,
                       const QString& number);

// The columns of the correction list, in order; the serial number is the last.
QStringList CorrectionListColumns();

// The invoices of one year and period, by number, then date: one entry of texts per row, in the
// order of CorrectionListColumns.
QList<QStringList> ListPeriodInvoices(const Books& books, const QString& year,
                                      const QString& period);

// The row with the serial number, or nothing when there is none.
std::optional<SalesRowTexts> LoadSalesRow(const Books& books, const QString& serial);

// Each of the three is refused (false, nothing written) when the serial number is not a stored
// row's, a number column holds no number, the year, period, track and number would then belong to
// two rows, or the database refuses. A save is refused too when the row's status is no longer the
// one loaded (another till issued or voided the invoice meanwhile; its edits would undo that).
bool SaveSalesRow(const Books& books, const QString& serial, const SalesRowTexts& texts,
                  const QString& loadedStatus);
// A new row with its own serial number.
bool CreateSalesRow(const Books& books, const SalesRowTexts& texts);
bool DeleteSalesRow(const Books& books, const QString& serial);
