/*
 * Searches the issued invoices by the operator's criteria, lists the hits, shows the items of a
 * selected one and can bring it to the main screen. search collects the inputs, has them checked
 * and fills hits_; showItems reads the items of the selected row through its hidden serial number.
 * Both copy the invoice's year, period, track and number into the read-outs at the top. fetch
 * takes those four, saves them as the current invoice in the settings and closes the dialog as
 * accepted.
 */
#include "reports/gui/searchwindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>

#include "common/gui/controls.h"
#include "common/gui/messagebox.h"
#include "common/gui/reportlist.h"
#include "common/gui/statusicon.h"
#include "common/gui/twips.h"
#include "common/roc.h"
#include "common/wait.h"
#include "core/context.h"
#include "core/settings.h"
#include "db/database.h"
#include "issuing/gui/screenparts.h"
#include "reports/filing.h"
#include "reports/invoicesearch.h"

using ScreenParts::ReadOut;
using ScreenParts::TitleBox;

namespace {

// The further criteria take six lines of the criteria frame below the first six; the result
// list and the window grow by as much.
constexpr int kLine = 420;
// Six lines of 420 make 2520 twips. The window height thus comes to 9570, and the result list
// starts at 5280.
constexpr int kFurther = 6 * kLine;

}  // namespace

SearchWindow::SearchWindow(Context& context, const UploadReading& uploads, QWidget* parent)
    : QDialog(parent), context_(context), uploads_(uploads) {
    setObjectName(QStringLiteral("Form7"));
    setWindowTitle(QStringLiteral("搜尋發票"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(Twips(12015), Twips(7050 + kFurther));

    TitleBox(this, QStringLiteral("年度"), 60, 90, 750);
    year_ = ReadOut(this, QStringLiteral("Text1"), 810, 90, 600);
    TitleBox(this, QStringLiteral("月份"), 1590, 90, 900);
    period_ = ReadOut(this, QStringLiteral("Text2"), 2490, 90, 900);
    TitleBox(this, QStringLiteral("字軌"), 3570, 90, 750);
    track_ = ReadOut(this, QStringLiteral("Text3"), 4320, 90, 600);
    TitleBox(this, QStringLiteral("發票八碼"), 5100, 90, 1200);
    number_ = ReadOut(this, QStringLiteral("Text4"), 6300, 90, 1200);

    items_ = new ReportList(this);
    items_->setObjectName(QStringLiteral("ListView2"));
    // Five columns, the number of cells showItems takes from an item.
    items_->setColumns({{QStringLiteral("內容"), 2700},
                        {QStringLiteral("數量"), 900, true},
                        {QStringLiteral("單價"), 1200, true},
                        {QStringLiteral("成本"), 1200, true},
                        {QStringLiteral("小計"), 1200, true}});
    PlaceTwips(items_, 60, 480, 7440, 2205);
    buildCriteria();
    QToolButton* search =
        ScreenParts::PictureButton(this, QStringLiteral("Command1"), QStringLiteral("search"),
                                   QStringLiteral("開始搜尋"), 11310, 90);
    QToolButton* show =
        ScreenParts::PictureButton(this, QStringLiteral("Command3"), QStringLiteral("queue-list"),
                                   QStringLiteral("查看單張明細"), 11280, 1320);
    QToolButton* fetch =
        ScreenParts::PictureButton(this, QStringLiteral("Command2"), QStringLiteral("queue-fetch"),
                                   QStringLiteral("將本張發票顯示在主畫面上"), 11280, 2070);

    hits_ = new ReportList(this);
    hits_->setObjectName(QStringLiteral("ListView1"));
    // The columns of width 0 are out of sight but needed: showIdentityOf reads year and period
    // from them, and showItems the serial number. The order must agree with the kHit constants and
    // with the cells that SearchInvoices gives.
    hits_->setColumns({{QStringLiteral("發票日期"), 1500},
                       {QStringLiteral("年度"), 0},
                       {QStringLiteral("月份"), 0},
                       {QStringLiteral("字軌"), 600},
                       {QStringLiteral("發票八碼"), 1200},
                       {QStringLiteral("客戶名稱"), 3000},
                       {QStringLiteral("客戶統編"), 1200},
                       {QStringLiteral("未稅"), 1200, true},
                       {QStringLiteral("稅金"), 900, true},
                       {QStringLiteral("含稅"), 1200, true},
                       {QStringLiteral("狀態"), 600},
                       {QStringLiteral("流水號"), 0},
                       {QStringLiteral("上傳狀態"), 1200}});
    PlaceTwips(hits_, 60, 2760 + kFurther, 11880, 4215);
    for (ReportList* list : {items_, hits_}) list->header()->setSectionsMovable(true);
    ScreenParts::UseControlFont(this);

    const AppSettingsRecord& s = context_.settings();
    // The read-outs start with the current invoice of the settings, so fetch has something to go
    // by before a search is made.
    year_->setText(s.CurrentYear);
    period_->setText(s.CurrentPeriod);
    track_->setText(s.CurrentTrack);
    number_->setText(s.CurrentNumber);
    yearCriterion_->setText(s.CurrentYear);
    // indexOf gives -1 for a period that is not in the list; it is raised to 0 so that the box
    // shows its first entry and not an empty one.
    periodCriterion_->setCurrentIndex(
        std::max(0, static_cast<int>(Periods().indexOf(s.CurrentPeriod))));
    trackCriterion_->setText(s.CurrentTrack);

    connect(search, &QToolButton::clicked, this, &SearchWindow::search);
    connect(show, &QToolButton::clicked, this, &SearchWindow::showItems);
    connect(fetch, &QToolButton::clicked, this, &SearchWindow::fetch);
    connect(hits_, &ReportList::rowDoubleClicked, this, &SearchWindow::showItems);

    // Tab goes the way of the work: the criteria, the search, the hits, the hit's items, fetch.
    QWidget* order[] = {
        yearCriterion_,   byYear_,   periodCriterion_, byPeriod_,       trackCriterion_,
        byTrack_,         itemName_, byItemName_,      businessNumber_, byBusinessNumber_,
        numberCriterion_, byNumber_, customerName_,    byCustomerName_, keepingCode_,
        byKeepingCode_,   dateFrom_, dateTo_,          byDates_,        amountFrom_,
        amountTo_,        byAmount_, search,           hits_,           show,
        items_,           fetch};
    // setTabOrder links two widgets at a time, so the loop joins every entry to the one before it.
    // The widgets must all exist by now, hence its place at the end.
    for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);
    // The cursor starts in the box that belongs to the radio button checked at the start, so
    // typing an item name and pressing Enter is a complete search.
    itemName_->setFocus();
}

void SearchWindow::keyPressEvent(QKeyEvent* event) {
    // Enter in the criteria starts the search, as the search button does.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Without focus anywhere focusWidget() is null and isAncestorOf gives false, so the key goes
    // on to QDialog. The same happens with Enter in the lists or on the buttons.
    if (enter && criteria_->isAncestorOf(focusWidget())) {
        search();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Lays out the frame line by line: a title, an input and the button that makes it count. The check
// boxes can be combined freely, while the radio buttons share the frame as parent and so exclude
// one another, which leaves one text criterion in force. Positions are in twips from the top of
// the frame.
void SearchWindow::buildCriteria() {
    auto* frame = new QGroupBox(this);
    criteria_ = frame;
    frame->setObjectName(QStringLiteral("Frame1"));
    PlaceTwips(frame, 7590, -30, 3615, 2715 + kFurther);
    const auto line = [frame](const QString& title, int top) {
        TitleBox(frame, title, 90, top, 750);
    };
    const auto input = [frame](const QString& name, int top) {
        return Controls::TextBox(frame, name, 840, top, 1050);
    };
    const auto place = [](QWidget* w, const QString& name, int top) {
        w->setObjectName(name);
        PlaceTwips(w, 2010, top, 1500, Controls::kBoxHeight);
    };
    line(QStringLiteral("年度"), 180);
    yearCriterion_ = input(QStringLiteral("Text5"), 180);
    byYear_ = new QCheckBox(QStringLiteral("指定年度(&Y)"), frame);
    place(byYear_, QStringLiteral("Check1"), 180);

    line(QStringLiteral("月份"), 600);
    periodCriterion_ = new QComboBox(frame);
    periodCriterion_->setObjectName(QStringLiteral("Combo1"));
    periodCriterion_->addItems(Periods());
    PlaceTwips(periodCriterion_, 840, 600, 1050, Controls::kBoxHeight);
    byPeriod_ = new QCheckBox(QStringLiteral("指定月份(&M)"), frame);
    place(byPeriod_, QStringLiteral("Check2"), 600);

    line(QStringLiteral("字軌"), 1050);
    trackCriterion_ = input(QStringLiteral("Text6"), 1050);
    byTrack_ = new QCheckBox(QStringLiteral("指定字軌(&W)"), frame);
    place(byTrack_, QStringLiteral("Check3"), 1050);

    line(QStringLiteral("品名"), 1470);
    itemName_ = input(QStringLiteral("Text24"), 1470);
    byItemName_ = new QRadioButton(QStringLiteral("依品名(&I)"), frame);
    place(byItemName_, QStringLiteral("Option2"), 1470);

    line(QStringLiteral("統編"), 1890);
    businessNumber_ = input(QStringLiteral("Text7"), 1890);
    byBusinessNumber_ = new QRadioButton(QStringLiteral("客戶統編(&C)"), frame);
    place(byBusinessNumber_, QStringLiteral("Option3"), 1890);

    line(QStringLiteral("號碼"), 2310);
    numberCriterion_ = input(QStringLiteral("Text8"), 2310);
    byNumber_ = new QRadioButton(QStringLiteral("依發票八碼(N)"), frame);
    place(byNumber_, QStringLiteral("Option4"), 2310);

    line(QStringLiteral("客戶"), 2310 + kLine);
    customerName_ = input(QStringLiteral("TextCustomerName"), 2310 + kLine);
    byCustomerName_ = new QRadioButton(QStringLiteral("客戶名稱(&U)"), frame);
    place(byCustomerName_, QStringLiteral("OptionCustomerName"), 2310 + kLine);

    line(QStringLiteral("載具"), 2310 + 2 * kLine);
    keepingCode_ = input(QStringLiteral("TextKeepingCode"), 2310 + 2 * kLine);
    keepingCode_->setToolTip(QStringLiteral("手機條碼、自然人憑證等載具號碼, 或捐贈的愛心碼"));
    byKeepingCode_ = new QRadioButton(QStringLiteral("載具愛心碼(&K)"), frame);
    place(byKeepingCode_, QStringLiteral("OptionKeeping"), 2310 + 2 * kLine);

    // A range takes two lines: the first bound beside its check box, the last bound below it.
    line(QStringLiteral("日期"), 2310 + 3 * kLine);
    dateFrom_ = input(QStringLiteral("TextDateFrom"), 2310 + 3 * kLine);
    dateFrom_->setPlaceholderText(QStringLiteral("115-01-01"));
    byDates_ = new QCheckBox(QStringLiteral("指定日期(&D)"), frame);
    place(byDates_, QStringLiteral("CheckDateRange"), 2310 + 3 * kLine);
    line(QStringLiteral("至"), 2310 + 4 * kLine);
    dateTo_ = input(QStringLiteral("TextDateTo"), 2310 + 4 * kLine);
    dateTo_->setPlaceholderText(QStringLiteral("115-12-31"));

    line(QStringLiteral("含稅"), 2310 + 5 * kLine);
    amountFrom_ = input(QStringLiteral("TextAmountFrom"), 2310 + 5 * kLine);
    byAmount_ = new QCheckBox(QStringLiteral("指定金額(&A)"), frame);
    place(byAmount_, QStringLiteral("CheckAmountRange"), 2310 + 5 * kLine);
    // The last line lies at 2310 + 6 * 420 = 4830, within the frame height of 2715 + 2520 = 5235.
    // A further line needs kFurther raised, or it falls outside the frame.
    line(QStringLiteral("至"), 2310 + 6 * kLine);
    amountTo_ = input(QStringLiteral("TextAmountTo"), 2310 + 6 * kLine);
    byItemName_->setChecked(true);
}

// Gathers the criteria, stops at the first refusal, then refills the hit list. Enter in the
// criteria and the search button both come here.
void SearchWindow::search() {
    SearchCriteria criteria;
    criteria.byYear = byYear_->isChecked();
    criteria.byPeriod = byPeriod_->isChecked();
    criteria.byTrack = byTrack_->isChecked();
    // The texts are handed over whether or not their boxes are checked; the by... flags beside
    // them tell which ones are meant to count.
    criteria.year = yearCriterion_->text();
    criteria.period = periodCriterion_->currentText();
    criteria.track = trackCriterion_->text();
    if (byBusinessNumber_->isChecked()) {
        criteria.by = SearchCriteria::By::BusinessNumber;
        criteria.text = businessNumber_->text();
    } else if (byNumber_->isChecked()) {
        criteria.by = SearchCriteria::By::Number;
        criteria.text = numberCriterion_->text();
    } else if (byCustomerName_->isChecked()) {
        criteria.by = SearchCriteria::By::CustomerName;
        criteria.text = customerName_->text();
    } else if (byKeepingCode_->isChecked()) {
        criteria.by = SearchCriteria::By::KeepingCode;
        criteria.text = keepingCode_->text();
    } else {
        // The item name is the remaining choice, so by keeps the value it was created with.
        criteria.text = itemName_->text();
    }
    criteria.byDates = byDates_->isChecked();
    criteria.dateFrom = dateFrom_->text().trimmed();
    criteria.dateTo = dateTo_->text().trimmed();
    criteria.byAmount = byAmount_->isChecked();
    criteria.amountFrom = amountFrom_->text().trimmed();
    criteria.amountTo = amountTo_->text().trimmed();
    if (const SearchRefusal refusal = CheckSearchCriteria(criteria); !refusal.text.isEmpty()) {
        // The position in this array is the numeric value of refusal.box, so the order must follow
        // that enum. The null at the front is for a refusal that belongs to no box, where the
        // message alone is given.
        QLineEdit* const boxes[] = {nullptr, dateFrom_, dateTo_, amountFrom_, amountTo_};
        MessageBox::inform(this, refusal.text);
        if (QLineEdit* box = boxes[static_cast<int>(refusal.box)]) Controls::MarkAtFault(box);
        return;
    }
    hits_->beginRefill();
    // The list is hidden while rows are added, which spares repainting for every row; each way out
    // from here has to show it again, the error path included.
    hits_->hide();
    {
        BusyCursor busy;
        try {
            for (const QStringList& hit : SearchInvoices(context_.books(), criteria, uploads_)) {
                // The icon goes into the date cell but is chosen by the status cell of the same
                // hit.
                hits_->addRow(hit)->setIcon(kHitDate, InvoiceStatusIcon(hit.at(kHitStatus)));
            }
        } catch (const DbError& error) {
            hits_->show();
            MessageBox::inform(this, error.message());
            return;
        }
    }
    hits_->show();
    // With no hits the read-outs keep the invoice they had, and nothing is logged.
    if (hits_->rowCount() == 0) return;
    context_.log().write(QStringLiteral("搜尋--搜尋發票"));
    showIdentityOf(hits_->selectedRow());
}

// Copies the four values that identify an invoice from a row to the read-outs, which is where
// fetch takes them from. The row must be a valid one, as showItems makes sure before calling.
void SearchWindow::showIdentityOf(int row) {
    year_->setText(hits_->text(row, kHitYear));
    period_->setText(hits_->text(row, kHitPeriod));
    track_->setText(hits_->text(row, kHitTrack));
    number_->setText(hits_->text(row, kHitNumber));
}

void SearchWindow::showItems() {
    // Emptied before the selection is looked at, so with no row selected, or after a database
    // error, no items of another invoice remain in view.
    items_->clear();
    const int row = hits_->selectedRow();
    if (row < 0) return;
    showIdentityOf(row);
    {
        BusyCursor busy;
        try {
            for (const QStringList& item :
                 ReadInvoiceItems(context_.books(), hits_->text(row, kHitSerial)).items) {
                // Cells beyond the fifth have no column here and are cut off; mid gives fewer if
                // an item has fewer.
                items_->addRow(item.mid(0, 5));
            }
        } catch (const DbError& error) {
            MessageBox::inform(this, error.message());
            return;
        }
    }
    context_.log().write(QStringLiteral("搜尋--查看單張明細"));
}

void SearchWindow::fetch() {
    // An invoice is identified by all four values together, so one empty read-out is enough to
    // stop.
    for (const QLineEdit* box : {year_, period_, track_, number_}) {
        if (box->text().isEmpty()) {
            MessageBox::inform(this, QStringLiteral("請先顯示明細"));
            return;
        }
    }
    // Works on a copy of the whole record, so the other settings are saved back as they were and
    // the ones in use are not touched before saveSettings is called.
    AppSettingsRecord s = context_.settings();
    s.CurrentYear = year_->text();
    s.CurrentPeriod = period_->text();
    s.CurrentTrack = track_->text();
    s.CurrentNumber = number_->text();
    // A failed save leaves the dialog open, so the operator can try again or close it.
    if (const QString failure = context_.saveSettings(s); !failure.isEmpty()) {
        MessageBox::inform(this, failure);
        return;
    }
    context_.log().write(QStringLiteral("搜尋--提取發票"));
    // The caller learns from the Accepted result that the current invoice in the settings has been
    // set; closing the window in another way gives Rejected.
    accept();
}
