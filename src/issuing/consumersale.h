#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <utility>

#include "einvoice/einvoicesettings.h"
#include "einvoice/messages.h"
#include "issuing/invoicesnapshot.h"
#include "issuing/totals.h"

class Context;

// How the buyer keeps an e-invoice, as stored with a sale or a parked invoice: the columns of
// KeepingColumns with their values, and back from their texts in that order. Rows from before
// these columns count as printed.
QList<std::pair<QString, QVariant>> KeepingValues(const InvoiceKeeping& keeping);
InvoiceKeeping KeepingOfTexts(const QStringList& texts);

// Whether the screen's invoice is an e-invoice to a consumer: a business number left empty or
// eight zeros.
bool IsConsumerSale(const InvoiceSnapshot& invoice, bool eInvoice);

// A consumer's totals: what the customer pays is the items' untaxed sum times 1 + rate, rounded
// half up once; the untaxed amount and the tax shown are that total split as the media file
// splits it. Only "應稅" carries tax.
TotalsTexts ConsumerTotals(const QStringList& subtotals, const QString& rateText,
                           const QString& taxType);

// Gives the e-invoice the screen's carrier, donation and print mark, and restates a consumer's
// amounts tax-included.
void ApplyKeeping(EInvoice& invoice, const InvoiceKeeping& keeping);

// Prints the detail slip of the screen's invoice once it is an issued e-invoice, as stored (its
// random code and how it is kept): the items and the total, no codes, a donated one with its
// number masked, on the proof printer of the context's e-invoice settings. False with the reason
// in the operator's words. Throws DbError.
bool PrintInvoiceDetails(Context& context, const InvoiceSnapshot& invoice, QString* error);
