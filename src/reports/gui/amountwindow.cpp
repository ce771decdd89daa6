/*
 * Builds the window that totals a chosen year and period and shows the outcome as a summary, two
 * invoice lists and a printable page. Everything runs through calculate: it checks the year, lets
 * SumPeriod walk the tables, fills the lists and the summary, then writes the page to a file and
 * loads it into the view. During the walk SumPeriod calls back into showProgress, which processes
 * window events, so the user can act on the window in the middle of a run. The calculating_ flag
 * keeps a second run from starting inside the first.
 */
#include "reports/gui/amountwindow.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <cmath>

#include "common/gui/messagebox.h"
#include "common/gui/reportlist.h"
#include "common/gui/twips.h"
#include "common/roc.h"
#include "common/wait.h"
#include "core/context.h"
#include "core/program.h"
#include "core/settings.h"
#include "db/database.h"
#include "issuing/gui/screenparts.h"
#include "purchases/gui/formparts.h"
#include "reports/gui/reportview.h"
#include "reports/reportpages.h"

namespace {

// The side column, in twips: the tabs end at 120 + 8925 = 9045, and the column reaches to 9210 +
// 1650 = 10860 in a window 11070 wide.
constexpr int kSideLeft = 9210;
constexpr int kSideWidth = 1650;
constexpr int kProgressWidth = 1650;

constexpr int kCounterCaptionWidth = 450;

// A counter of rows read, with the name of its table in front.
QLabel* Counter(QWidget* parent, const QString& name, const QString& caption, int top) {
    // The caption label is left to its parent; only the label with the numbers is returned, since
    // showProgress rewrites that one.
    auto* title = new QLabel(caption, parent);
    title->setFont(ScreenParts::ControlFont());
    PlaceTwips(title, kSideLeft, top, kCounterCaptionWidth, 300);
    auto* label = new QLabel(QStringLiteral("0"), parent);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    label->setToolTip(caption + QStringLiteral("發票: 已讀筆數/總筆數"));
    QFont font = ScreenParts::ControlFont();
    font.setBold(true);
    label->setFont(font);
    PlaceTwips(label, kSideLeft + kCounterCaptionWidth, top, kSideWidth - kCounterCaptionWidth,
               300);
    return label;
}

ReportList* TabList(QTabWidget* tabs, const QString& name, const QString& caption,
                    const QList<ReportList::Column>& columns) {
    // Created without a parent because addTab hands the list to the tab widget, which then owns
    // it.
    auto* list = new ReportList;
    list->setObjectName(name);
    list->setColumns(columns);
    list->header()->setSectionsMovable(true);
    tabs->addTab(list, caption);
    return list;
}

}  // namespace

// Only lays out and connects the controls; the database is not read until the calculate button is
// pressed.
AmountWindow::AmountWindow(Context& context, QWidget* parent) : QDialog(parent), context_(context) {
    setObjectName(QStringLiteral("Form6"));
    setWindowTitle(QStringLiteral("金額計算"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(Twips(11070), Twips(6210));

    ScreenParts::TitleBox(this, QStringLiteral("年度"), kSideLeft, 150, 600);
    ScreenParts::TitleBox(this, QStringLiteral("月份"), 9840, 150, 1050);
    year_ = FormParts::TextBox(this, QStringLiteral("Text2"), kSideLeft, 480, 600);
    year_->setFont(ScreenParts::ControlFont());
    period_ = new QComboBox(this);
    period_->setObjectName(QStringLiteral("Combo2"));
    period_->addItems(Periods());
    // White as the year box beside it: drawn in the button grey, the list looked disabled.
    QPalette listColours = period_->palette();
    listColours.setColor(QPalette::Button, listColours.color(QPalette::Base));
    listColours.setColor(QPalette::ButtonText, listColours.color(QPalette::Text));
    period_->setPalette(listColours);
    period_->setFont(ScreenParts::ControlFont());
    PlaceTwips(period_, 9840, 480, 1050, Controls::kBoxHeight);
    QPushButton* calculate =
        FormParts::Button(this, QStringLiteral("Command1"), QStringLiteral("計算合計"), kSideLeft,
                          930, kSideWidth, 415);

    // The bar has to be created before the frame: siblings stack in order of creation, so the
    // frame's border and percentage lie over the white bar. It starts with no width and is resized
    // by showProgress.
    progressBar_ = new QLabel(this);
    progressBar_->setObjectName(QStringLiteral("Label26"));
    progressBar_->setAutoFillBackground(true);
    QPalette white = progressBar_->palette();
    white.setColor(QPalette::Window, Qt::white);
    progressBar_->setPalette(white);
    progressBar_->setFrameShape(QFrame::Box);
    PlaceTwips(progressBar_, kSideLeft, 1500, 0, 300);
    progressFrame_ = new QLabel(QStringLiteral("0%"), this);
    progressFrame_->setObjectName(QStringLiteral("Label25"));
    progressFrame_->setFrameShape(QFrame::Box);
    progressFrame_->setAlignment(Qt::AlignCenter);
    progressFrame_->setToolTip(QStringLiteral("讀取資料庫的進度表．"));
    progressFrame_->setFont(QFont(QStringLiteral("Verdana"), 9));
    PlaceTwips(progressFrame_, kSideLeft, 1500, kProgressWidth, 300);
    salesCounter_ = Counter(this, QStringLiteral("Label46"), QStringLiteral("銷項"), 1920);
    purchaseCounter_ = Counter(this, QStringLiteral("Label16"), QStringLiteral("進項"), 2280);

    auto* tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("SSTab1"));
    PlaceTwips(tabs, 120, 150, 8925, 5925);
    summary_ = TabList(tabs, QStringLiteral("ListView3"), QStringLiteral("統計報告"),
                       {{QStringLiteral("類別"), 900},
                        {QStringLiteral("項目"), 1800, true},
                        {QStringLiteral("金額"), 1800, true},
                        {QStringLiteral("項目"), 1800, true},
                        {QStringLiteral("金額"), 1800, true}});
    summary_->setHeaderHidden(true);
    summary_->setPalette(QPalette());
    summary_->setStyleSheet(
        QStringLiteral("QTreeView::item { border: 1px solid #c0c0c0; border-top: none; "
                       "border-left: none; }"));
    // The columns follow the cell order of the sales rows in PeriodRows. Their eighth cell, the
    // buyer's name, has no column here and serves as a tool tip.
    sales_ = TabList(tabs, QStringLiteral("ListView1"), QStringLiteral("銷項流灠"),
                     {{QStringLiteral("發票日期"), 1200},
                      {QStringLiteral("客戶統編"), 1200},
                      {QStringLiteral("字軌"), 750},
                      {QStringLiteral("發票八碼"), 1200},
                      {QStringLiteral("未稅"), 1500, true},
                      {QStringLiteral("稅金"), 1200, true},
                      {QStringLiteral("狀態"), 900}});
    purchases_ = TabList(tabs, QStringLiteral("ListView2"), QStringLiteral("進項流覽"),
                         {{QStringLiteral("發票日期"), 1200},
                          {QStringLiteral("廠商"), 1200},
                          {QStringLiteral("字軌"), 750},
                          {QStringLiteral("發票八碼"), 1200},
                          {QStringLiteral("未稅"), 1500, true},
                          {QStringLiteral("稅金"), 1200, true},
                          {QStringLiteral("稅別"), 900}});
    view_ = new ReportView(QStringLiteral("WebBrowser1"), nullptr);
    tabs->addTab(view_, QStringLiteral("列印統計報告"));
    QPushButton* pdf =
        FormParts::Button(this, QStringLiteral("Command1Pdf"), QStringLiteral("另存 PDF 檔"),
                          kSideLeft, 2760, kSideWidth, 415);
    setFont(ScreenParts::WindowFont());

    // Takes the part before the first dash, so a date such as 115-11-12 presets the year 115.
    year_->setText(TodayRoc().section(u'-', 0, 0));
    view_->showBlankPage();
    tabs->setCurrentIndex(0);
    connect(calculate, &QPushButton::clicked, this, &AmountWindow::calculate);
    connect(pdf, &QPushButton::clicked, view_, &ReportView::saveAsPdf);
}

// Runs inside the database walk, once for each row read, and serves both tables; the bar starts
// over when the walk moves on to the purchases.
void AmountWindow::showProgress(AmountTable table, int done, int total) {
    const int width = progressFrame_->width();
    // Widened before the multiplication, which could overflow an int with many rows, and
    // multiplied before dividing, as done / total alone would be 0 until the end. With a width of
    // 110, row 50 of 200 gives 27 pixels. An empty table gives 0 instead of a division by zero.
    const int bar = total > 0 ? static_cast<int>(static_cast<long long>(width) * done / total) : 0;
    progressBar_->resize(bar, progressFrame_->height());
    // The percentage comes from the bar's whole pixels, not from the rows: 27 of 110 pixels shows
    // 24%. The last row fills the width and gives 100%.
    const int percent = width > 0 ? static_cast<int>(std::floor(100.0 * bar / width)) : 0;
    progressFrame_->setText(u' ' + QString::number(percent) + u'%');
    (table == AmountTable::Sales ? salesCounter_ : purchaseCounter_)
        ->setText(QString::number(done) + u'/' + QString::number(total));
    // Lets the new figures be painted while the walk holds the thread. It delivers clicks and
    // typing as well, which is why calculate guards against being entered again.
    QCoreApplication::processEvents();
}

void AmountWindow::calculate() {
    // The walks let events run, so a second press would start a walk inside the first.
    if (calculating_) return;
    // Checked before the flag is set, so this early return leaves nothing to reset.
    if (!IsValidYearText(year_->text())) {
        MessageBox::inform(this, QStringLiteral("年度不正確"));
        return;
    }
    calculating_ = true;
    // Copied before the walk, because the user can change both boxes while events are processed;
    // the query, the page and the file name then all speak of the same period.
    const QString year = year_->text();
    const QString period = period_->currentText();
    // The lists stay hidden until fillLists shows them again, so each path from here on has to
    // reach that call.
    for (ReportList* list : {sales_, purchases_}) {
        list->beginRefill();
        list->hide();
    }
    PeriodRows rows;
    PeriodSums sums;
    bool read = false;
    {
        BusyCursor busy;
        try {
            // The callback is used only while SumPeriod runs, so capturing this is enough.
            sums = SumPeriod(context_.books(), year, period, &rows,
                             [this](AmountTable table, int done, int total) {
                                 showProgress(table, done, total);
                             });
            read = true;
        } catch (const DbError& error) {
            MessageBox::inform(this, error.message());
        }
    }
    // Also called after a failed read: it shows the hidden lists again, with whatever rows had
    // been read before the error.
    fillLists(rows);
    if (!read) {
        // The flag must be cleared on this way out too, or the button would do nothing from then
        // on. The summary and the page keep what they showed before.
        calculating_ = false;
        return;
    }
    // Computed once and used for both the summary tab and the page, so the two agree.
    const QList<SummaryRow> summary = SummaryRows(sums);
    fillSummary(summary);
    const QString path = PeriodPagePath(year, period);
    QString failure;
    {
        // The busy cursor lasts only for this block; the result is kept outside it so that a
        // failure is reported after the block has ended.
        BusyCursor busy;
        failure = WriteReportFile(path, PeriodPageLines(context_.settings().MyCompanyName, year,
                                                        period, summary, TodayRoc()));
    }
    // Logged before the outcome of the writing is looked at, so a calculation whose page could not
    // be written is recorded as well.
    context_.log().write(QStringLiteral("計算--合計金額"));
    if (failure.isEmpty()) {
        // The view is pointed at the file only once it has been written; after a failure the lists
        // and the summary are still up to date.
        view_->showReport(path, PdfFileName(QStringLiteral("金額統計"), year + u'-' + period));
    } else {
        MessageBox::inform(this, failure);
    }
    calculating_ = false;
}

void AmountWindow::fillLists(const PeriodRows& rows) {
    constexpr int kBuyer = 1;
    constexpr int kBuyerName = 7;
    for (const QStringList& row : rows.sales) {
        // Sales allowances carry the name in the same eighth cell, so their rows get the tool tip
        // too. value() gives an empty one where the cell is missing.
        sales_->addRow(row)->setToolTip(kBuyer, row.value(kBuyerName));
    }
    for (const QStringList& row : rows.purchases) purchases_->addRow(row);
    sales_->show();
    purchases_->show();
}

void AmountWindow::fillSummary(const QList<SummaryRow>& summary) {
    summary_->clear();
    for (const SummaryRow& row : summary) {
        QTreeWidgetItem* item = summary_->addRow(row.cells);
        // The row without a valid colour, such as the difference, keeps the list's own text
        // colour.
        if (!row.colour.isValid()) continue;
        for (int c = 0; c < row.cells.size(); ++c) item->setForeground(c, row.colour);
    }
    // Leaves no row current or selected, so none of the coloured rows appears highlighted.
    summary_->setCurrentItem(nullptr);
    summary_->clearSelection();
}
