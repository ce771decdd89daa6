/*
 * Builds the filing dialog and runs its work: reading one box of invoices, gathering boxes into
 * statistics, and writing the two report pages. calculateBox() fills the box list and appends one
 * row to the statistics list, and RecomputeFilingTotals() then sums those rows into the total
 * boxes. The lists on screen are the working data: the reports are made from what they and the
 * company fields show, not from a second read of the books. A box therefore has to be calculated
 * before either report can be shown. Column order links the parts, since rows are written and read
 * back by position.
 */
#include "reports/gui/filingwindow.h"

#include <QComboBox>
#include <QDate>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>

#include "common/gui/messagebox.h"
#include "common/gui/reportlist.h"
#include "common/gui/statusicon.h"
#include "common/gui/twips.h"
#include "common/roc.h"
#include "common/wait.h"
#include "core/context.h"
#include "core/program.h"
#include "core/settings.h"
#include "db/database.h"
#include "issuing/gui/screenparts.h"
#include "purchases/gui/formparts.h"
#include "reports/gui/mediafiletab.h"
#include "reports/gui/reportview.h"
#include "reports/reportpages.h"

using FormParts::Button;
using ScreenParts::TitleBox;

namespace {

// Both sizes are in twips and go through Twips() before they reach Qt.
constexpr int kWidth = 13065;
constexpr int kHeight = 8790;

// Box-list columns.
enum BoxColumn { kDate, kTrack, kNumber, kBuyer, kAmount, kTax, kStatus, kSerial };

// Makes a combo box with its first entry selected, so a caller that passes entries can read
// currentText() straight away.
QComboBox* DropDown(QWidget* parent, const QString& name, const QStringList& entries, int left,
                    int top, int width) {
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    box->addItems(entries);
    box->setCurrentIndex(0);
    PlaceTwips(box, left, top, width, Controls::kBoxHeight);
    return box;
}

QLineEdit* ReadOnly(QWidget* parent, const QString& name, int left, int top, int width) {
    return FormParts::TextBox(parent, name, left, top, width, FormParts::Box::ReadOnly);
}

// Turns a dashed date whose year counts from 1912 as year 1 into a QDate: "113-05-20" gives 113 +
// 1911 = 2024, so 2024-05-20. Text without exactly three parts falls back to today. So does a part
// that is no number, because toInt() yields 0 and a month or day of 0 makes the date invalid.
QDate DateOfRoc(const QString& roc) {
    const QStringList parts = roc.split(u'-');
    if (parts.size() != 3) return QDate::currentDate();
    const QDate date(parts.at(0).toInt() + 1911, parts.at(1).toInt(), parts.at(2).toInt());
    return date.isValid() ? date : QDate::currentDate();
}

}  // namespace

// The build steps come first, since they create the fields that the settings and today's year are
// written into below. The order of the addTab() calls fixes the tab numbers: showBoxReport()
// switches to index 1 and showStatisticsReport() to index 2, so a tab inserted before them means
// changing those numbers too.
FilingWindow::FilingWindow(Context& context, QWidget* parent) : QDialog(parent), context_(context) {
    setObjectName(QStringLiteral("Form4"));
    setWindowTitle(QStringLiteral("申報"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);

    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("SSTab1"));
    auto* calculation = new QWidget;
    tabs_->addTab(calculation, QStringLiteral("計算"));
    // Both views must exist before buildReportTab() runs, because it compares its argument with
    // boxView_ to pick the handler. They start without a parent and get one there.
    boxView_ = new ReportView(QStringLiteral("WebBrowser1"), nullptr);
    statisticsView_ = new ReportView(QStringLiteral("WebBrowser2"), nullptr);
    tabs_->addTab(
        buildReportTab(QStringLiteral("Command1"), QStringLiteral("顯示單盒報表"), boxView_),
        QStringLiteral("單盒預覽列印"));
    tabs_->addTab(
        buildReportTab(QStringLiteral("Command2"), QStringLiteral("顯示統計報表"), statisticsView_),
        QStringLiteral("統計預覽列印"));
    tabs_->addTab(new MediaFileTab(context_), QStringLiteral("媒體申報檔"));
    buildCalculationTab(calculation);
    buildCompanyFrame(calculation);
    ScreenParts::UseControlFont(this);
    // The tops inside a tab count from below the tab strip: the window grows by the strip's height
    // so that the bottom row of totals shows whole.
    setFixedSize(Twips(kWidth), Twips(kHeight) + tabs_->tabBar()->sizeHint().height());
    // The dialog has no layout, but its size is fixed, so placing the tab widget once is enough.
    tabs_->setGeometry(rect());

    const AppSettingsRecord& s = context_.settings();
    companyName_->setText(s.MyCompanyName);
    taxRegistration_->setText(s.MyTaxRegistration);
    businessNumber_->setText(s.MyBusinessNumber);
    phone_->setText(s.MyPhone);
    address_->setText(s.MyAddress);
    // Takes the part before the first dash, so "113-05-20" puts 113 in the year box.
    year_->setText(TodayRoc().section(u'-', 0, 0));
    boxView_->showBlankPage();
    statisticsView_->showBlankPage();
    tabs_->setCurrentIndex(0);
}

// Lays out the calculation tab from top to bottom: the inputs, the box list beside the item
// details, the statistics list and the row of totals. The positions are twips relative to the
// parent widget, so those inside a frame count from the frame's corner.
void FilingWindow::buildCalculationTab(QWidget* tab) {
    TitleBox(tab, QStringLiteral("年度"), 90, 600, 750);
    TitleBox(tab, QStringLiteral("月份"), 900, 600, 1200);
    TitleBox(tab, QStringLiteral("首張字軌"), 2160, 600, 900);
    TitleBox(tab, QStringLiteral("首張發票八碼"), 3120, 600, 1200);
    TitleBox(tab, QStringLiteral("張數"), 4380, 600, 750);
    year_ = FormParts::TextBox(tab, QStringLiteral("Text2"), 90, 930, 750);
    period_ = DropDown(tab, QStringLiteral("Combo2"), Periods(), 900, 930, 1200);
    track_ = FormParts::TextBox(tab, QStringLiteral("Text4"), 2160, 930, 900);
    first_ = FormParts::TextBox(tab, QStringLiteral("Text5"), 3120, 930, 1200);
    // The size is kept as text; calculateBox() converts it to a number for the read and for the
    // check that the box is full.
    boxSize_ = DropDown(tab, QStringLiteral("Combo1"), {QStringLiteral("250")}, 4380, 930, 750);
    QPushButton* calculate =
        Button(tab, QStringLiteral("Command4"), QStringLiteral("單盒計算"), 5370, 690, 1500, 405);

    box_ = new ReportList(tab);
    // These columns must stay in the order of BoxColumn, which calculateBox() follows when adding
    // rows and listedBoxRows() uses to read them back. The last one has width 0: it keeps the
    // serial out of sight for showInvoiceItems(), which looks the invoice up by it.
    box_->setObjectName(QStringLiteral("ListView1"));
    box_->setColumns({{QStringLiteral("發票日期"), 1500},
                      {QStringLiteral("字軌"), 600},
                      {QStringLiteral("發票號碼"), 1050},
                      {QStringLiteral("買受人"), 1050},
                      {QStringLiteral("銷售額"), 1050, true},
                      {QStringLiteral("稅額"), 900, true},
                      {QStringLiteral("狀態"), 600},
                      {QStringLiteral("流水號"), 0}});
    PlaceTwips(box_, 90, 1320, 7035, 4395);

    auto* itemsFrame = new QGroupBox(QStringLiteral("發票明細"), tab);
    itemsFrame->setObjectName(QStringLiteral("Frame1"));
    PlaceTwips(itemsFrame, 7170, 3180, 5685, 2535);
    QPushButton* showItems = Button(itemsFrame, QStringLiteral("Command5"),
                                    QStringLiteral("查看發票明細"), 90, 240, 1500, 405);
    itemDate_ = ReadOnly(itemsFrame, QStringLiteral("Text11"), 1680, 270, 1890);
    itemNumber_ = ReadOnly(itemsFrame, QStringLiteral("Text20"), 3690, 270, 1890);
    items_ = new ReportList(itemsFrame);
    items_->setObjectName(QStringLiteral("ListView4"));
    // The rows from ReadInvoiceItems() are added here unchanged, so this column order has to match
    // theirs, including the two columns of width 0.
    items_->setColumns({{QStringLiteral("內容"), 2250},
                        {QStringLiteral("數量"), 900, true},
                        {QStringLiteral("單價"), 1050, true},
                        {QStringLiteral("成本"), 0},
                        {QStringLiteral("小計"), 1050, true},
                        {QStringLiteral("編號"), 0}});
    PlaceTwips(items_, 60, 810, 5550, 1635);

    statistics_ = new ReportList(tab);
    statistics_->setObjectName(QStringLiteral("ListView2"));
    // Four columns say which box a row stands for, and the ten figures after them carry the same
    // titles in the same order as the total boxes below.
    statistics_->setColumns({{QStringLiteral("年度"), 600},
                             {QStringLiteral("月份"), 750},
                             {QStringLiteral("起始號碼"), 1350},
                             {QStringLiteral("結束號碼"), 1350},
                             {QStringLiteral("應稅"), 750, true},
                             {QStringLiteral("免稅"), 600, true},
                             {QStringLiteral("零稅"), 600, true},
                             {QStringLiteral("作廢"), 600, true},
                             {QStringLiteral("空白"), 750, true},
                             {QStringLiteral("合計"), 750, true},
                             {QStringLiteral("未稅合計"), 1200, true},
                             {QStringLiteral("免稅合計"), 1050, true},
                             {QStringLiteral("零稅合計"), 1050, true},
                             {QStringLiteral("稅金合計"), 1050, true}});
    PlaceTwips(statistics_, 90, 5790, 12750, 2055);
    // Dragging a header section changes its visual place only. Qt keeps the logical column
    // numbers, so positions such as kSerial keep their meaning.
    for (ReportList* list : {box_, statistics_, items_}) list->header()->setSectionsMovable(true);

    // The titles, names and left edges are parallel lists of ten, joined by index in the loop
    // below. A new total needs an entry in all three.
    const QStringList titles{QStringLiteral("應稅"),     QStringLiteral("免稅"),
                             QStringLiteral("零稅"),     QStringLiteral("作廢"),
                             QStringLiteral("空白"),     QStringLiteral("合計"),
                             QStringLiteral("未稅合計"), QStringLiteral("免稅合計"),
                             QStringLiteral("零稅合計"), QStringLiteral("稅金合計")};
    const QStringList names{QStringLiteral("Text12"), QStringLiteral("Text13"),
                            QStringLiteral("Text6"),  QStringLiteral("Text14"),
                            QStringLiteral("Text15"), QStringLiteral("Text16"),
                            QStringLiteral("Text17"), QStringLiteral("Text19"),
                            QStringLiteral("Text7"),  QStringLiteral("Text18")};
    constexpr int kLefts[] = {90, 1020, 1950, 2880, 3810, 4740, 5670, 6900, 8130, 9360};
    for (int i = 0; i < titles.size(); ++i) {
        // The first six boxes hold counts and are 900 wide; the last four hold sums and are 1200
        // wide. With a gap of 30 this gives the left edges above: 4740 + 900 + 30 = 5670, then
        // 5670 + 1200 + 30 = 6900.
        const int width = i < 6 ? 900 : 1200;
        TitleBox(tab, titles.at(i), kLefts[i], 7860, width);
        QLineEdit* total = ReadOnly(tab, names.at(i), kLefts[i], 8190, width);
        total->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        total->setText(QStringLiteral("0"));
        // The order of this list matters: RecomputeFilingTotals() fills it by index, and
        // showStatisticsReport() passes the texts on in the same order.
        totals_ << total;
    }
    QPushButton* remove = Button(tab, QStringLiteral("Command6"),
                                 QStringLiteral("移除一筆統計資料"), 10680, 8010, 2160, 405);

    connect(calculate, &QPushButton::clicked, this, &FilingWindow::calculateBox);
    connect(remove, &QPushButton::clicked, this, &FilingWindow::removeStatisticsRow);
    connect(showItems, &QPushButton::clicked, this, &FilingWindow::showInvoiceItems);
}

// Builds the frame with the company data. The constructor fills the fields from the settings
// afterwards, and edits reach the settings only through saveCompanyData().
void FilingWindow::buildCompanyFrame(QWidget* tab) {
    auto* frame = new QGroupBox(QStringLiteral("關於我"), tab);
    frame->setObjectName(QStringLiteral("Frame2"));
    PlaceTwips(frame, 7200, 390, 5655, 2745);
    QPushButton* save = Button(frame, QStringLiteral("Command3"), QStringLiteral("儲存關於我"), 120,
                               210, 1500, 405);
    // A read-only box serves as a line of explanation here; nothing refers to it later, so it gets
    // an empty object name.
    ReadOnly(frame, QString(), 1740, 240, 3750)
        ->setText(QStringLiteral("[關於我] 的資料會使用在報表中"));
    // Makes one row, a right-aligned label with its text box, and returns the box. The rows below
    // are 390 twips apart: 750, 1140, 1530 and so on.
    const auto entry = [frame](const QString& label, const QString& name, int top) {
        Controls::Label(frame, label, 90, top, 1020, Qt::AlignRight);
        return FormParts::TextBox(frame, name, 1170, top, 4350);
    };
    companyName_ = entry(QStringLiteral("公司全名"), QStringLiteral("Text8"), 750);
    taxRegistration_ = entry(QStringLiteral("稅籍編號"), QStringLiteral("Text9"), 1140);
    businessNumber_ = entry(QStringLiteral("統編"), QStringLiteral("Text1"), 1530);
    phone_ = entry(QStringLiteral("電話"), QStringLiteral("Text3"), 1920);
    address_ = entry(QStringLiteral("地址"), QStringLiteral("Text10"), 2310);
    connect(save, &QPushButton::clicked, this, &FilingWindow::saveCompanyData);
}

// Builds a report tab around a view made by the constructor. The returned widget has no parent
// yet; addTab() takes it over. The view becomes a child of the tab and is destroyed with it.
QWidget* FilingWindow::buildReportTab(const QString& buttonName, const QString& caption,
                                      ReportView* view) {
    auto* tab = new QWidget;
    QPushButton* show = Button(tab, buttonName, caption, 10410, 450, 2400, 405);
    QPushButton* pdf = Button(tab, buttonName + QStringLiteral("Pdf"),
                              QStringLiteral("另存 PDF 檔"), 7890, 450, 2400, 405);
    view->setParent(tab);
    PlaceTwips(view, 90, 930, 12765, 7575);
    // Decides which report the show button makes. A view other than boxView_ gets the statistics
    // report.
    const bool boxReport = view == boxView_;
    connect(show, &QPushButton::clicked, this,
            boxReport ? &FilingWindow::showBoxReport : &FilingWindow::showStatisticsReport);
    connect(pdf, &QPushButton::clicked, view, &ReportView::saveAsPdf);
    return tab;
}

// Reads one box and adds it to the statistics. The box list holds the latest box, while the
// statistics list grows by one row with each run that finds invoices, so several boxes can be
// summed for one report.
void FilingWindow::calculateBox() {
    // Done before the check so that the check, the query and the statistics row all get the
    // upper-case track, and the screen shows it too.
    track_->setText(track_->text().toUpper());
    const QString refusal = BoxInputRefusal(year_->text(), track_->text(), first_->text());
    if (!refusal.isEmpty()) {
        MessageBox::inform(this, refusal);
        return;
    }
    // The question is about the box list alone; statistics rows from earlier boxes stay in either
    // case.
    if (box_->rowCount() > 0 &&
        !MessageBox::ask(this, QStringLiteral("畫面上的發票記錄會被取代, 確定嗎?"),
                         QStringLiteral("警告"))) {
        return;
    }
    box_->beginRefill();
    QList<BoxRow> rows;
    {
        BusyCursor busy;
        try {
            // On a database error the method returns before the statistics and totals are touched.
            rows = ReadBox(context_.books(), year_->text(), period_->currentText(), track_->text(),
                           first_->text(), boxSize_->currentText().toInt());
        } catch (const DbError& error) {
            MessageBox::inform(this, error.message());
            return;
        }
        for (const BoxRow& row : rows) {
            // The values go in BoxColumn order. The buyer's name has no column and is kept only as
            // a tooltip on the buyer cell.
            QTreeWidgetItem* item = box_->addRow({row.date, row.track, row.number, row.buyer,
                                                  row.amount, row.tax, row.status, row.serial});
            item->setToolTip(kBuyer, row.buyerName);
            item->setIcon(kDate, InvoiceStatusIcon(row.status));
        }
    }
    // A short box still counts: if 180 of 250 invoices are found, the row is added and the
    // shortage is reported below. removeStatisticsRow() is the way to take such a row out again.
    if (!rows.isEmpty()) {
        statistics_->addRow(StatisticsRow(year_->text(), period_->currentText(), track_->text(),
                                          first_->text(), rows));
    }
    RecomputeFilingTotals();
    // The messages come after the lists and totals are updated, so the user sees the result behind
    // them. An empty result gets its own message instead of the one about a shortage.
    if (rows.isEmpty()) {
        MessageBox::inform(this, QStringLiteral("請檢查 [年度]、[月份] 及 [字軌] 及 [首張發票八碼] "
                                                "是否輸入正確!"));
    } else if (rows.size() != boxSize_->currentText().toInt()) {
        MessageBox::inform(this, QStringLiteral("張數不足, 請檢查 [首張發票八碼] 是否輸入正確!"));
    }
    context_.log().write(QStringLiteral("申報--單盒計算"));
}

// Copies the statistics rows off the screen list, which is their only store in this window; the
// totals and the statistics report both start from it.
QList<QStringList> FilingWindow::statisticsRows() const {
    QList<QStringList> rows;
    for (int i = 0; i < statistics_->rowCount(); ++i) rows << statistics_->rowTexts(i);
    return rows;
}

// Rebuilds the box rows from the list for the box report. The empty braces stand in the place of
// the buyer's name, which is not a column, so that field stays empty in these rows.
QList<BoxRow> FilingWindow::listedBoxRows() const {
    QList<BoxRow> rows;
    for (int i = 0; i < box_->rowCount(); ++i) {
        const QStringList t = box_->rowTexts(i);
        rows << BoxRow{t.at(kDate),   t.at(kTrack), t.at(kNumber), t.at(kBuyer), {},
                       t.at(kAmount), t.at(kTax),   t.at(kStatus), t.at(kSerial)};
    }
    return rows;
}

// Sums all rows anew instead of adjusting the old totals, so it serves after both adding and
// removing. StatisticsTotals() must return at least as many sums as there are total boxes, because
// at() needs a valid index.
void FilingWindow::RecomputeFilingTotals() {
    const QList<std::int32_t> sums = StatisticsTotals(statisticsRows());
    for (int i = 0; i < totals_.size(); ++i) totals_.at(i)->setText(QString::number(sums.at(i)));
}

void FilingWindow::removeStatisticsRow() {
    // With nothing listed there is nothing to confirm, so the question is skipped.
    if (statistics_->rowCount() == 0) return;
    if (!MessageBox::ask(this, QStringLiteral("確定要刪除一盒的統計資料嗎?"),
                         QStringLiteral("警告"))) {
        return;
    }
    statistics_->removeSelectedRow();
    RecomputeFilingTotals();
    context_.log().write(QStringLiteral("申報--刪除一盒"));
}

// Shows the items of the invoice selected in the box list. The three outputs are cleared first, so
// a missing selection, an unknown invoice or a database error does not leave the details of the
// previous invoice standing.
void FilingWindow::showInvoiceItems() {
    items_->clear();
    itemDate_->clear();
    itemNumber_->clear();
    const int row = box_->selectedRow();
    if (row < 0) return;
    {
        BusyCursor busy;
        try {
            const InvoiceItems found = ReadInvoiceItems(context_.books(), box_->text(row, kSerial));
            // If the serial finds no invoice, the details stay blank and no message appears.
            if (found.found) {
                for (const QStringList& item : found.items) items_->addRow(item);
                itemDate_->setText(box_->text(row, kDate));
                // Joins track and number with a dash, for example AB and 12345678 into
                // AB-12345678.
                itemNumber_->setText(box_->text(row, kTrack) + u'-' + box_->text(row, kNumber));
            }
        } catch (const DbError& error) {
            MessageBox::inform(this, error.message());
            return;
        }
    }
    context_.log().write(QStringLiteral("申報--查看發票明細"));
}

// Writes the box report from the listed rows and shows it on its tab. The check for an empty list
// also protects the calls to first() and last() further down, which need at least one row.
void FilingWindow::showBoxReport() {
    if (box_->rowCount() == 0) {
        MessageBox::inform(this, QStringLiteral("請先單盒計算"));
        return;
    }
    const QString path = ReportFolder() + QStringLiteral("onebox.htm");
    const QList<BoxRow> rows = listedBoxRows();
    QString failure;
    {
        BusyCursor busy;
        // BoxReportLines() takes a QDate, hence the conversion; the statistics report takes the
        // date as text. A failed write returns before the tab changes.
        failure = WriteReportFile(
            path, BoxReportLines(companyName_->text(), rows, DateOfRoc(TodayRoc())));
    }
    if (!failure.isEmpty()) {
        MessageBox::inform(this, failure);
        return;
    }
    context_.log().write(QStringLiteral("申報--顯示單盒報表"));
    tabs_->setCurrentIndex(1);
    // The page's own print script does not run here, so the view opens the print dialog once
    // the page is shown.
    // Named as the page names its range: the track of the last row, the first number.
    boxView_->showReport(
        path, PdfFileName(QStringLiteral("單盒報表"), rows.last().track + rows.first().number),
        true);
}

void FilingWindow::showStatisticsReport() {
    if (box_->rowCount() == 0) {
        MessageBox::inform(this, QStringLiteral("至少要計算一盒"));
        return;
    }
    const QString path = ReportFolder() + QStringLiteral("amount.htm");
    const CompanyData company = companyData();
    FilingTotals totals;
    // The totals are taken as the texts shown in the boxes, so the report prints the same figures
    // as the screen.
    for (const QLineEdit* box : totals_) totals << box->text();
    QString failure;
    {
        BusyCursor busy;
        failure = WriteReportFile(
            path, StatisticsReportLines(company, statisticsRows(), totals, TodayRoc()));
    }
    if (!failure.isEmpty()) {
        MessageBox::inform(this, failure);
        return;
    }
    context_.log().write(QStringLiteral("申報--顯示統計報表"));
    // The box report passes true to have the print dialog opened; this call leaves that argument
    // at its default.
    statisticsView_->showReport(path, PdfFileName(QStringLiteral("統計報表"), TodayRoc()));
    tabs_->setCurrentIndex(2);
}

// The fields are matched by position, so this order must follow the members of CompanyData.
CompanyData FilingWindow::companyData() const {
    return {companyName_->text(), taxRegistration_->text(), businessNumber_->text(), phone_->text(),
            address_->text()};
}

void FilingWindow::saveCompanyData() {
    const CompanyData company = companyData();
    // The settings file would keep "?" in place of such characters.
    if (const QString refusal = CompanyDataRefusal(company); !refusal.isEmpty()) {
        MessageBox::inform(this, refusal + QStringLiteral(", 沒有存檔"));
        return;
    }
    // Works on a copy of the whole record and changes five fields, so the other settings are saved
    // back with the values they had.
    AppSettingsRecord s = context_.settings();
    s.MyCompanyName = company.name;
    s.MyTaxRegistration = company.taxRegistration;
    s.MyBusinessNumber = company.businessNumber;
    s.MyPhone = company.phone;
    s.MyAddress = company.address;
    // A returned text means the save failed. The method then stops without a log entry, and the
    // edited fields stay on screen for another try.
    if (const QString failure = context_.saveSettings(s); !failure.isEmpty()) {
        MessageBox::inform(this, failure);
        return;
    }
    context_.log().write(QStringLiteral("申報--儲存關於我"));
    MessageBox::inform(this, QStringLiteral("關於我已存檔"));
}
