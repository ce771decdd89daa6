#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

#include "einvoice/einvoicesettings.h"
#include "einvoice/messages.h"
#include "issuing/invoicerows.h"

class SystemPrinter;

class ActivityLog;
class Db;
struct UploadReading;

// Sales allowances (銷貨退回或折讓證明單) against an issued e-invoice: returned goods or a price
// reduction, stored in 折讓 one row per item line, their upload messages written after the commit.

// Why the e-invoice may not be voided on the day, in the operator's words; empty when it may.
// After its period's filing deadline only an allowance can reduce it, and an invoice with
// allowances not voided keeps them until they are voided. Throws DbError.
QString EInvoiceVoidRefusal(Db& db, const InvoiceKey& key, const QDate& today);

// One item of the invoice as the allowance window shows it. Amounts are whole NT$ in the
// invoice's own terms: tax-included for a consumer, whose invoice stated its prices so; untaxed
// for a business buyer.
struct AllowanceSourceItem {
    int sequence = 0;  // the item's sequence number on the invoice
    QString name;
    QString code;  // 流水號 of the stock row; "0" for a typed item
    double quantity = 0;
    QString unitPrice;  // in the invoice's terms
    long long amount = 0;
    QString untaxedPrice;
    double quantityLeft = 0;   // after the allowances not voided
    long long amountLeft = 0;  // likewise, in the invoice's terms
};

// One allowance already made against the invoice.
struct AllowanceSummary {
    QString number;
    QString date;  // the program's date form
    long long amount = 0;
    long long tax = 0;
    QString status;  // "" issued, "作廢"
    QString
        agreement;  // how and when the buyer agreed; empty on allowances made before it was kept
};

// The invoice an allowance is made against.
struct AllowanceSource {
    InvoiceKey key;
    QString date;  // the invoice's, the program's date form
    QString businessNumber, customerName;
    bool consumer = false;
    EInvoice invoice;  // as its upload message states it
    double rate = 0;   // 0 unless taxable
    QList<AllowanceSourceItem> items;
    long long salesLeft = 0;  // the invoice's sales (its terms) less the allowances not voided
    long long taxLeft = 0;    // the invoice's tax less theirs
    QList<AllowanceSummary> allowances;
};

// The issued e-invoice of the key, or none with the reason in the operator's words. Throws
// DbError.
// company: the main settings, whose company is the seller.
std::optional<AllowanceSource> ReadAllowanceSource(Db& db, const InvoiceKey& key,
                                                   const AppSettingsRecord& company,
                                                   const EInvoiceSettingsRecord& settings,
                                                   QString* refusal);

// What the operator asks of one item: the units returned (empty or 0: a reduction without goods)
// and the untaxed amount (empty: worked out from the units).
struct AllowanceLineRequest {
    int sequence = 0;
    QString quantity;
    QString amount;
};
struct AllowanceRequest {
    QList<AllowanceLineRequest> lines;
    QString reason;
    bool toStock = false;  // returned units go back to the stock rows the items name
    QString agreedBy;      // one of AllowanceAgreementWays
    QString agreedAt;      // ROC date and time "115-12-15 10:30"
};
// How a buyer may agree to an allowance: the signed paper slip, or by e-mail, phone or the
// platform's web site, the record kept with the books.
const QStringList& AllowanceAgreementWays();
// A moment as the agreement's time is typed: "115-12-15 10:30".
QString AgreementTimeText(const QDateTime& when);
// The agreement as the list and the slip state it: "電子郵件 115-12-15 10:30".
QString AgreementText(const QString& agreedBy, const QString& agreedAt);
inline constexpr int kMaxAllowanceReasonLength = 60;

// The untaxed amount and tax of returning units of an item, as the allowance works them out;
// none when the units are no number or more than are left.
struct AllowanceAmounts {
    long long amount = 0;
    long long tax = 0;
};
std::optional<AllowanceAmounts> AmountsForUnits(const AllowanceSource& source, int sequence,
                                                const QString& units);

// The allowance the request makes at the time given: the untaxed amounts and per-item taxes, the
// taxes adding up to the tax of the whole (the invoice's remaining tax when the allowance takes
// all that is left). Each item stays within what is left of it, the whole within the invoice's
// sales less earlier allowances. The returned units per line (0 for a reduction) beside it.
// Gives the first refusal in the operator's words, empty when it can be issued.
struct PlannedAllowance {
    EInvoiceAllowance message;
    QList<double> returned;
    QList<QString> codes;
};
QString PlanAllowance(const AllowanceSource& source, const AllowanceRequest& request,
                      const QDateTime& issued, PlannedAllowance* plan);

// Whether the original's upload lets an allowance be made: refused while its upload failed; a
// warning while the platform has not yet accepted it.
QString AllowanceUploadRefusal(const UploadReading& reading, const QString& invoiceNumber,
                               QString* warning);

// Issues the allowance: its rows and the returned stock in one transaction, then its upload
// message into the upload client's folder, and its line in the log. The allowance made, or the
// refusal in the operator's words. The message is staged in the till's own folder. Throws DbError.
QString IssueAllowance(Db& db, const InvoiceKey& key, const AllowanceRequest& request,
                       const AppSettingsRecord& company, const EInvoiceSettingsRecord& settings,
                       const QString& till, const QDateTime& now, ActivityLog& log,
                       EInvoiceAllowance* issued);

// Voids an allowance: its rows marked, the units it returned to stock taken out again, in one
// transaction, then its void message from the seller's business number, and its line in the log.
// Empty, or the refusal. Throws DbError.
QString VoidAllowance(Db& db, const QString& number, const QString& reason,
                      const EInvoiceSettingsRecord& settings, const QString& sellerId,
                      const QString& till, const QDateTime& now, ActivityLog& log);

// An allowance's message, and its void's, as they were written, made again from its rows; none
// when the books hold no such allowance (or void), or its invoice is no longer one an allowance
// can be read from. Throws DbError.
std::optional<EInvoiceAllowance> StoredAllowance(Db& db, const QString& number,
                                                 const AppSettingsRecord& company,
                                                 const EInvoiceSettingsRecord& settings);
std::optional<EInvoiceVoid> StoredAllowanceVoid(Db& db, const QString& number,
                                                const QString& sellerId);

// The allowance slip on the proof paper of the settings. False with the reason.
bool PrintAllowanceSlip(SystemPrinter& printers, const EInvoiceAllowance& allowance,
                        const EInvoiceSettingsRecord& settings, QString* error);
