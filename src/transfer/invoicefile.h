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
// unit price, unit cost, stock code; a line of any other form leaves its slot empty), later
// lines unread. Fields keep their blanks. A number field that is not a number, or a line that
// is not valid code page 950, refuses the whole file.
InvoiceFileRead ReadInvoiceFile(const QByteArray& bytes);

// The largest start of a file the import reads: far more than seven lines of an invoice.
constexpr qint64 kInvoiceFileReadLimit = 64 * 1024;
