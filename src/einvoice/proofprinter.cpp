#include "einvoice/proofprinter.h"

#include "devices/receiptprinter.h"
#include "einvoice/escposproof.h"

bool PrintProofAsSet(const EInvoiceSettingsRecord& settings, const QString& documentName,
                     const Proof& proof, QString* error) {
    if (!settings.usesReceiptPrinter()) {
        return PrintProof(settings.ProofPrinter, documentName, proof, error);
    }
    const QByteArray bytes = ReceiptProofBytes(proof, settings.receiptLayout(), error);
    return !bytes.isEmpty() && SendToReceiptPrinter(settings.receiptPlace(), bytes, error);
}

bool OpenDrawerOnPrinter(const EInvoiceSettingsRecord& settings, bool proofFollows,
                         QString* error) {
    ReceiptPrinterPlace place = settings.receiptPlace();
    place.askStatus = place.askStatus && proofFollows;
    return SendToReceiptPrinter(place, ReceiptDrawerPulse(), error);
}

QString ProofPrinterLabel(const EInvoiceSettingsRecord& settings) {
    if (settings.usesReceiptPrinter())
        return QStringLiteral("收據印表機 ") + settings.ProofPrinterPort;
    return settings.ProofPrinter.isEmpty() ? QStringLiteral("預設印表機") : settings.ProofPrinter;
}
