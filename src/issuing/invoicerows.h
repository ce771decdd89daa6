#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "issuing/invoicesnapshot.h"

class Db;

// Year, period, track and eight-digit number: what identifies one invoice.
struct InvoiceKey {
    QString year, period, track, number;
};

// The columns of one 銷項 row that the invoice screen shows, as texts.
struct StoredInvoice {
    QString status, track, number, date, rate;
    QString header1, header2, header3;
    QString remark1, remark2;
    QString customerName, businessNumber, customerCode;
    bool eInvoice = false;  // a row of an e-invoice box
    QString randomCode;     // an e-invoice's, from its first print on
    InvoiceKeeping keeping;
    QString issueTime;  // "HH:mm:ss" of the recorded print; empty on rows recorded before
    // Slots with an empty name are left out, so gaps close up.
    QList<InvoiceItemRow> items;
};

// The row of one invoice, or none when the number has no row. Throws DbError.
std::optional<StoredInvoice> ReadInvoiceRow(Db& db, const InvoiceKey& key);

// The row as the invoice screen held it at its print, with its totals: what its e-invoice's
// messages are made from. Throws DbError.
InvoiceSnapshot StoredSnapshot(Db& db, const InvoiceKey& key, const StoredInvoice& row);

// Whether a 銷項 status is of an issued invoice: "應稅", "免稅" or "零稅".
bool IsIssuedStatus(const QString& status);
// The statement ReadInvoiceRow runs, the key bound in order.
const QString& InvoiceRowStatement();

// The kind the invoice screen shows beside the status: "電子發票" or "紙本".
QString InvoiceKindText(bool eInvoice);

// The lowest-numbered blank ("空白") number of a book (year, period and track), or none when the
// book has no blank row. The track is compared upper-cased. Throws DbError.
std::optional<QString> LowestBlankNumber(Db& db, const QString& year, const QString& period,
                                         const QString& track);
