#pragma once

#include <QDialog>

#include "reports/salesfigures.h"
#include "reports/salesrange.h"

class Context;
class QChart;
class QChartView;
class QComboBox;
class QTabWidget;
class ReportList;
class SalesRangeBox;

// Sales at a glance: the issued sales of a range as bar charts (by day or month, the top items,
// the top customers, net sales and tax by tax type), each with its figures as a table below it,
// and the whole as a PDF file.
class SalesChartWindow : public QDialog {
    Q_OBJECT
  public:
    explicit SalesChartWindow(Context& context, QWidget* parent);

    // The panes in tab order: by time, by item, by customer, by tax type.
    enum Pane { kTimePane, kItemPane, kCustomerPane, kTaxPane, kPaneCount };

  private:
    void showCharts();
    void savePdf();

    Context& context_;
    SalesRangeBox* range_ = nullptr;
    QComboBox* grouping_ = nullptr;  // ComboGrouping
    QTabWidget* tabs_ = nullptr;     // ChartTabs
    QChartView* charts_[kPaneCount] = {};
    ReportList* tables_[kPaneCount] = {};
    // What is shown, for the PDF file.
    bool shown_ = false;
    SalesRange shownRange_;
    SalesBy shownBy_ = SalesBy::Day;
    SalesFigures figures_;
};

// The chart of a pane, made anew from the figures (the window's views and the PDF file each
// own one).
QChart* MakeSalesChart(SalesChartWindow::Pane pane, const SalesFigures& figures, SalesBy by);
// The table of a pane: its column titles and rows, the totals last.
QStringList SalesTableTitles(SalesChartWindow::Pane pane, SalesBy by);
QList<QStringList> SalesTableRows(SalesChartWindow::Pane pane, const SalesFigures& figures);
