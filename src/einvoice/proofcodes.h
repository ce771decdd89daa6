#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include "einvoice/messages.h"

// A QR-code key is 32 hexadecimal digits.
bool IsValidQrKey(const QString& keyHex);

// Base64 of AES-128-CBC (fixed IV, PKCS#7) over the invoice number and the random code: the
// 24-character verification block of the left QR code. Empty with the reason when the key is
// not valid or the cipher fails.
QString QrVerificationBlock(const QString& keyHex, const QString& invoiceNumber,
                            const QString& randomCode, QString* error);

// ROC year and the period's even month of a date: 2026-03-16 gives "11504".
QString ProofPeriodCode(const QDate& date);

// The texts the codes of the 5.7 cm proof carry.
struct ProofCodes {
    QString barcode;  // Code 39, 19 characters without the start and stop '*'
    QString leftQr;
    QString rightQr;
};
// Empty texts with the reason when the key is not usable.
ProofCodes MakeProofCodes(const EInvoice& invoice, const QString& keyHex, QString* error);

// The codes as black-on-white images, one pixel per module, with their quiet zones. The right QR
// is made the same size as the left one. A null image with the reason on an encoder fault.
QImage Code39Image(const QString& text, QString* error);
struct QrPair {
    QImage left;
    QImage right;
};
QrPair QrImages(const QString& leftText, const QString& rightText, QString* error);
