#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

#include "db/pendingqueue.h"

// What an invoice text file gives: a queue row, or why the file is refused.
struct InvoiceFileRead {
    std::optional<PendingRow> row;
    QString refusal;  // in the operator's words; empty when the row was read
};

// Reads one invoice text file: line 1 the buyer (exactly two commas: name, business number,
// customer code), lines 2 to 7 the items of slots 1 to 6 (exactly four commas: name, quantity,
// unit price, unit cost, stock code; a line of any other form, or one that cannot be read,
// leaves its slot empty). Fields keep their blanks. A buyer line that cannot be read, a number
// field that is not a number, or any text after the seventh line (a seventh item) refuses the
// whole file.
InvoiceFileRead ReadInvoiceFile(const QByteArray& bytes);

// The largest start of a file the import reads: far more than seven lines of an invoice.
constexpr qint64 kInvoiceFileReadLimit = 64 * 1024;
