#pragma once

#include <QString>
#include <QTime>
#include <optional>

#include "issuing/invoicerows.h"
#include "issuing/invoicesnapshot.h"

class QWidget;
class SerialLink;

// Why the invoice may not be printed, as its log line and the box at fault; empty when every
// check passes. The checks run in a fixed order and only the first failure is reported.
ScreenRefusal PrintRefusal(const InvoiceSnapshot& invoice, const QString& printer, bool reprint,
                           bool checkBusinessNumber);

// Prints the invoice on the printer the setting names: "LPT1", "COM1" ... "COM16" (through the
// given link) or a system printer. False with the reason.
bool PrintOnInvoicePrinter(const InvoiceSnapshot& invoice, const QString& printer,
                           SerialLink& printerPort, QString* error);
// Prints plain lines (a close, a slip) on the same printer, each line as the printer's text.
// False with the reason, also when no invoice printer is set.
bool PrintSlipOnInvoicePrinter(const QString& printer, SerialLink& printerPort,
                               const QString& title, const QStringList& lines, QString* error);

enum class PrintEnd {
    Ignored,    // a print was running already
    Refused,    // a check failed
    Cancelled,  // the operator stopped at the printer-line question
    Failed,     // a port, the printer, the backup or the database failed
    Taken,      // another till issued the number first: nothing printed, the next blank is current
    Reprinted,  // printed, nothing recorded
    Recorded,   // printed and recorded; the current invoice is the next number
};

struct PrintResult {
    PrintEnd end = PrintEnd::Ignored;
    QString customerCode;   // the customer code the screen shows from recording on
    ScreenRefusal refusal;  // when refused: why, and the box at fault
};

// The invoice as a print records it or a reprint shows it again: the customer code as it is
// stored; for a row of an e-invoice box its random code, new or on a reprint the row's; the issue
// time, now or on a reprint the row's (empty for rows recorded before the time was kept).
InvoiceSnapshot PrintedSnapshot(const InvoiceSnapshot& invoice,
                                const std::optional<StoredInvoice>& row, bool reprint,
                                const QTime& now);
// The snapshot's issue time; invalid when it has none.
QTime IssueTimeOf(const InvoiceSnapshot& invoice);

// One click of the print button over the screen's values: the checks, the printer-line test,
// the cash drawer on the display link, the print, and unless a reprint the recording, each with
// its log line. A second call while one is running (during its waits) is ignored.
PrintResult IssueInvoice(const InvoiceSnapshot& invoice, bool reprint, bool checkBusinessNumber,
                         SerialLink& displayPort, QWidget* parent);
