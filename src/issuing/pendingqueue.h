#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "db/pendingqueue.h"
#include "issuing/invoicesnapshot.h"

class Db;

// What a queue row (待印) holds: the buyer and up to six items.
struct PendingInvoice {
    QString customerName;    // Text15
    QString businessNumber;  // Text16
    QString customerCode;    // Text25
    QList<InvoiceItemRow> items;
    InvoiceKeeping keeping;  // an e-invoice's carrier, donation and print mark
};

// Why the invoice may not be parked, as its log line and the box at fault; empty when it may. A
// queue row has six item slots, so a seventh item is refused rather than left behind.
ScreenRefusal PendingStoreRefusal(const PendingInvoice& invoice);

// Parks the invoice as one queue row: slot k holds the k-th item, the rest empty names and
// zeros; an empty number text counts as 0. The row is marked as holding net prices. Throws
// DbError.
void StorePending(Db& db, const PendingInvoice& invoice);

// Takes the queue row off the queue: reads it and deletes it, together. Its items (slots with a
// name) come back as list rows: the stored unit price, divided by 1.05 under back-calculation
// unless the row holds net prices, made whole under force-integer, and the line amount of that
// price.
// Nothing when the row is gone. Throws DbError.
std::optional<PendingInvoice> FetchPending(Db& db, const QString& serial, bool priceIncludesTax,
                                           bool forceInteger);
