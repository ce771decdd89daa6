#pragma once

#include <QString>

#include "einvoice/einvoicesettings.h"
#include "einvoice/proof.h"

// A proof or slip on the proof printer the settings name: one system printer job, or one job of
// the receipt printer's own commands. False with the reason in the operator's words.
bool PrintProofAsSet(SystemPrinter& printers, const EInvoiceSettingsRecord& settings,
                     const QString& documentName, const Proof& proof, QString* error);

// Opens the cash drawer wired to the receipt printer. Before a proof, a printer that could not
// print it is found first and the drawer stays shut. False with the reason.
bool OpenDrawerOnPrinter(const EInvoiceSettingsRecord& settings, bool proofFollows, QString* error);

// What the proof printer is, for the log: the system printer's name or the receipt printer's port.
QString ProofPrinterLabel(const EInvoiceSettingsRecord& settings);
