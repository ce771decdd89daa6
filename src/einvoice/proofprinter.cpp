/*
 * Sends a proof, or the pulse that opens the cash drawer, to the printer the settings choose, and
 * names that printer for the log.
 */
#include "einvoice/proofprinter.h"

#include "devices/receiptprinter.h"
#include "einvoice/escposproof.h"

bool PrintProofAsSet(SystemPrinter& printers, const EInvoiceSettingsRecord& settings,
                     const QString& documentName, const Proof& proof, QString* error) {
    if (!UsesReceiptPrinter(settings)) {
        return PrintProof(printers, settings.ProofPrinter, documentName, proof, error);
    }
    const QByteArray bytes = ReceiptProofBytes(proof, ReceiptLayoutOf(settings), error);
    // Empty bytes count as a failure: nothing is sent and the result is false.
    return !bytes.isEmpty() && SendToReceiptPrinter(ReceiptPlaceOf(settings), bytes, error);
}

bool OpenDrawerOnPrinter(const EInvoiceSettingsRecord& settings, bool proofFollows,
                         QString* error) {
    ReceiptPrinterPlace place = ReceiptPlaceOf(settings);
    // With no proof to follow, the status question is dropped; a setting that has it off stays
    // off.
    place.askStatus = place.askStatus && proofFollows;
    return SendToReceiptPrinter(place, ReceiptDrawerPulse(), error);
}

QString ProofPrinterLabel(const EInvoiceSettingsRecord& settings) {
    if (UsesReceiptPrinter(settings))
        return QStringLiteral("收據印表機 ") + settings.ProofPrinterPort;
    return settings.ProofPrinter.isEmpty() ? QStringLiteral("預設印表機") : settings.ProofPrinter;
}
