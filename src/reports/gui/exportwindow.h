#pragma once

#include <QDialog>

class Context;
class QComboBox;
class SalesRangeBox;

// Exports for the accountant: one table of a range as a CSV file, or all of them as one Excel
// workbook, each through a save dialog that offers a name holding the range.
class ExportWindow : public QDialog {
    Q_OBJECT
  public:
    explicit ExportWindow(Context& context, QWidget* parent);

  private:
    void exportCsv();
    void exportWorkbook();

    Context& context_;
    SalesRangeBox* range_ = nullptr;
    QComboBox* table_ = nullptr;  // ComboTable
};
