/*
 * Lists the sales invoices of one period and lets the operator edit, copy or delete the selected
 * one as plain texts. The edit boxes are registered with their column names in boxes_, and
 * clearing, loading and collecting all walk that list. LoadSelectedInvoice also keeps the whole
 * stored row in loaded_, which later supplies the status a save depends on, the columns without a
 * box and the old invoice key. The three actions run through writeRows, which logs, writes,
 * refreshes the list and announces the invoices touched.
 */
#include "book/gui/correctiondialog.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

#include "common/gui/controls.h"
#include "common/gui/messagebox.h"
#include "common/gui/reportlist.h"
#include "common/gui/statusicon.h"
#include "common/gui/twips.h"
#include "common/roc.h"
#include "common/wait.h"
#include "core/context.h"
#include "core/program.h"
#include "db/database.h"
#include "db/schema.h"

using Controls::Label;

namespace {

// These measures are in twips and build on each other down the window, so changing one moves
// everything below it. The identity part starts at 1140 + 3000 + 90 = 4230, the items at 6150 and
// the totals at 8610.
constexpr int kMargin = 120;
constexpr int kListWidth = 11640;
constexpr int kWidth = kMargin + kListWidth + kMargin;
constexpr int kListTop = 1140;
constexpr int kListHeight = 3000;
constexpr int kIdentityTop = kListTop + kListHeight + 90;
constexpr int kItemsTop = kIdentityTop + 1920;
constexpr int kRowStep = 360;
constexpr int kTotalsTop = kItemsTop + 300 + 6 * kRowStep;
constexpr int kHeight = kTotalsTop + Controls::kBoxHeight + 180;
// Where the hidden serial number stands among the list's columns.
constexpr int kSerialColumn = 10;

// The writing functions return only true or false, so one text has to serve for every reason of
// refusal.
const QString kRefused = QStringLiteral("資料錯誤, 命令無法執行");

QPushButton* Button(QWidget* parent, const char* name, const QString& caption, int left, int top,
                    int width) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    // In a dialog, Enter in an edit box would otherwise press one of the buttons, and among them
    // are those that write and delete.
    button->setAutoDefault(false);
    PlaceTwips(button, left, top, width, 450);
    return button;
}

// The list is not editable, so only its entries can be chosen; showStatus has to add a status that
// is not among them.
QComboBox* DropDown(QWidget* parent, const char* name, const QStringList& entries, int left,
                    int top, int width) {
    auto* list = new QComboBox(parent);
    list->setObjectName(QString::fromLatin1(name));
    list->addItems(entries);
    PlaceTwips(list, left, top, width, Controls::kBoxHeight);
    return list;
}

}  // namespace

CorrectionDialog::CorrectionDialog(Context& context, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      context_(context) {
    setObjectName(QStringLiteral("Form10"));
    setWindowTitle(QStringLiteral("發票資料修正"));
    // The parts are created from top to bottom, which gives the Tab order. No invoices are listed
    // until the operator asks for them.
    buildListing();
    buildIdentity(kIdentityTop);
    buildItems(kItemsTop);
    buildTotals(kTotalsTop);
    setFixedSize(Twips(kWidth), Twips(kHeight));
}

void CorrectionDialog::buildListing() {
    auto* hint = new QLabel(QStringLiteral("選好年度與月份後按「列出發票」;\n"
                                           "點選清單中的一張發票, 即可在下方修改。"),
                            this);
    hint->setObjectName(QStringLiteral("hint"));
    PlaceTwips(hint, kMargin, 240, 5880, 720);

    auto* frame = new QGroupBox(this);
    constexpr int kFrameLeft = 6240;
    // The width is 120 + 11640 - 6240 = 5520, which brings the frame's right edge in line with
    // that of the list.
    PlaceTwips(frame, kFrameLeft, 30, kMargin + kListWidth - kFrameLeft, 1020);
    Label(frame, QStringLiteral("年度"), 120, 180, 780);
    Label(frame, QStringLiteral("月份"), 1020, 180, 1080);
    Label(frame, QStringLiteral("流水號"), 3720, 180, 1320);
    listYear_ = Controls::TextBox(frame, QStringLiteral("Text2"), 120, 510, 780);
    listYear_->setText(TodayRoc().section(u'-', 0, 0));
    listPeriod_ = DropDown(frame, "Combo2", Periods(), 1020, 510, 1080);
    listPeriod_->setCurrentText(PeriodOfMonthText(TodayRoc().section(u'-', 1, 1)));
    QPushButton* list = Button(frame, "Command2", QStringLiteral("列出發票"), 2220, 450, 1380);
    serial_ = Controls::TextBox(frame, QStringLiteral("Text1"), 3720, 510, 1320);
    // Save and delete use this text as the key of the row, so it may come only from a loaded
    // invoice and not from typing.
    serial_->setReadOnly(true);
    serial_->setFocusPolicy(Qt::NoFocus);

    // Rows are added by position, so these columns must keep the order of CorrectionListColumns.
    // The serial number has width 0: it is hidden, but LoadSelectedInvoice reads it from there.
    invoices_ = new ReportList(this);
    invoices_->setObjectName(QStringLiteral("ListView1"));
    // The year column also carries the status picture, so it is wider than the year alone needs.
    invoices_->setColumns({{QStringLiteral("年度"), 1050},
                           {QStringLiteral("月份"), 900},
                           {QStringLiteral("日期"), 1200},
                           {QStringLiteral("字軌"), 750},
                           {QStringLiteral("發票八碼"), 1200},
                           {QStringLiteral("客戶"), 2100},
                           {QStringLiteral("統編"), 1200},
                           {QStringLiteral("未稅"), 1200, true},
                           {QStringLiteral("稅金"), 900, true},
                           {QStringLiteral("狀態"), 750},
                           {QStringLiteral("流水號"), 0}});
    PlaceTwips(invoices_, kMargin, kListTop, kListWidth, kListHeight);

    connect(list, &QPushButton::clicked, this, &CorrectionDialog::listClicked);
    // Clearing comes first, so a load that fails leaves empty boxes and not the texts of the
    // invoice chosen before.
    const auto loadClicked = [this] {
        ClearEditBoxes();
        LoadSelectedInvoice();
    };
    // The keyboard moves the current entry; a click on the loaded entry again drops the edits.
    connect(invoices_, &QTreeWidget::currentItemChanged, this, loadClicked);
    // A click on a different entry raises both signals, so loading has to bear being run twice in
    // a row.
    connect(invoices_, &QTreeWidget::itemClicked, this, loadClicked);
}

// Registering the box with its column is all a new field needs: it is then cleared, loaded and
// saved with the others. The column must be one that LoadSalesRow returns, or the box stays empty.
QLineEdit* CorrectionDialog::editBox(const char* name, const QString& column, int left, int top,
                                     int width) {
    QLineEdit* box = Controls::TextBox(this, QString::fromLatin1(name), left, top, width);
    if (IsNumberColumn(column)) box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    boxes_.append({box, column});
    return box;
}

void CorrectionDialog::buildIdentity(int top) {
    const int boxTop = top + 300;
    struct Field {
        const char* name;
        const char16_t* label;
        const char16_t* column;
        int left, width;
    };
    // The label shown and the column stored can differ, as with 統編 for 客戶統編. The gap between 4920
    // and 6120 is left for the status list.
    static constexpr Field kFields[] = {
        {"Text30", u"年度", u"年度", 120, 660},
        {"Text31", u"月份", u"月份", 840, 840},
        {"Text26", u"發票日期", u"發票日期", 1740, 1200},
        {"Text27", u"字軌", u"字軌", 3000, 660},
        {"Text28", u"發票八碼", u"發票八碼", 3720, 1200},
        {"Text56", u"稅率", u"稅率", 6120, 780},
        {"Text34", u"統編", u"客戶統編", 6960, 1200},
        {"Text5", u"代碼", u"客戶編號", 8220, 900},
    };
    for (const Field& f : kFields) {
        Label(this, QString::fromUtf16(f.label), f.left, top, f.width);
        editBox(f.name, QString::fromUtf16(f.column), f.left, boxTop, f.width);
    }
    Label(this, QStringLiteral("狀態"), 4980, top, 1080);
    // The status is no edit box and so is not in boxes_; clearing, loading and collecting each
    // handle it separately.
    status_ = DropDown(this, "Combo1", InvoiceStatusWords(), 4980, boxTop, 1080);

    // Header lines on the left; customer and remarks on the right.
    const int linesTop = boxTop + 450;
    Label(this, QStringLiteral("抬頭"), 120, linesTop, 600);
    Label(this, QStringLiteral("客戶"), 6240, linesTop, 600);
    Label(this, QStringLiteral("備註"), 6240, linesTop + kRowStep, 600);
    const char* headers[] = {"Text23", "Text24", "Text25"};
    for (int i = 0; i < 3; ++i) {
        // The column name gets the line number from 1 on: i = 0 fills 抬頭1 and i = 2 fills 抬頭3.
        editBox(headers[i], QStringLiteral("抬頭%1").arg(i + 1), 780, linesTop + i * kRowStep,
                5340);
    }
    editBox("Text33", QStringLiteral("客戶名稱"), 6900, linesTop, 4860);
    editBox("Text21", QStringLiteral("備註1"), 6900, linesTop + kRowStep, 4860);
    editBox("Text22", QStringLiteral("備註2"), 6900, linesTop + 2 * kRowStep, 4860);
}

void CorrectionDialog::buildItems(int top) {
    struct Column {
        const char16_t* label;
        const char16_t* word;
        int left, width;
        const char* names[6];
    };
    // The label heads the column on screen, while the word plus the item number makes the database
    // column: the boxes under 代碼 stand for 編號1 to 編號6. The six names belong to the item lines from
    // top to bottom.
    static constexpr Column kColumns[] = {
        {u"品名", u"品名", 120, 4020, {"Text4", "Text6", "Text7", "Text8", "Text9", "Text10"}},
        {u"單成本",
         u"成本",
         4200,
         1080,
         {"Text39", "Text40", "Text41", "Text42", "Text43", "Text44"}},
        {u"數量", u"數量", 5340, 900, {"Text11", "Text12", "Text13", "Text14", "Text15", "Text16"}},
        {u"單價",
         u"單價",
         6300,
         1080,
         {"Text17", "Text32", "Text35", "Text36", "Text37", "Text38"}},
        {u"小計", u"小計", 7440, 1200, {"Text3", "Text51", "Text52", "Text53", "Text54", "Text55"}},
        {u"代碼", u"編號", 8700, 900, {"Text45", "Text46", "Text47", "Text48", "Text49", "Text50"}},
    };
    for (const Column& c : kColumns) {
        Label(this, QString::fromUtf16(c.label), c.left, top, c.width);
    }
    // Box by box along each item line, so Tab walks an item before the next.
    for (int item = 0; item < 6; ++item) {
        for (const Column& c : kColumns) {
            editBox(c.names[item], QString::fromUtf16(c.word) + QString::number(item + 1), c.left,
                    top + 300 + item * kRowStep, c.width);
        }
    }
    // The buttons take the space to the right of the item boxes, from 9840 to the list's right
    // edge at 11760.
    constexpr int kButtonsLeft = 9840;
    constexpr int kButtonsWidth = kMargin + kListWidth - kButtonsLeft;
    QPushButton* save =
        Button(this, "Command1", QStringLiteral("儲存"), kButtonsLeft, top + 300, kButtonsWidth);
    QPushButton* create =
        Button(this, "Command5", QStringLiteral("建立"), kButtonsLeft, top + 900, kButtonsWidth);
    QPushButton* remove =
        Button(this, "Command6", QStringLiteral("刪除"), kButtonsLeft, top + 1500, kButtonsWidth);
    connect(save, &QPushButton::clicked, this, &CorrectionDialog::saveRow);
    connect(create, &QPushButton::clicked, this, &CorrectionDialog::createRow);
    connect(remove, &QPushButton::clicked, this, &CorrectionDialog::deleteRow);
}

// The totals are plain fields like the others: nothing here adds up the items, so a changed price
// leaves them as they are until they are typed anew.
void CorrectionDialog::buildTotals(int top) {
    struct Field {
        const char* name;
        const char16_t* label;
        int left, width;
    };
    static constexpr Field kFields[] = {
        {"Text20", u"未稅", 3660, 1260},
        {"Text19", u"稅金", 5700, 1080},
        {"Text18", u"含稅", 7560, 1260},
    };
    for (const Field& f : kFields) {
        const QString word = QString::fromUtf16(f.label);
        // The label ends 60 twips before its box: for a box at 3660 it runs from 3000 to 3600.
        Label(this, word, f.left - 660, top, 600, Qt::AlignRight);
        editBox(f.name, word, f.left, top, f.width);
    }
}

void CorrectionDialog::listClicked() {
    context_.log().write(QStringLiteral("資料修正--列出") + listYear_->text() + u'年' +
                         listPeriod_->currentText() + QStringLiteral("月份"));
    ListInvoices();
    // This happens even when listing was refused, for example for a wrong year. The old list then
    // stays, and its selected entry is loaded afresh without the edits.
    ClearEditBoxes();
    LoadSelectedInvoice();
}

void CorrectionDialog::ListInvoices() {
    if (!IsValidYearText(listYear_->text())) {
        MessageBox::inform(this, QStringLiteral("年度不正確"));
        return;
    }
    QList<QStringList> rows;
    try {
        BusyCursor busy;
        // All rows are read before the list is touched, so a database fault leaves the former
        // entries in place.
        rows = ListPeriodInvoices(context_.books(), listYear_->text(), listPeriod_->currentText());
    } catch (const DbError& error) {
        MessageBox::inform(this, error.message());
        return;
    }
    // Refilling changes the current entry, which would start loads while the list is half built.
    // Since the signals are held back, the callers clear the boxes and load the selected entry
    // themselves.
    const QSignalBlocker quiet(invoices_);
    invoices_->beginRefill();
    invoices_->hide();
    // The status stands just before the serial number, at index 9.
    constexpr int kStatusColumn = kSerialColumn - 1;
    for (const QStringList& row : rows) {
        QTreeWidgetItem* entry = invoices_->addRow(row);
        entry->setIcon(0, InvoiceStatusIcon(row.at(kStatusColumn)));
    }
    invoices_->show();
}

// Brings the window to the state of no loaded invoice. The empty serial number is what tells the
// actions so: create and delete return at once, and SaveSalesRow refuses it.
void CorrectionDialog::ClearEditBoxes() {
    for (const auto& [box, column] : boxes_) box->clear();
    serial_->clear();
    loaded_.clear();
    // A status outside the five words was added for its row only.
    while (status_->count() > InvoiceStatusWords().size())
        status_->removeItem(status_->count() - 1);
    status_->setCurrentIndex(0);
}

// The boxes must have been cleared before, because each early return leaves them as they are.
void CorrectionDialog::LoadSelectedInvoice() {
    const int row = invoices_->selectedRow();
    if (row < 0) return;
    const QString serial = invoices_->text(row, kSerialColumn);
    std::optional<SalesRowTexts> texts;
    try {
        BusyCursor busy;
        texts = LoadSalesRow(context_.books(), serial);
    } catch (const DbError& error) {
        MessageBox::inform(this, error.message());
        return;
    }
    // The row can have been deleted since the list was read; the boxes then stay empty.
    if (!texts) return;
    for (const auto& [box, column] : boxes_) {
        box->setText(texts->value(column));
        // Long texts show from their start.
        box->setCursorPosition(0);
    }
    showStatus(texts->value(QStringLiteral("狀態")));
    serial_->setText(serial);
    // The whole row is kept, with the columns no box shows, and is set only once the load has
    // succeeded.
    loaded_ = *texts;
}

void CorrectionDialog::showStatus(const QString& status) {
    // An odd status is offered as it stands, so that saving the row keeps it unless changed.
    if (status_->findText(status) < 0) status_->addItem(InvoiceStatusIcon(status), status);
    // On a list that is not editable this selects a matching entry and does nothing without one,
    // so an odd status has to be added first.
    status_->setCurrentText(status);
}

// Holds only the columns that have a box, and the status. SaveSalesRow updates just the columns
// named here, which keeps the others as stored.
SalesRowTexts CorrectionDialog::boxTexts() const {
    SalesRowTexts texts;
    for (const auto& [box, column] : boxes_) texts.insert(column, box->text());
    texts.insert(QStringLiteral("狀態"), status_->currentText());
    return texts;
}

void CorrectionDialog::saveRow() {
    const SalesRowTexts texts = boxTexts();
    // Both the old and the new row are passed, because a changed number touches two invoices: the
    // one that vanished and the one that appeared. The status from loading goes along so that the
    // save is refused if it has changed in the database since.
    writeRows(QStringLiteral("資料修正--儲存"), {loaded_, texts}, [this, &texts] {
        return SaveSalesRow(context_.books(), serial_->text(), texts,
                            loaded_.value(QStringLiteral("狀態")));
    });
}

void CorrectionDialog::createRow() {
    // A new invoice is always made from a loaded one, which supplies the columns without a box.
    if (serial_->text().isEmpty()) return;
    if (!MessageBox::ask(this, QStringLiteral("您已經填入完整且正確的內容, 要建立一張新發票嗎?"),
                         QStringLiteral("警告"))) {
        return;
    }
    // As a save keeps them, the copy takes the columns no box shows (an e-invoice's mark and
    // random code) from the row it copies.
    SalesRowTexts texts = loaded_;
    // Texts from the boxes replace the loaded ones under the same column. If year, period, track
    // and number are all left unchanged, CreateSalesRow refuses the copy because the loaded row
    // still holds them.
    texts.insert(boxTexts());
    writeRows(QStringLiteral("資料修正--建立"), {texts},
              [this, &texts] { return CreateSalesRow(context_.books(), texts); });
}

void CorrectionDialog::deleteRow() {
    if (serial_->text().isEmpty()) return;
    if (!MessageBox::ask(this, QStringLiteral("這樣會永遠刪除一張發票, 確定嗎?"),
                         QStringLiteral("警告"), true)) {
        return;
    }
    // The loaded row is passed and not the boxes, so the invoice announced is the one that was
    // loaded, even if its number was edited on screen before.
    writeRows(QStringLiteral("資料修正--刪除"), {loaded_},
              [this] { return DeleteSalesRow(context_.books(), serial_->text()); });
}

// The rows in touched are copies made by the caller. They have to be, since showing the list again
// clears and refills loaded_ before the announcements read them.
void CorrectionDialog::writeRows(const QString& action, const QList<SalesRowTexts>& touched,
                                 const std::function<bool()>& write) {
    // Logged before the attempt, so a refused action leaves an entry too.
    context_.log().write(action);
    bool written = false;
    {
        BusyCursor busy;
        written = write();
    }
    if (!written) {
        MessageBox::inform(this, kRefused);
        // The boxes keep what was typed, so the operator can correct it and try again.
        return;
    }
    showListAgain();
    // A save that kept the invoice's key touched one invoice, announced once.
    QSet<QString> announced;
    for (const SalesRowTexts& row : touched) {
        const QString year = row.value(QStringLiteral("年度"));
        const QString period = row.value(QStringLiteral("月份"));
        const QString track = row.value(QStringLiteral("字軌"));
        const QString number = row.value(QStringLiteral("發票八碼"));
        // The key ignores letter case: a save that only turns track "ab" into "AB" gives one key
        // and is announced once, with the texts of the first row in touched.
        const QString key = InvoiceKeyText(year, period, track, number);
        if (announced.contains(key)) continue;
        announced.insert(key);
        Q_EMIT context_.invoiceWritten(year, period, track, number);
    }
}

// Lists by the year and period chosen at the top, so an invoice moved to or created in another
// period does not appear. With no entry selected afterwards, the boxes stay empty.
void CorrectionDialog::showListAgain() {
    ListInvoices();
    ClearEditBoxes();
    LoadSelectedInvoice();
}
