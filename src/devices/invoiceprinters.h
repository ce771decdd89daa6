#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>

class QPainter;
class SerialLink;
class SystemPrinter;

// System printer: one job of one 76 x 140 mm page in Verdana 9. The printer whose name equals
// printerName exactly becomes the current printer for the rest of the run; without such a
// printer the job goes to the current printer (the system's default until one was chosen).
// A printer that refuses the custom page size keeps its own paper. False with the reason.
bool PrintOnSystemPrinter(SystemPrinter& printers, const QString& printerName,
                          const QString& documentName, const QStringList& lines, QString* error);
// The lines one below the other from the top, each at the left edge, in the painter's font.
void PaintInvoiceLines(QPainter& painter, const QStringList& lines);

// The parallel port "LPT1", written as a device file.
bool PrintOnParallelPort(const QByteArray& text, QString* error);

// One write to a serial printer and the pause after it.
struct PacedWrite {
    QByteArray bytes;
    int pauseMs = 0;
};
// Serial printer on COM<portNumber> (DTR and RTS raised), opened unless the link is open already:
// a second's pause, the paced writes, close, another second. Runs on the device thread.
bool PrintOnSerialPrinter(SerialLink& link, int portNumber, const QList<PacedWrite>& writes,
                          QString* error);

// The serial printer's line test, in two conversations around the operator's answer: the port
// opened with DTR and RTS unless it is open, a second's pause and whether the printer raises DSR
// (the port stays open meanwhile); then the port closed and another second.
enum class PrinterLine { Ready, NotReady, Fault };
PrinterLine OpenPrinterLine(SerialLink& link, int portNumber, QString* error);
void ClosePrinterLine(SerialLink& link);
