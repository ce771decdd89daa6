#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "issuing/invoicesnapshot.h"

// The item-entry boxes and the two rule boxes that shape the row.
struct ItemEntry {
    QString name;                   // Text21
    QString quantity;               // Text8
    QString price;                  // Text9
    QString cost;                   // Text28
    QString code;                   // Text20
    bool priceIncludesTax = false;  // Check3
    bool forceInteger = false;      // Check5
};

// What adding the entry gives: the row (none when a check refused it), the log lines to write,
// in order, and when refused the box at fault.
struct ItemAddition {
    std::optional<InvoiceItemRow> row;
    QStringList logLines;
    ScreenBox refusedBox = ScreenBox::None;
};

// The ten checks in order, then the net price and the line amount in single precision.
ItemAddition PrepareInvoiceItem(const ItemEntry& entry);

// The net unit price of a typed price: a tax-inclusive price is divided by 1.05 and rounded to
// cents.
float NetUnitPrice(float price, bool priceIncludesTax);
// Quantity times price in single precision, rounded to cents, or to a whole number.
float LineAmount(float quantity, float price, bool forceInteger);

// The log line for deleting a row of the items list.
QString ItemDeletedMessage(const InvoiceItemRow& row);
