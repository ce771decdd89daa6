#pragma once

#include <QWebEngineView>
#include <functional>
#include <memory>

class QPrinter;

// A browser view of a report page: shows the code page 950 files of the report folder, prints
// them through the chosen printer and saves them as PDF files.
class ReportView : public QWebEngineView {
    Q_OBJECT
  public:
    explicit ReportView(const QString& name, QWidget* parent);
    ~ReportView() override;

    // The blank page installed beside the program.
    void showBlankPage();
    // Shows a report file; with printWhenShown the print dialog follows once it is shown.
    void showReport(const QString& path, bool printWhenShown = false);
    QString shownReport() const { return report_; }

    // Asks for a printer and prints the page shown; a print under way ignores a second one.
    void printPage();
    // Saves the report shown as a PDF file beside it, named after it, and says where it went.
    void saveAsPdf();

    // Test seam: how a printer is chosen (the print dialog unless set); false cancels.
    using PrinterChooser = std::function<bool(QPrinter& printer, QWidget* owner)>;
    static void setPrinterChooser(PrinterChooser chooser);

  Q_SIGNALS:
    void reportShown(bool ok);
    void printDone(bool ok);
    void pdfDone(const QString& path, bool ok);

  private:
    void loaded(bool ok);

    QString report_;
    bool printWhenShown_ = false;
    std::unique_ptr<QPrinter> printer_;
};
