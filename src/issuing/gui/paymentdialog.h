#pragma once

#include <QDialog>
#include <QList>

#include "issuing/invoicerows.h"

class Context;
class QLabel;
class QLineEdit;
class QPushButton;

// How an issued sale was paid: an amount per method, for cash the amount handed over, and the
// change in large figures once recorded.
class PaymentDialog : public QDialog {
    Q_OBJECT
  public:
    PaymentDialog(Context& context, const InvoiceKey& invoice, double total,
                  QWidget* parent = nullptr);
    // The change of the recorded payment; nothing while none was recorded.
    std::optional<double> recordedChange() const { return recorded_; }

  Q_SIGNALS:
    // A payment was stored; the customer display shows the change.
    void recorded(double change);

  private:
    void showChange();
    void record();

    Context& context_;
    InvoiceKey invoice_;
    double total_;
    QList<QLineEdit*> amounts_;  // in the order of PayMethods
    QLineEdit* tendered_ = nullptr;
    QLabel* change_ = nullptr;
    QPushButton* record_ = nullptr;
    std::optional<double> recorded_;
};
