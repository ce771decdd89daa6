#pragma once

#include <QString>
#include <QStringList>

#include "core/einvoicesettings.h"
#include "core/settings.h"
#include "devices/receiptprinter.h"
#include "einvoice/escposproof.h"
#include "einvoice/proof.h"

// What the proof printer settings name, as the printers take them.
ProofPaper ProofPaperOf(const EInvoiceSettingsRecord& settings);
bool UsesReceiptPrinter(const EInvoiceSettingsRecord& settings);
ReceiptPrinterPlace ReceiptPlaceOf(const EInvoiceSettingsRecord& settings);
ReceiptLayout ReceiptLayoutOf(const EInvoiceSettingsRecord& settings);

// The serial speeds a receipt printer may be set to.
const QStringList& ReceiptBauds();

// The first value that cannot be saved, in the operator's words; empty when all can. A serial
// receipt printer may not take a port the main settings give another device.
QString EInvoiceSettingsRefusal(const EInvoiceSettingsRecord& settings,
                                const AppSettingsRecord& devices);

// The seller's name and address as the messages carry them: the e-invoice settings, or the
// company data of the main settings where they are empty.
QString SellerNameOf(const EInvoiceSettingsRecord& settings, const AppSettingsRecord& company);
QString SellerAddressOf(const EInvoiceSettingsRecord& settings, const AppSettingsRecord& company);
