#pragma once

#include <QDialog>

class Context;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QKeyEvent;
class QLineEdit;
class QRadioButton;
class ReportList;
struct UploadReading;

// Form7: finds stored sales invoices by item name, buyer's business number, number, buyer's name
// or carrier and donation code, within a year, period, track, dates and total, shows the items of
// one and makes one the current invoice. uploads: the upload watcher's latest reading, which the
// hits' upload column tells.
class SearchWindow : public QDialog {
    Q_OBJECT
  public:
    SearchWindow(Context& context, const UploadReading& uploads, QWidget* parent = nullptr);

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void buildCriteria();
    void search();
    void showItems();
    void fetch();
    void showIdentityOf(int row);

    Context& context_;
    const UploadReading& uploads_;
    QLineEdit* year_ = nullptr;                 // Text1
    QLineEdit* period_ = nullptr;               // Text2
    QLineEdit* track_ = nullptr;                // Text3
    QLineEdit* number_ = nullptr;               // Text4
    ReportList* items_ = nullptr;               // ListView2
    ReportList* hits_ = nullptr;                // ListView1
    QGroupBox* criteria_ = nullptr;             // Frame1
    QLineEdit* yearCriterion_ = nullptr;        // Text5
    QComboBox* periodCriterion_ = nullptr;      // Combo1
    QLineEdit* trackCriterion_ = nullptr;       // Text6
    QLineEdit* itemName_ = nullptr;             // Text24
    QLineEdit* businessNumber_ = nullptr;       // Text7
    QLineEdit* numberCriterion_ = nullptr;      // Text8
    QCheckBox* byYear_ = nullptr;               // Check1
    QCheckBox* byPeriod_ = nullptr;             // Check2
    QCheckBox* byTrack_ = nullptr;              // Check3
    QRadioButton* byItemName_ = nullptr;        // Option2
    QRadioButton* byBusinessNumber_ = nullptr;  // Option3
    QRadioButton* byNumber_ = nullptr;          // Option4
    QLineEdit* customerName_ = nullptr;
    QRadioButton* byCustomerName_ = nullptr;
    QLineEdit* keepingCode_ = nullptr;
    QRadioButton* byKeepingCode_ = nullptr;
    QLineEdit* dateFrom_ = nullptr;
    QLineEdit* dateTo_ = nullptr;
    QCheckBox* byDates_ = nullptr;
    QLineEdit* amountFrom_ = nullptr;
    QLineEdit* amountTo_ = nullptr;
    QCheckBox* byAmount_ = nullptr;
};
