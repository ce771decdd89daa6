#pragma once

#include <QDialog>
#include <QList>

#include "reports/filing.h"
#include "reports/reportpages.h"

class Context;
class QComboBox;
class QLineEdit;
class QTabWidget;
class ReportList;
class ReportView;

// Form4: counts and sums boxes of issued invoices into the statistics of a filing period, and
// makes the box report and the statistics report from them.
class FilingWindow : public QDialog {
    Q_OBJECT
  public:
    explicit FilingWindow(Context& context, QWidget* parent = nullptr);

    void RecomputeFilingTotals();

  private:
    void buildCalculationTab(QWidget* tab);
    void buildCompanyFrame(QWidget* tab);
    QWidget* buildReportTab(const QString& buttonName, const QString& caption, ReportView* view);
    void calculateBox();
    void removeStatisticsRow();
    void showInvoiceItems();
    void showBoxReport();
    void showStatisticsReport();
    void saveCompanyData();
    // The company-data boxes as they stand on screen, saved or not.
    CompanyData companyData() const;
    QList<BoxRow> listedBoxRows() const;
    QList<QStringList> statisticsRows() const;

    Context& context_;
    QTabWidget* tabs_ = nullptr;            // SSTab1
    QLineEdit* year_ = nullptr;             // Text2
    QComboBox* period_ = nullptr;           // Combo2
    QLineEdit* track_ = nullptr;            // Text4
    QLineEdit* first_ = nullptr;            // Text5
    QComboBox* boxSize_ = nullptr;          // Combo1
    ReportList* box_ = nullptr;             // ListView1
    ReportList* statistics_ = nullptr;      // ListView2
    ReportList* items_ = nullptr;           // ListView4
    QLineEdit* itemDate_ = nullptr;         // Text11
    QLineEdit* itemNumber_ = nullptr;       // Text20
    QList<QLineEdit*> totals_;              // Text12 ... Text18
    QLineEdit* companyName_ = nullptr;      // Text8
    QLineEdit* taxRegistration_ = nullptr;  // Text9
    QLineEdit* businessNumber_ = nullptr;   // Text1
    QLineEdit* phone_ = nullptr;            // Text3
    QLineEdit* address_ = nullptr;          // Text10
    ReportView* boxView_ = nullptr;         // WebBrowser1
    ReportView* statisticsView_ = nullptr;  // WebBrowser2
};
