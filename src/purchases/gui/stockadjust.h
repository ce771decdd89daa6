#pragma once

#include <QDialog>

class Context;
class QLineEdit;
class ReportList;

// Form8: finds stock rows by name, corrects one row, values the whole stock.
class StockAdjustDialog : public QDialog {
    Q_OBJECT
  public:
    explicit StockAdjustDialog(Context& context, QWidget* parent = nullptr);

  private:
    void buildSearch();
    void buildEditFrame();
    void search();
    void pickRow();
    void updateRow();
    void valueStock();

    Context& context_;
    QLineEdit* keyword_ = nullptr;    // Text1
    ReportList* rows_ = nullptr;      // ListView1
    QLineEdit* supplier_ = nullptr;   // Text5
    QLineEdit* track_ = nullptr;      // Text9
    QLineEdit* number_ = nullptr;     // Text10
    QLineEdit* shipped_ = nullptr;    // Text11
    QLineEdit* serial_ = nullptr;     // Text12
    QLineEdit* purchased_ = nullptr;  // Text6
    QLineEdit* name_ = nullptr;       // Text2
    QLineEdit* quantity_ = nullptr;   // Text3
    QLineEdit* price_ = nullptr;      // Text4
};
