/*
 * Shows report pages in a web view and sends them to a printer or a PDF file. The path of the
 * report shown steers the rest: it is set before loading starts, the load handler ignores pages
 * without one, and the PDF takes its name from it. Loading, printing and PDF making all finish
 * later, so their results come back as signals.
 */
#include "reports/reportview.h"

#include <QDir>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QWebEngineSettings>

#include "common/controls.h"
#include "common/messagebox.h"
#include "common/textfile.h"
#include "core/program.h"

namespace {

// One chooser shared by all views, made on first use; while it is empty the print dialog is used.
ReportView::PrinterChooser& Chooser() {
    static ReportView::PrinterChooser chooser;
    return chooser;
}

bool ChoosePrinter(QPrinter& printer, QWidget* owner) {
    if (Chooser()) return Chooser()(printer, owner);
    QPrintDialog dialog(&printer, owner);
    return dialog.exec() == QDialog::Accepted;
}

}  // namespace

ReportView::ReportView(const QString& name, QWidget* parent) : QWebEngineView(parent) {
    setObjectName(name);
    Controls::CloseWindowOnEscape(this);
    // The pages carry no charset: they are read as the code page they are written in.
    settings()->setDefaultTextEncoding(QStringLiteral("Big5"));
    connect(this, &QWebEngineView::loadFinished, this, &ReportView::loaded);
    connect(this, &QWebEngineView::printRequested, this, &ReportView::printPage);
    connect(this, &QWebEngineView::printFinished, this, [this](bool ok) {
        // Released before the signal, so a slot of printDone can start the next print.
        printer_.reset();
        Q_EMIT printDone(ok);
    });
}

// Defined here, where QPrinter is a complete type, as the unique_ptr member needs for deleting it.
ReportView::~ReportView() = default;

void ReportView::setPrinterChooser(PrinterChooser chooser) {
    Chooser() = std::move(chooser);
}

void ReportView::showBlankPage() {
    // With no report path, loaded() stays silent for the blank page and saveAsPdf() refuses.
    report_.clear();
    printWhenShown_ = false;
    load(QUrl::fromLocalFile(AppFolder() + QStringLiteral("space.htm")));
}

void ReportView::showReport(const QString& path, bool printWhenShown) {
    report_ = path;
    printWhenShown_ = printWhenShown;
    // The same file written anew must be read anew.
    if (url() == QUrl::fromLocalFile(path)) {
        reload();
    } else {
        load(QUrl::fromLocalFile(path));
    }
}

void ReportView::loaded(bool ok) {
    if (report_.isEmpty()) return;
    // The request is used up by this load whether it succeeded or not, so a later reload does not
    // print again.
    const bool printNow = printWhenShown_ && ok;
    printWhenShown_ = false;
    Q_EMIT reportShown(ok);
    if (printNow) printPage();
}

void ReportView::printPage() {
    // A printer held means a print is under way, from before the dialog opens until printFinished.
    if (printer_) return;
    printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer_->setPageSize(QPageSize(QPageSize::A4));
    if (!ChoosePrinter(*printer_, this)) {
        // Without this, a cancelled dialog would block every later print.
        printer_.reset();
        return;
    }
    // print() returns before the job is done, so the printer must live on as a member.
    print(printer_.get());
}

void ReportView::saveAsPdf() {
    if (report_.isEmpty()) {
        MessageBox::inform(this, QStringLiteral("請先顯示報表"));
        return;
    }
    const QFileInfo file(report_);
    // Fixed now, so showing another report meanwhile does not change the target. Only the last
    // suffix is replaced: a.b.htm gives a.b.pdf.
    const QString path =
        file.absolutePath() + u'/' + file.completeBaseName() + QStringLiteral(".pdf");
    // Made in memory and then put in place whole: a full disk leaves an older PDF as it was.
    page()->printToPdf(
        [view = QPointer<ReportView>(this), path](const QByteArray& pdf) {
            // The view may have been closed before the PDF was ready.
            if (!view) return;
            QString error = QStringLiteral("無法產生 PDF");
            // Empty data means the PDF could not be made; the file is then left alone and the
            // default error text is shown.
            const bool ok = !pdf.isEmpty() && ReplaceFile(path, pdf, &error);
            MessageBox::inform(
                view, ok ? QStringLiteral("已另存 PDF 檔: ") + QDir::toNativeSeparators(path)
                         : QStringLiteral("PDF 檔無法寫入: ") + QDir::toNativeSeparators(path) +
                               u'\n' + error);
            Q_EMIT view->pdfDone(path, ok);
        },
        QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10)));
}
