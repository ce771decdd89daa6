#pragma once

#include <QString>
#include <QStringList>

#include "einvoice/messages.h"

// The sale to a consumer and how any buyer keeps an e-invoice: on a carrier, donated, or as the
// printed proof.

// The carrier choices of the invoice screen, the first meaning none.
const QStringList& CarrierChoices();
// The message's carrier type of a choice ("手機條碼" gives 3J0002), empty for none; and back.
QString CarrierTypeOf(const QString& choice);
QString CarrierChoiceOf(const QString& carrierType);

// Why the carrier, donation and print mark cannot stand together or a consumer's invoice cannot
// be issued, in the operator's words; empty when they can. Codes are checked as typed.
QString KeepingRefusal(const EInvoice& invoice);

// A code as a log line may show it: its first characters, the rest as '*'.
QString MaskedCode(const QString& code);
// How the invoice is kept, for its log line, codes masked: "載具 手機條碼 /AB*****".
QString KeepingLogText(const EInvoice& invoice);

// How many random codes there are: 0001 to 9999, never 0000, which as a consumer's name the
// upload client refuses.
inline constexpr int kRandomCodeDraws = 9999;
// The random code of a draw from 0 to kRandomCodeDraws - 1.
QString RandomCodeOf(int draw);

// Restates a consumer's invoice as the customer paid it: each item at its untaxed price and
// amount times 1 + rate (prices to the cent, amounts to the dollar), the sales and the total the
// tax-included total, the tax 0. The items' amounts are made to add up exactly to the total by
// putting the rounding difference on the item with the largest amount (the first of equals).
void StateTaxIncluded(EInvoice& invoice);

// The untaxed sales the left QR code carries: a consumer's worked out from the total.
long long QrSalesAmount(const EInvoice& invoice);
