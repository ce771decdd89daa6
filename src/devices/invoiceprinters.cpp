#include "devices/invoiceprinters.h"

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include "common/wait.h"
#include "devices/ports.h"

namespace {

constexpr int kPortSettleMs = 1000;

// The printer chosen by name earlier in this run; empty while the system's default is current.
QString& CurrentPrinterName() {
    static QString name;
    return name;
}

QPrinterInfo PrinterForJob(const QString& name) {
    const QList<QPrinterInfo> printers = QPrinterInfo::availablePrinters();
    for (const QPrinterInfo& info : printers) {
        if (info.printerName() == name) {
            CurrentPrinterName() = name;
            return info;
        }
    }
    for (const QPrinterInfo& info : printers) {
        if (info.printerName() == CurrentPrinterName()) return info;
    }
    return QPrinterInfo::defaultPrinter();
}

}  // namespace

bool PrintOnSystemPrinter(const QString& printerName, const QString& documentName,
                          const QStringList& lines, QString* error) {
    const QPrinterInfo info = PrinterForJob(printerName);
    if (info.isNull()) {
        *error =
            QStringLiteral("找不到印表機 ") + printerName + QStringLiteral(", 也沒有預設印表機");
        return false;
    }
    QPrinter printer(info, QPrinter::HighResolution);
    printer.setDocName(documentName);
    // Lines start at the printable area's edge, as near the paper's edge as the printer allows.
    if (printer.setPageSize(QPageSize(QSizeF(76, 140), QPageSize::Millimeter))) {
        printer.setPageMargins(printer.pageLayout().minimumMargins(), printer.pageLayout().units());
    }
    QPainter painter;
    if (!painter.begin(&printer)) {
        *error = info.printerName() + QStringLiteral(" 無法開始列印");
        return false;
    }
    painter.setFont(QFont(QStringLiteral("Verdana"), 9));
    PaintInvoiceLines(painter, lines);
    if (!painter.end() || printer.printerState() == QPrinter::Error) {
        *error = info.printerName() + QStringLiteral(" 列印失敗");
        return false;
    }
    return true;
}

void PaintInvoiceLines(QPainter& painter, const QStringList& lines) {
    const QFontMetricsF metrics(painter.font(), painter.device());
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
    return link.dsr() ? PrinterLine::Ready : PrinterLine::NotReady;
}

void ClosePrinterLine(SerialLink& link) {
    link.close();
    DevicePause(kPortSettleMs);
}
