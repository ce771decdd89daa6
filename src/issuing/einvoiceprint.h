#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

#include "einvoice/einvoicesettings.h"
#include "einvoice/messages.h"
#include "einvoice/proof.h"
#include "issuing/invoicerows.h"
#include "issuing/invoicesnapshot.h"
#include "issuing/recording.h"
#include "issuing/voiding.h"

class Context;
class Db;
struct AppSettingsRecord;

// Four digits from the system's secure random source.
QString NewRandomCode();

// The screen's invoice as an e-invoice: the seller from the settings and the company's, the
// buyer from the screen (the business number 00000000 stands for a consumer), the screen's
// amounts, issued at the invoice's date and the given time (an invalid time when the row does not
// know it: the proof then shows the date alone).
EInvoice EInvoiceOf(const InvoiceSnapshot& invoice, const AppSettingsRecord& company,
                    const EInvoiceSettingsRecord& settings, const QTime& issuedAt);

// The proof on the paper of the settings, marked as a reprint when asked; none with the reason
// when its codes cannot be made.
std::optional<Proof> EInvoiceProof(const EInvoice& invoice, const EInvoiceSettingsRecord& settings,
                                   bool reprint, QString* error);
// The proof as one job of the settings' receipt printer; empty with the reason.
QByteArray ReceiptProofJob(const EInvoice& invoice, const EInvoiceSettingsRecord& settings,
                           bool reprint, QString* error);
// The proof printed on the proof printer of the settings. False with the reason.
bool PrintEInvoiceProof(SystemPrinter& printers, const EInvoice& invoice,
                        const EInvoiceSettingsRecord& settings, bool reprint, QString* error);

// Stages the upload message of an issued e-invoice; the recording moves it into the upload
// client's folder once it has committed.
// The till stages it under its name.
RecordedFile IssueMessageFile(const EInvoice& invoice, const EInvoiceSettingsRecord& settings,
                              const QString& till);

// Voids an issued e-invoice of the context's company as VoidInvoice does and stages its void
// message (with the operator's reason) under the context's till, which goes into the upload
// client's folder once the voiding has committed, with its line in the context's log; nothing
// when the voiding fails. Throws DbError.
VoidOutcome VoidEInvoice(Db& db, Context& context, const InvoiceKey& key, const StoredInvoice& row,
                         const QString& reason, const EInvoiceSettingsRecord& settings,
                         const QDateTime& cancelled);

// The void message of a voided e-invoice, made again from its row as VoidEInvoice made it; none
// when the row does not keep when and why it was voided (voided before they were kept). Throws
// DbError.
std::optional<EInvoiceVoid> StoredEInvoiceVoid(Db& db, const AppSettingsRecord& company,
                                               const InvoiceKey& key);
