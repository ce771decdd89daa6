/*
 * Loads a report file into the page view, prints it through a chosen printer and writes it out as
 * a PDF file. showReport records the path and PDF name after the file has loaded, and saveAsPdf
 * works from them, so an empty path stands for no report. The printer and the save path come from
 * functions kept in statics, shared by the views of the process, with Qt's dialogs used while none
 * is set.
 */
#include "reports/gui/reportview.h"

#include <QBuffer>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QStandardPaths>

#include "common/gui/controls.h"
#include "common/gui/messagebox.h"
#include "common/textfile.h"
#include "core/program.h"

namespace {

ReportView::PrinterChooser& PrinterSeam() {
    static ReportView::PrinterChooser chooser;
    return chooser;
}

ReportView::PathChooser& PathSeam() {
    static ReportView::PathChooser chooser;
    return chooser;
}

bool ChoosePrinter(QPrinter& printer, QWidget* owner) {
    if (PrinterSeam()) return PrinterSeam()(printer, owner);
    QPrintDialog dialog(&printer, owner);
    return dialog.exec() == QDialog::Accepted;
}

QString ChoosePdfPath(QWidget* owner, const QString& suggested) {
    if (PathSeam()) return PathSeam()(owner, suggested);
    // The overwrite question is asked by the view itself, in the program's words.
    return QFileDialog::getSaveFileName(owner, QStringLiteral("另存 PDF 檔"), suggested,
                                        QStringLiteral("PDF 檔 (*.pdf)"), nullptr,
                                        QFileDialog::DontConfirmOverwrite);
}

// The folder the last PDF went to, for the rest of the run.
QString& PdfFolder() {
    // The lambda runs once, at the first call; later calls give the same string by reference,
    // which saveAsPdf overwrites.
    static QString folder = [] {
        // A fresh account may not have its documents folder yet; the dialog would then open
        // wherever the program happened to start.
        const QString documents =
            QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        QDir().mkpath(documents);
        return documents;
    }();
    return folder;
}

}  // namespace

ReportView::ReportView(const QString& name, QWidget* parent) : PageView(parent) {
    setObjectName(name);
    Controls::CloseWindowOnEscape(this);
    connect(this, &PageView::printAsked, this, &ReportView::printPage);
}

void ReportView::setPrinterChooser(PrinterChooser chooser) {
    PrinterSeam() = std::move(chooser);
}

void ReportView::setPdfPathChooser(PathChooser chooser) {
    PathSeam() = std::move(chooser);
}

void ReportView::showBlankPage() {
    // The blank page does not count as a report, so saveAsPdf refuses until showReport succeeds
    // again.
    report_.clear();
    showFile(AppFolder() + QStringLiteral("space.htm"));
}

bool ReportView::showReport(const QString& path, const QString& pdfName, bool printWhenShown) {
    if (!showFile(path)) {
        report_.clear();
        MessageBox::inform(this, QStringLiteral("報表無法讀取: ") + QDir::toNativeSeparators(path));
        return false;
    }
    report_ = path;
    pdfName_ = pdfName;
    // The outcome of printing is not passed on: a cancelled print dialog still gives true, since
    // the report is shown.
    if (printWhenShown) printPage();
    return true;
}

bool ReportView::printPage() {
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    if (!ChoosePrinter(printer, this)) return false;
    printTo(&printer);
    return true;
}

QString ReportView::saveAsPdf() {
    if (report_.isEmpty()) {
        MessageBox::inform(this, QStringLiteral("請先顯示報表"));
        return {};
    }
    QString path = ChoosePdfPath(this, QDir(PdfFolder()).filePath(pdfName_));
    if (path.isEmpty()) return {};
    // The suffix goes on before the existence test below, so the question names the file that will
    // really be written: "sales" is tested as "sales.pdf".
    if (!path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)) path += QStringLiteral(".pdf");
    // The folder is kept from here on, even if the operator then declines to replace the file or
    // the write fails.
    PdfFolder() = QFileInfo(path).absolutePath();
    if (QFileInfo::exists(path) &&
        !MessageBox::ask(this,
                         QDir::toNativeSeparators(path) + QStringLiteral(" 已經存在, 要取代嗎?"),
                         QStringLiteral("警告"))) {
        return {};
    }
    // Made in memory and then put in place whole: a failed save leaves an older file as it was.
    QBuffer pdf;
    pdf.open(QIODevice::WriteOnly);
    {
        // The inner block ends the writer's life before the buffer is read, so the bytes handed to
        // ReplaceFile are the finished document.
        QPdfWriter writer(&pdf);
        writer.setTitle(documentTitle());
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                         QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter));
        printTo(&writer);
    }
    QString error;
    if (!ReplaceFile(path, pdf.data(), &error)) {
        MessageBox::inform(this, QStringLiteral("PDF 檔無法寫入: ") +
                                     QDir::toNativeSeparators(path) + u'\n' + error);
        return {};
    }
    MessageBox::inform(this, QStringLiteral("已另存 PDF 檔: ") + QDir::toNativeSeparators(path));
    return path;
}
