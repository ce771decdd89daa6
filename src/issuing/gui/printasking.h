#pragma once

#include <QString>
#include <optional>

#include "issuing/printing.h"

class QWidget;

// IssueInvoice with its question and what it has to tell put to the operator in message boxes
// over parent; done is called after the operator has read them.
void IssueInvoiceAsking(Context& context, const InvoiceSnapshot& invoice, bool reprint,
                        bool checkBusinessNumber, DeviceQueue& devices, QWidget* parent,
                        PrintDone done);

// Asks for the reason of voiding an e-invoice (or, titled so, an allowance) until it is 1..20
// characters; none when cancelled.
std::optional<QString> AskVoidReason(QWidget* parent,
                                     const QString& title = QStringLiteral("作廢電子發票"));
