#pragma once

#include <QDateTime>
#include <QString>

#include "einvoice/einvoicesettings.h"
#include "einvoice/messages.h"
#include "issuing/invoicesnapshot.h"
#include "issuing/recording.h"

// Four digits from the system's secure random source.
QString NewRandomCode();

// The screen's invoice as an e-invoice: the seller from the settings and the company data, the
// buyer from the screen (the business number 00000000 stands for a consumer), the screen's
// amounts, issued at the invoice's date and the given time.
EInvoice EInvoiceOf(const InvoiceSnapshot& invoice, const EInvoiceSettingsRecord& settings,
                    const QTime& issuedAt);

// The proof on the paper of the settings, marked as a reprint when asked. False with the reason.
bool PrintEInvoiceProof(const EInvoice& invoice, const EInvoiceSettingsRecord& settings,
                        bool reprint, QString* error);

// Writes the upload message of an issued e-invoice into the upload client's folder.
RecordedFile IssueMessageFile(const EInvoice& invoice, const EInvoiceSettingsRecord& settings);
