/*
 * Sends an invoice to a system printer, to the parallel port or to a serial printer. The serial
 * functions share a link that the caller owns: OpenPrinterLine() leaves it open,
 * PrintOnSerialPrinter() goes on with it or opens it, and closes it at the end. Their pauses block
 * the calling thread.
 */
#include "devices/invoiceprinters.h"

#include <QFontMetricsF>
#include <QPainter>

#include "common/wait.h"
#include "core/systemprinter.h"
#include "devices/ports.h"

namespace {

constexpr int kPortSettleMs = 1000;

// The printer chosen by name earlier in this run; empty while the system's default is current.
QString& CurrentPrinterName() {
    static QString name;
    return name;
}

// The printer for a job: the one named exactly, which becomes current; else the current one; else
// empty, for the system's default.
QString PrinterForJob(const SystemPrinter& printers, const QString& name) {
    const QStringList names = printers.printerNames();
    // If A was chosen earlier and a job names B, which is not installed, the job goes to A. If A
    // has gone too, the empty result stands for the default.
    if (names.contains(name)) {
        CurrentPrinterName() = name;
        return name;
    }
    return names.contains(CurrentPrinterName()) ? CurrentPrinterName() : QString();
}

}  // namespace

bool PrintOnSystemPrinter(SystemPrinter& printers, const QString& printerName,
                          const QString& documentName, const QStringList& lines, QString* error) {
    const PrintJob job{PrinterForJob(printers, printerName), documentName, QSizeF(76, 140),
                       PageOrigin::Printable};
    const auto paint = [&lines](QPainter& painter, double, QString*) {
        painter.setFont(QFont(QStringLiteral("Verdana"), 9));
        PaintInvoiceLines(painter, lines);
        return true;
    };
    const SystemPrinter::Outcome outcome = printers.print(job, paint, error);
    // This outcome brings no text of its own, so the reason is written here.
    if (outcome == SystemPrinter::Outcome::NoPrinter) {
        *error =
            QStringLiteral("找不到印表機 ") + printerName + QStringLiteral(", 也沒有預設印表機");
    }
    return outcome == SystemPrinter::Outcome::Printed;
}

void PaintInvoiceLines(QPainter& painter, const QStringList& lines) {
    // Measured for the painter's device: at a printer's resolution the same font has far more dots
    // than on the screen.
    const QFontMetricsF metrics(painter.font(), painter.device());
    // Text is drawn on its baseline, so the first line starts one ascent down. With an ascent of
    // 10 and a spacing of 12 the baselines are 10, 22 and 34.
    qreal baseline = metrics.ascent();
    for (const QString& line : lines) {
        painter.drawText(QPointF(0, baseline), line);
        baseline += metrics.lineSpacing();
    }
}

bool PrintOnParallelPort(const QByteArray& text, QString* error) {
    BusyCursor busy;
    return WriteDeviceFile(QStringLiteral("LPT1"), text, error);
}

bool PrintOnSerialPrinter(SerialLink& link, int portNumber, const QList<PacedWrite>& writes,
                          QString* error) {
    if (!link.isOpen() && !link.open(portNumber, true, error)) return false;
    DevicePause(kPortSettleMs);
    for (const PacedWrite& write : writes) {
        if (!link.write(write.bytes, error)) {
            // Closed on failure too, so that the next job opens the port afresh.
            link.close();
            return false;
        }
        if (write.pauseMs > 0) DevicePause(write.pauseMs);
    }
    link.close();
    DevicePause(kPortSettleMs);
    return true;
}

PrinterLine OpenPrinterLine(SerialLink& link, int portNumber, QString* error) {
    if (!link.isOpen() && !link.open(portNumber, true, error)) return PrinterLine::Fault;
    DevicePause(kPortSettleMs);
    // The port stays open even when the printer is not ready; only Fault leaves nothing to close.
    return link.dsr() ? PrinterLine::Ready : PrinterLine::NotReady;
}

void ClosePrinterLine(SerialLink& link) {
    link.close();
    DevicePause(kPortSettleMs);
}
