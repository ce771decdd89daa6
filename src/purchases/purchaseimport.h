#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include "purchases/purchaseallowance.h"
#include "purchases/purchasestore.h"

struct Books;

// A purchase e-invoice the upload client downloaded (E0502, alone or in an InvoiceEnvelope) as
// the entry window's input, or why it cannot be taken, in the operator's words: not a purchase
// invoice, another buyer's, voided, or more than the six items a purchase row holds.
struct ImportedPurchase {
    PurchaseInput input;
    QString label;  // "AB12345678 115-12-01 供應商"
    QString refusal;
};
QList<ImportedPurchase> ReadPurchaseInvoices(const QByteArray& xml, const QString& buyerBan);

// What an import of the client's purchase folder did, one line each.
struct PurchaseImport {
    QStringList taken, skipped, refused;
};
// Stores every purchase e-invoice below <verified>/E0502 not in the books yet (by track and
// number), each as the entry window would store it, its stock rows too.
PurchaseImport ImportPurchaseInvoices(const Books& books, const QString& verifiedFolder,
                                      const QString& buyerBan);

// A purchase allowance the client downloaded (E0503) against one invoice, or why it cannot be
// taken: another buyer's, voided, against several invoices or one not in the books.
struct ImportedAllowance {
    QString track, number;  // of the original invoice
    PurchaseAllowanceInput input;
    QString label;  // "allowance number date supplier"
    QString refusal;
};
QList<ImportedAllowance> ReadPurchaseAllowances(const QByteArray& xml, const QString& buyerBan);

// Stores every purchase allowance below <verified>/E0503 against its stored purchase, passing
// over one the purchase already has (same day and amounts).
PurchaseImport ImportPurchaseAllowances(const Books& books, const QString& verifiedFolder,
                                        const QString& buyerBan);
