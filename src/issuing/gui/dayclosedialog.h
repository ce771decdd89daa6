#pragma once

#include <QDialog>
#include <QStringList>

#include "issuing/dayclose.h"

class Context;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class DeviceQueue;

// The till's close: a shift (交班), the day (日結) or every till's day, the figures against the
// counted drawer, printed on the invoice printer or a page, saved as PDF and recorded.
class DayCloseDialog : public QDialog {
    Q_OBJECT
  public:
    // Prints on a serial invoice printer through the devices of the invoice screen.
    DayCloseDialog(Context& context, DeviceQueue& devices, QWidget* parent = nullptr);
    // The lines last computed.
    QStringList lines() const { return lines_; }

  private:
    CloseScope scope() const;
    bool compute();
    void record();
    void saveAsPdf();
    void printOnPage();
    void printOnInvoicePrinter();
    void printOnProofPrinter();

    Context& context_;
    QRadioButton* shift_ = nullptr;
    QRadioButton* day_ = nullptr;
    QRadioButton* allTills_ = nullptr;
    QLineEdit* date_ = nullptr;
    QLineEdit* cashFloat_ = nullptr;
    QLineEdit* counted_ = nullptr;
    QPlainTextEdit* report_ = nullptr;
    CloseFigures figures_;
    QStringList lines_;
    QString shiftStart_;
    DeviceQueue& devices_;
};
