#pragma once

#include <QDialog>
#include <QList>
#include <functional>
#include <utility>

#include "book/correction.h"

class Context;
class QComboBox;
class QLineEdit;
class ReportList;

// The invoice data correction window (Form10): lists the invoices of a period and edits, copies
// into a new row or deletes any one of them, bypassing every rule of the invoice screen. Each
// invoice whose row a write touched, as it was and as it became, is announced by the context's
// invoiceWritten.
class CorrectionDialog : public QDialog {
    Q_OBJECT
  public:
    explicit CorrectionDialog(Context& context, QWidget* parent = nullptr);

    // Fills the list for the year and period of the listing controls.
    void ListInvoices();
    // Empties every edit box and the serial number; the status goes back to "空白".
    void ClearEditBoxes();
    // Loads the row of the list's selected entry into the edit boxes.
    void LoadSelectedInvoice();

  private:
    void buildListing();
    void buildIdentity(int top);
    void buildItems(int top);
    void buildTotals(int top);
    QLineEdit* editBox(const char* name, const QString& column, int left, int top, int width);
    void showStatus(const QString& status);
    SalesRowTexts boxTexts() const;

    void listClicked();
    void saveRow();
    void createRow();
    void deleteRow();
    // Logs the action, writes under the busy pointer, and lists again or says it was refused;
    // a write remembers the invoices whose rows it touched.
    void writeRows(const QString& action, const QList<SalesRowTexts>& touched,
                   const std::function<bool()>& write);
    // After a write: the list again for the listing controls, its first entry loaded.
    void showListAgain();

    Context& context_;
    QLineEdit* listYear_ = nullptr;    // Text2
    QComboBox* listPeriod_ = nullptr;  // Combo2
    QLineEdit* serial_ = nullptr;      // Text1
    ReportList* invoices_ = nullptr;   // ListView1
    QComboBox* status_ = nullptr;      // Combo1
    // Every edit box but the status with the column it holds.
    QList<std::pair<QLineEdit*, QString>> boxes_;
    // The stored row loaded into the boxes; a new row copies the columns no box shows.
    SalesRowTexts loaded_;
    // The invoices whose rows were written, as the keys of InvoiceKeyText.
};
