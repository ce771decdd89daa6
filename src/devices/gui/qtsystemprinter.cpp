/*
 * Prints one job through Qt: finds the printer, sets the page, lets the caller's function paint it
 * and reports how it went. NoPrinter comes without an error text, which is left to the caller.
 */
#include "devices/gui/qtsystemprinter.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

QStringList QtSystemPrinter::printerNames() const {
    return QPrinterInfo::availablePrinterNames();
}

SystemPrinter::Outcome QtSystemPrinter::print(const PrintJob& job, const Paint& paint,
                                              QString* error) {
    const QPrinterInfo info = job.printer.isEmpty() ? QPrinterInfo::defaultPrinter()
                                                    : QPrinterInfo::printerInfo(job.printer);
    // Null when the named printer is not installed or, for an empty name, when there is no
    // default.
    if (info.isNull()) return Outcome::NoPrinter;
    QPrinter printer(info, QPrinter::HighResolution);
    printer.setDocName(job.document);
    const QPageSize size(job.pageMm, QPageSize::Millimeter);
    if (job.origin == PageOrigin::Paper) {
        // Puts the origin at the paper's corner, with no margins.
        printer.setFullPage(true);
        printer.setPageLayout(QPageLayout(size, QPageLayout::Portrait, QMarginsF()));
    } else if (printer.setPageSize(size)) {
        // The origin is then the corner of the printable area. A printer that refuses the size
        // keeps its own page and margins.
        printer.setPageMargins(printer.pageLayout().minimumMargins(), printer.pageLayout().units());
    }
    QPainter painter;
    if (!painter.begin(&printer)) {
        *error = info.printerName() + QStringLiteral(" 無法開始列印");
        return Outcome::Failed;
    }
    if (!paint(painter, printer.resolution(), error)) {
        painter.end();
        return Outcome::Failed;
    }
    // Ending the painter finishes the job, so some faults show only here.
    if (!painter.end() || printer.printerState() == QPrinter::Error) {
        *error = info.printerName() + QStringLiteral(" 列印失敗");
        return Outcome::Failed;
    }
    return Outcome::Printed;
}
