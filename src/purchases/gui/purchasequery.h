#pragma once

#include <QDialog>

class Context;
class QLineEdit;
class QTreeWidgetItem;
class ReportList;

// Form12: finds stored purchase invoices, shows one, deletes one with its stock rows.
class PurchaseQueryDialog : public QDialog {
    Q_OBJECT
  public:
    explicit PurchaseQueryDialog(Context& context, QWidget* parent = nullptr);

  private:
    void buildQuery();
    void buildDetails();
    void runQuery();
    // Shows the details of the list entry; none clears them.
    void ShowPurchaseDetails(QTreeWidgetItem* entry);
    void clearDetails();
    void deletePurchase();
    // The allowances received against the purchase shown.
    void openAllowances();

    Context& context_;
    QLineEdit* supplier_ = nullptr;    // Text12
    QLineEdit* date_ = nullptr;        // Text7
    QLineEdit* track_ = nullptr;       // Text8
    QLineEdit* number_ = nullptr;      // Text9
    ReportList* purchases_ = nullptr;  // ListView1
    ReportList* items_ = nullptr;      // ListView2
    QLineEdit* untaxed_ = nullptr;     // Text3
    QLineEdit* tax_ = nullptr;         // Text4
    QLineEdit* total_ = nullptr;       // Text5
    QLineEdit* serial_ = nullptr;      // Text6, hidden: the purchase whose details are shown
};
