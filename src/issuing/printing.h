#pragma once

#include <QString>
#include <QTime>
#include <functional>
#include <optional>

#include "issuing/invoicerows.h"
#include "issuing/invoicesnapshot.h"

class Context;
class DeviceQueue;
class SystemPrinter;

// Why the invoice may not be printed, as its log line and the box at fault; empty when every
// check passes. The checks run in a fixed order and only the first failure is reported.
ScreenRefusal PrintRefusal(const InvoiceSnapshot& invoice, const QString& printer, bool reprint,
                           bool checkBusinessNumber);

// Prints the invoice on the parallel port when the setting is "LPT1", else on the system printer
// it names; a serial printer's conversation runs on the device queue instead. False with the
// reason.
bool PrintOnInvoicePrinter(SystemPrinter& printers, const InvoiceSnapshot& invoice,
                           const QString& printer, QString* error);
// Prints plain lines (a close, a slip) on the same printer, each line as the printer's text; on a
// serial printer through the device queue. done gets the reason it could not, empty when it
// printed, also when no invoice printer is set.
void PrintSlipOnInvoicePrinter(SystemPrinter& printers, const QString& printer,
                               const QString& title, const QStringList& lines, DeviceQueue& devices,
                               std::function<void(const QString& error)> done);

enum class PrintEnd {
    Refused,    // a check failed
    Cancelled,  // the operator stopped at the printer-line question
    Failed,     // a port, the printer, the backup or the database failed
    Taken,      // another till issued the number first: nothing printed, the next blank is current
    Reprinted,  // printed, nothing recorded
    Recorded,   // printed and recorded; the current invoice is the next number
};

struct PrintResult {
    PrintEnd end = PrintEnd::Failed;
    QString customerCode;   // the customer code the screen shows from recording on
    ScreenRefusal refusal;  // when refused: why, and the box at fault
    QString notice;         // what the operator is to be told in a message box, if anything
};

// The invoice as a print records it or a reprint shows it again: the customer code as it is
// stored; for a row of an e-invoice box its random code, new or on a reprint the row's; the issue
// time, now or on a reprint the row's (empty for rows recorded before the time was kept).
InvoiceSnapshot PrintedSnapshot(const InvoiceSnapshot& invoice,
                                const std::optional<StoredInvoice>& row, bool reprint,
                                const QTime& now);
// The snapshot's issue time; invalid when it has none.
QTime IssueTimeOf(const InvoiceSnapshot& invoice);

// How a print ended, handed to the one who started it.
using PrintDone = std::function<void(const PrintResult&)>;
// Asked when the serial printer's line is not ready: whether to print all the same.
using GoOnUnready = std::function<bool()>;

// One click of the print button over the screen's values: the checks, the printer-line test,
// the cash drawer on the display's port, the print, and unless a reprint the recording, each with
// its log line. The printer-line test, the drawer and a serial printer are conversations on the
// device queue, and the print goes on when they report back; done is called once, when the print
// has ended (before this returns when no conversation is needed). The caller holds its input
// until then, so that nothing else starts on the screen meanwhile.
void IssueInvoice(Context& context, const InvoiceSnapshot& invoice, bool reprint,
                  bool checkBusinessNumber, DeviceQueue& devices, GoOnUnready goOnUnready,
                  PrintDone done);
