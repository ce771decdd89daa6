#pragma once

#include <functional>

#include "common/gui/pageview.h"

class QPrinter;

// The view of a report page: shows the code page 950 files of the report folder, prints them
// through the chosen printer and saves them as PDF files where the operator wants them.
class ReportView : public PageView {
    Q_OBJECT
  public:
    explicit ReportView(const QString& name, QWidget* parent);

    // The blank page installed beside the program.
    void showBlankPage();
    // Shows a report file, to be saved as a PDF file of the given name; with printWhenShown the
    // print dialog follows once it is shown. False when the file cannot be read.
    bool showReport(const QString& path, const QString& pdfName, bool printWhenShown = false);
    QString shownReport() const { return report_; }

    // Asks for a printer and prints the page shown; false when cancelled.
    bool printPage();
    // Asks where to save the report shown as a PDF file, offering its name in the folder of the
    // last one saved (at first the documents folder); an existing file is replaced only when the
    // operator says so. Gives the path written, or empty text.
    QString saveAsPdf();

    // Test seams: how a printer is chosen (the print dialog unless set; false cancels), and how
    // the PDF path is chosen (the save dialog unless set; empty text cancels).
    using PrinterChooser = std::function<bool(QPrinter& printer, QWidget* owner)>;
    static void setPrinterChooser(PrinterChooser chooser);
    using PathChooser = std::function<QString(QWidget* owner, const QString& suggestedPath)>;
    static void setPdfPathChooser(PathChooser chooser);

  private:
    QString report_;
    QString pdfName_;
};
