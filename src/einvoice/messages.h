#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include "einvoice/clientfolders.h"

// One party of an e-invoice: business number (8 digits, or the ten zeros of a consumer), name
// and address.
struct EInvoiceParty {
    QString identifier;
    QString name;
    QString address;
};

// One item line; the numbers are decimal texts without tax.
struct EInvoiceItem {
    QString description;
    QString quantity;
    QString unitPrice;
    QString amount;
};

enum class EInvoiceTax { Taxable, ZeroRated, Exempt };

// An issued e-invoice as the upload message and the proof state it. All items share the
// invoice's tax kind. Amounts are whole NT$: the untaxed sales, the tax on their total, the total.
struct EInvoice {
    QString number;  // two letters and eight digits, no hyphen
    QDateTime issued;
    bool issuedTimeKnown = true;  // false for rows recorded before the time was kept
    EInvoiceParty seller;
    EInvoiceParty buyer;
    QList<EInvoiceItem> items;
    EInvoiceTax tax = EInvoiceTax::Taxable;
    QString taxRate;  // "0.05"
    long long salesAmount = 0;
    long long taxAmount = 0;
    long long totalAmount = 0;
    QString randomCode;  // four digits
    QString mainRemark;
    QString customsMark;    // zero-rated only: 1 or 2
    QString zeroTaxReason;  // zero-rated only: 71..79
    // How the buyer keeps it: on a carrier (type code and the code scanned), donated to the
    // holder of a donation code, or as the printed proof.
    QString carrierType;
    QString carrierId;
    QString donateCode;
    bool proofPrinted = true;
};

// A decimal text as the messages and codes write it: no blanks, no leading zeros, no trailing
// zeros after the point (" 2.50" gives "2.5").
QString MessageDecimal(const QString& text);

// Whether the buyer is a business (the proof then prints the filing format).
bool HasBusinessBuyer(const EInvoice& invoice);

// Why the invoice cannot become a message, in the operator's words; empty when it can.
QString EInvoiceRefusal(const EInvoice& invoice);

// The issue message, UTF-8.
QByteArray F0401Xml(const EInvoice& invoice);

// A void of an issued e-invoice.
struct EInvoiceVoid {
    QString number;
    QDate invoiceDate;
    QString buyerId;
    QString sellerId;
    QDateTime cancelled;
    QString reason;  // 1..20 characters
};
// Empty when the reason fits, else the operator's message.
QString CancelReasonRefusal(const QString& reason);
QByteArray F0501Xml(const EInvoiceVoid& cancel);

// One line of an allowance: what it takes back from one item of the original invoice. Amounts
// are whole NT$ without tax, the tax stated beside them.
struct AllowanceItem {
    QString originalNumber;  // two letters and eight digits
    QDate originalDate;
    int originalSequence = 0;  // the item's SequenceNumber on the invoice
    QString description;
    QString quantity;   // decimal text
    QString unitPrice;  // untaxed, decimal text
    long long amount = 0;
    long long tax = 0;
};

// A sales allowance (銷貨退回或折讓證明單) as the upload message and the slip state it.
struct EInvoiceAllowance {
    QString number;  // 1..16 characters, never used twice
    QDateTime issued;
    EInvoiceParty seller;
    EInvoiceParty buyer;  // the original invoice's buyer; ten zeros for a consumer
    EInvoiceTax tax = EInvoiceTax::Taxable;
    QList<AllowanceItem> items;
    QString reason;
    QString agreement;         // how and when the buyer agreed, as the slip states it
    long long amount() const;  // untaxed total
    long long taxAmount() const;
};
QByteArray G0401Xml(const EInvoiceAllowance& allowance);

// The form of this program's allowance numbers: "AL", the day (yyyyMMdd) and a five-digit
// serial of the day, 15 characters in all. The day in it keeps a number from ever coming back.
QString AllowanceNumberOf(const QDate& day, int serial);
// The first number of a day ("AL20261215" + serial) and whether a text has the form.
QString AllowanceNumberDayPrefix(const QDate& day);
bool IsAllowanceNumberForm(const QString& text);
inline constexpr int kAllowanceSerialWidth = 5;
// The void of an allowance states the same facts as an invoice's: its number, its date, the
// parties, when and why.
QByteArray G0501Xml(const EInvoiceVoid& cancel);

// A run of consecutive unused eight-digit numbers.
struct NumberRange {
    QString first;
    QString last;
    friend bool operator==(const NumberRange&, const NumberRange&) = default;
};
// Collapses eight-digit numbers (any order, duplicates allowed) into ascending runs.
QList<NumberRange> CollapseRanges(const QStringList& numbers);

// The unused numbers of one track in one period.
struct BlankTrack {
    QString sellerBan;
    QString rocYear;  // "115"
    QString period;   // "03-04"
    QString track;    // "XY"
    QList<NumberRange> ranges;
};
// ROC year and the period's even month: "11504" for 115, 03-04.
QString PeriodYearMonth(const QString& rocYear, const QString& period);
QByteArray E0402Xml(const BlankTrack& blanks);

// The folder the upload client picks a message type up from, below its home folder.
QString MessageDropFolder(const UploadHome& uploadHome, const QString& messageType);
