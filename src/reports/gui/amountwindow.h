#pragma once

#include <QDialog>

#include "reports/amounts.h"

class Context;
class QComboBox;
class QLabel;
class QLineEdit;
class ReportList;
class ReportView;

// Form6: sums one period's sales and purchases into the figures of the tax return, lists them
// and writes the period page.
class AmountWindow : public QDialog {
    Q_OBJECT
  public:
    explicit AmountWindow(Context& context, QWidget* parent = nullptr);

  private:
    void calculate();
    void showProgress(AmountTable table, int done, int total);
    void fillLists(const PeriodRows& rows);
    void fillSummary(const QList<SummaryRow>& summary);

    Context& context_;
    QLineEdit* year_ = nullptr;          // Text2
    QComboBox* period_ = nullptr;        // Combo2
    QLabel* progressFrame_ = nullptr;    // Label25
    QLabel* progressBar_ = nullptr;      // Label26
    QLabel* salesCounter_ = nullptr;     // Label46
    QLabel* purchaseCounter_ = nullptr;  // Label16
    ReportList* summary_ = nullptr;      // ListView3
    ReportList* sales_ = nullptr;        // ListView1
    ReportList* purchases_ = nullptr;    // ListView2
    ReportView* view_ = nullptr;         // WebBrowser1
    bool calculating_ = false;
};
