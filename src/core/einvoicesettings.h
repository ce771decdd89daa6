#pragma once

#include <QString>

// The e-invoice settings, kept in their own file beside the main settings file. The file holds
// the QR-code key, so it is readable and writable by its owner only; the key is never logged.
struct EInvoiceSettingsRecord {
    QString Enabled = QStringLiteral("0");  // "1": new boxes are e-invoice boxes
    QString UploadFolder;                   // the upload client's home folder
    QString
        StorageFolder;  // the client's storage upload folder; empty: UpCast/B2SSTORAGE below home
    QString
        MessageFolder;  // the client's message upload folder; empty: UpCast/B2PMESSAGE below home
    QString ResultFolder;                        // where the client unpacks the platform's results
    QString SellerName;                          // empty: the company name of the main settings
    QString SellerAddress;                       // empty: the company address of the main settings
    QString QrKey;                               // 32 hexadecimal digits
    QString ProofPaper = QStringLiteral("5.7");  // "5.7" (roll) or "A4"
    QString ProofPrinter;                        // empty: the system's default printer
    QString ZeroTaxCustoms = QStringLiteral("1");  // 1 not through customs, 2 through customs
    QString ZeroTaxReason = QStringLiteral("71");  // 71..79

    // The proof printer as a receipt printer spoken to directly; an empty kind is the system
    // printer above.
    QString ProofPrinterKind;                                // "", "serial", "usb" or "network"
    QString ProofPrinterPort;                                // COM3, USB1 or host:9100
    QString ProofPrinterBaud = QStringLiteral("9600");       // of a serial printer
    QString ProofPaperWidth = QStringLiteral("58");          // mm: 58 or 80
    QString ProofPrinterProfile = QStringLiteral("escpos");  // "escpos" or "image"
    QString ProofCut = QStringLiteral("partial");            // "partial" or "full"
    QString DrawerOnPrinter = QStringLiteral("0");           // "1": the drawer hangs on it

    // A flag as in the main settings file: on when the whole number of its text is not 0.
    bool enabled() const;
    bool drawerOnPrinter() const;
    bool operator==(const EInvoiceSettingsRecord&) const = default;
};

// <executable base name>-einvoice.ini in the app folder.
QString EInvoiceSettingsPath();

// Defaults overlaid with what the file holds, read by the main settings file's line and key rules;
// a missing file gives the defaults. A file that is there but cannot be read sensibly (unreadable,
// not text, a line that is no key) sets `problem` to why, in the operator's words.
EInvoiceSettingsRecord ReadEInvoiceSettingsFile(QString* problem = nullptr);
// Replaces the file whole and owner-only; false with the reason.
bool WriteEInvoiceSettingsFile(const EInvoiceSettingsRecord& settings, QString* error);
