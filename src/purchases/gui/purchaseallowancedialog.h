#pragma once

#include <QDialog>

#include "purchases/purchaseallowance.h"

class Context;
class QLabel;
class QLineEdit;
class ReportList;

// The allowances received against one stored purchase: entered, listed and voided.
class PurchaseAllowanceDialog : public QDialog {
    Q_OBJECT
  public:
    PurchaseAllowanceDialog(Context& context, const QString& purchaseSerial,
                            QWidget* parent = nullptr);

  private:
    // Reads the purchase and its allowances again; false when the purchase is gone.
    bool refresh();
    void add();
    void voidSelected();

    Context& context_;
    QString serial_;
    AllowedPurchase purchase_;
    QLabel* summary_ = nullptr;
    QLineEdit* date_ = nullptr;
    QLineEdit* untaxed_ = nullptr;
    QLineEdit* tax_ = nullptr;
    ReportList* list_ = nullptr;
};
