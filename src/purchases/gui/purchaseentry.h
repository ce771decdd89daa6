#pragma once

#include <QDialog>

#include "purchases/purchasestore.h"

class Context;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class ReportList;

// Form5: one purchase invoice from a supplier, stored into the purchases and the stock.
class PurchaseEntryDialog : public QDialog {
    Q_OBJECT
  public:
    explicit PurchaseEntryDialog(Context& context, QWidget* parent = nullptr);

  public Q_SLOTS:
    // Esc or the close button: items typed and not stored are dropped only when confirmed.
    void reject() override;

  private:
    void buildHeader();
    void buildItems();
    void buildTaxAndTotals();
    void updateAmount();
    void addItem();
    void removeItem();
    // Shows the totals of the items; false when they are too large to show.
    bool recalculateTotals();
    void store();
    TaxKind taxKind() const;
    PurchaseInput input() const;

    Context& context_;
    QLineEdit* supplier_ = nullptr;        // Text11
    QLineEdit* supplierNumber_ = nullptr;  // Text13
    QLineEdit* date_ = nullptr;            // Text10
    QLineEdit* track_ = nullptr;           // Text1
    QLineEdit* number_ = nullptr;          // Text2
    QLineEdit* itemName_ = nullptr;        // Text6
    QLineEdit* quantity_ = nullptr;        // Text7
    QLineEdit* price_ = nullptr;           // Text8
    QLineEdit* amount_ = nullptr;          // Text9
    ReportList* items_ = nullptr;          // ListView2
    QCheckBox* force_ = nullptr;           // Check1
    QRadioButton* taxable_ = nullptr;      // Option1
    QRadioButton* zeroRated_ = nullptr;    // Option2
    QRadioButton* exempt_ = nullptr;       // Option3
    QComboBox* voucher_ = nullptr;         // PurchaseVoucherKind
    QLineEdit* rate_ = nullptr;            // Text12
    QLineEdit* untaxed_ = nullptr;         // Text3
    QLineEdit* tax_ = nullptr;             // Text4
    QLineEdit* total_ = nullptr;           // Text5
};
