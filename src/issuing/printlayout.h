#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>

#include "devices/invoiceprinters.h"
#include "issuing/invoicesnapshot.h"

// Where an invoice's lines go; each output has its own line order.
enum class InvoiceOutput { SystemPrinter, ParallelPort, SerialPrinter, BackupFile };

// The last width characters of width blanks followed by the text: a long text loses its left end.
QString RightAligned(const QString& text, int width);

// Six blanks and the customer name.
QString CustomerLine(const InvoiceSnapshot& invoice);
// The business number and the date, bare (devices, backup) or labelled (system printer).
QString NumberDateLine(const InvoiceSnapshot& invoice);
QString LabelledNumberDateLine(const InvoiceSnapshot& invoice);
// Quantity " x " unit price " = " subtotal in fields of 8, 8 and 10, as the three parts the
// serial printer receives one by one.
QStringList ItemAmountsParts(const InvoiceItemRow& item);
QString ItemAmountsLine(const InvoiceItemRow& item);
// "銷售額:", "營業稅:", "總金額:" with their values right-aligned in 12.
QStringList AmountLines(const InvoiceSnapshot& invoice);

// The lines of one output in order. The parallel port's last line is the form feed; the serial
// printer's lines end with an empty one, after which the form feed goes without a line end.
QStringList InvoiceLines(const InvoiceSnapshot& invoice, InvoiceOutput output);

// The lines in code page 950, each followed by the line end.
QByteArray Cp950Lines(const QStringList& lines, const QByteArray& lineEnd);
// Everything the parallel port receives (CR LF) and the backup file holds (CR LF).
QByteArray ParallelPortText(const InvoiceSnapshot& invoice);
QByteArray BackupText(const InvoiceSnapshot& invoice);

// The serial printer's writes (LF line ends) with the pauses that pace them.
QList<PacedWrite> SerialPrinterWrites(const InvoiceSnapshot& invoice);
