/*
 * Takes in one supplier invoice by hand and passes it to StorePurchase. An item typed in the boxes
 * is checked by addItem and becomes a row of the list; the list is the only record of the items,
 * and recalculateTotals works the three total boxes out from its rows, the chosen tax kind and the
 * rate. Storing recalculates first, then input() gathers the widgets' texts into one
 * PurchaseInput, so the figures stored are those on the screen. The outcome decides whether the
 * form is emptied for the next invoice or left filled.
 */
#include "purchases/gui/purchaseentry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>

#include "common/cp950.h"
#include "common/gui/messagebox.h"
#include "common/gui/reportlist.h"
#include "common/gui/twips.h"
#include "common/wait.h"
#include "core/context.h"
#include "core/program.h"
#include "core/settings.h"
#include "purchases/gui/formparts.h"
#include "purchases/gui/purchaseimportwindow.h"

using namespace FormParts;

namespace {

// Positions and sizes are in twips, 1440 to the inch, and become pixels only in Twips and
// PlaceTwips.
constexpr int kLeft = 180;
// The item boxes stand over the list's columns, inset by the list's frame.
constexpr int kFrame = 30;
constexpr int kNameWidth = 3300;
constexpr int kNumberWidth = 900;
constexpr int kAmountWidth = 1800;
// Each column starts where the one before it ends: quantity at 180 + 30 + 3300 = 3510, price at
// 4410, amount at 5310. A changed width moves the titles, the boxes and the list columns together.
constexpr int kQuantityLeft = kLeft + kFrame + kNameWidth;
constexpr int kPriceLeft = kQuantityLeft + kNumberWidth;
constexpr int kAmountLeft = kPriceLeft + kNumberWidth;
// 3300 + 2 * 900 + 1800 + 2 * 30 = 6960: the four columns plus the frame on both sides. The
// buttons then begin at 180 + 6960 + 120 = 7260.
constexpr int kListWidth = kNameWidth + 2 * kNumberWidth + kAmountWidth + 2 * kFrame;
constexpr int kButtonLeft = kLeft + kListWidth + 120;
constexpr int kButtonWidth = 780;

// A plus or minus sign for the buttons that add and remove an item.
QIcon SignIcon(bool plus) {
    QPixmap pixmap(16, 16);
    // A new QPixmap holds undefined pixels, so it has to be filled before anything is drawn on it.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(QPen(plus ? QColor(0x2e, 0x7d, 0x32) : QColor(0xc6, 0x28, 0x28), 3));
    painter.drawLine(3, 8, 13, 8);
    // Both signs share the horizontal stroke; the vertical one through the same centre turns the
    // minus into a plus.
    if (plus) painter.drawLine(8, 3, 8, 13);
    return QIcon(pixmap);
}

}  // namespace

PurchaseEntryDialog::PurchaseEntryDialog(Context& context, QWidget* parent)
    : QDialog(parent), context_(context) {
    setObjectName(QStringLiteral("Form5"));
    setWindowTitle(QStringLiteral("進項發票"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    // Qt's default tab order follows the order in which widgets are created, so the order of these
    // calls, and of the boxes within them, is also the order of typing.
    buildHeader();
    buildItems();
    buildTaxAndTotals();
    // The width is 7260 + 780 + 180 = 8220 twips, leaving the same margin on the right as on the
    // left.
    setFixedSize(Twips(kButtonLeft + kButtonWidth + kLeft), Twips(6090));
}

void PurchaseEntryDialog::buildHeader() {
    Label(this, QStringLiteral("廠商 (選擇性輸入)"), kLeft, 180, 1740);
    // The width 4410 - 1920 - 120 = 2370 ends the box 120 twips before the label at kPriceLeft.
    supplier_ = TextBox(this, QStringLiteral("Text11"), 1920, 180, kPriceLeft - 1920 - 120);
    Label(this, QStringLiteral("廠商統編"), kPriceLeft, 180, 900);
    supplierNumber_ = TextBox(this, QStringLiteral("Text13"), kAmountLeft, 180, kAmountWidth);
    Label(this, QStringLiteral("發票日期"), kLeft, 600, 900);
    date_ = TextBox(this, QStringLiteral("Text10"), 1080, 600, 1260);
    date_->setText(TodayRoc());
    Label(this, QStringLiteral("字軌"), 2700, 600, 480);
    track_ = TextBox(this, QStringLiteral("Text1"), 3180, 600, 600);
    Label(this, QStringLiteral("發票八碼"), 4140, 600, 900);
    number_ = TextBox(this, QStringLiteral("Text2"), 5040, 600, 1260);
}

void PurchaseEntryDialog::buildItems() {
    constexpr int kTitleTop = 1140;
    constexpr int kBoxTop = 1440;
    constexpr int kListTop = 1860;
    Label(this, QStringLiteral("品名"), kLeft + kFrame, kTitleTop, kNameWidth);
    Label(this, QStringLiteral("數量"), kQuantityLeft, kTitleTop, kNumberWidth, Qt::AlignRight);
    Label(this, QStringLiteral("單價"), kPriceLeft, kTitleTop, kNumberWidth, Qt::AlignRight);
    Label(this, QStringLiteral("金額"), kAmountLeft, kTitleTop, kAmountWidth, Qt::AlignRight);
    itemName_ = TextBox(this, QStringLiteral("Text6"), kLeft + kFrame, kBoxTop, kNameWidth);
    quantity_ = TextBox(this, QStringLiteral("Text7"), kQuantityLeft, kBoxTop, kNumberWidth,
                        Box::Editable, Qt::AlignRight);
    price_ = TextBox(this, QStringLiteral("Text8"), kPriceLeft, kBoxTop, kNumberWidth,
                     Box::Editable, Qt::AlignRight);
    amount_ = TextBox(this, QStringLiteral("Text9"), kAmountLeft, kBoxTop, kAmountWidth,
                      Box::ReadOnly, Qt::AlignRight);
    QPushButton* add = Button(this, QStringLiteral("Command6"), QStringLiteral("(&P)"), kButtonLeft,
                              kBoxTop, kButtonWidth);
    add->setToolTip(QStringLiteral("加一項"));
    add->setIcon(SignIcon(true));

    items_ = new ReportList(this);
    items_->setObjectName(QStringLiteral("ListView2"));
    items_->setColumns({{QStringLiteral("品名"), kNameWidth},
                        {QStringLiteral("數量"), kNumberWidth, true},
                        {QStringLiteral("單價"), kNumberWidth, true},
                        {QStringLiteral("金額"), kAmountWidth, true}});
    // The labels above the item boxes already title the columns, and the boxes stand between those
    // titles and the list.
    items_->setHeaderHidden(true);
    items_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    PlaceTwips(items_, kLeft, kListTop, kListWidth, 2160);
    QPushButton* remove = Button(this, QStringLiteral("Command7"), QStringLiteral("(&M)"),
                                 kButtonLeft, kListTop, kButtonWidth);
    remove->setToolTip(QStringLiteral("刪一項"));
    remove->setIcon(SignIcon(false));

    // textChanged also fires when code sets or clears a box, not only on typing, so updateAmount
    // runs during the clearing in addItem too.
    connect(quantity_, &QLineEdit::textChanged, this, &PurchaseEntryDialog::updateAmount);
    connect(price_, &QLineEdit::textChanged, this, &PurchaseEntryDialog::updateAmount);
    connect(add, &QPushButton::clicked, this, &PurchaseEntryDialog::addItem);
    connect(remove, &QPushButton::clicked, this, &PurchaseEntryDialog::removeItem);
}

void PurchaseEntryDialog::buildTaxAndTotals() {
    constexpr int kTop = 4140;
    constexpr int kStep = 390;
    taxable_ = new QRadioButton(QStringLiteral("(&T)應稅"), this);
    zeroRated_ = new QRadioButton(QStringLiteral("(&O)零稅率"), this);
    exempt_ = new QRadioButton(QStringLiteral("(&U)免稅"), this);
    int top = kTop;
    int option = 1;
    // Gives the names Option1 to Option3 and the tops 4140, 4530 and 4920, in the order of this
    // list.
    for (QRadioButton* button : {taxable_, zeroRated_, exempt_}) {
        button->setObjectName(QStringLiteral("Option%1").arg(option++));
        PlaceTwips(button, kLeft, top, 1500, kRowHeight);
        top += kStep;
        // clicked comes from the user and not from setChecked. The initial check below therefore
        // doesn't call recalculateTotals, which would use the rate and total boxes before they
        // exist.
        connect(button, &QRadioButton::clicked, this, &PurchaseEntryDialog::recalculateTotals);
    }
    taxable_->setChecked(true);
    Label(this, QStringLiteral("稅率"), 1920, kTop, 540);
    rate_ = TextBox(this, QStringLiteral("Text12"), 2460, kTop, 900, Box::Editable, Qt::AlignRight);
    // The rate from the settings is only a starting value; the totals and the stored invoice use
    // whatever the box holds.
    rate_->setText(context_.settings().TaxRate);
    Label(this, QStringLiteral("憑證"), 1920, kTop + kStep, 540);
    voucher_ = new QComboBox(this);
    voucher_->setObjectName(QStringLiteral("PurchaseVoucherKind"));
    voucher_->setToolTip(QStringLiteral("三聯式發票、收銀機發票或其他憑證、電子發票"));
    for (VoucherKind kind : VoucherKinds()) {
        // The kind travels as the entry's data, so input() depends neither on the wording nor on
        // the order of the entries.
        voucher_->addItem(VoucherKindWord(kind), static_cast<int>(kind));
    }
    PlaceTwips(voucher_, 2460, kTop + kStep, 1800, kRowHeight);

    const QStringList titles{QStringLiteral("銷售額合計"), QStringLiteral("營業稅"),
                             QStringLiteral("總計")};
    QList<QLineEdit*> boxes;
    // i = 0, 1, 2 gives Text3, Text4 and Text5; the assignments after the loop rely on the titles
    // keeping this order.
    for (int i = 0; i < titles.size(); ++i) {
        Label(this, titles.at(i), kAmountLeft - 1380, kTop + i * kStep, 1260, Qt::AlignRight);
        boxes << TextBox(this, QStringLiteral("Text%1").arg(3 + i), kAmountLeft, kTop + i * kStep,
                         kAmountWidth, Box::ReadOnly, Qt::AlignRight);
    }
    untaxed_ = boxes.at(0);
    tax_ = boxes.at(1);
    total_ = boxes.at(2);

    force_ = new QCheckBox(QStringLiteral("強制重複進貨"), this);
    force_->setObjectName(QStringLiteral("Check1"));
    PlaceTwips(force_, kLeft, 5460, 2400, kRowHeight);
    QPushButton* store = Button(this, QStringLiteral("Command1"), QStringLiteral("入庫(&A)"),
                                kAmountLeft, 5370, kAmountWidth, 450);
    connect(store, &QPushButton::clicked, this, &PurchaseEntryDialog::store);
    QPushButton* import = Button(this, QStringLiteral("ImportPurchaseEInvoices"),
                                 QStringLiteral("匯入進項電子發票"), kLeft + 2460, 5370, 2500, 450);
    connect(import, &QPushButton::clicked, this, [this] { RunPurchaseImport(context_, this); });
}

void PurchaseEntryDialog::updateAmount() {
    // Without a result from ItemAmountText the amount box keeps the text it had.
    if (const auto amount = ItemAmountText(quantity_->text(), price_->text())) {
        amount_->setText(*amount);
    }
}

void PurchaseEntryDialog::addItem() {
    // The texts are taken as typed, the amount from its read-only box. A refused item returns
    // before the boxes are cleared, so the operator can correct it in place.
    const PurchaseItem item{itemName_->text(), quantity_->text(), price_->text(), amount_->text()};
    switch (CheckPurchaseItem(item)) {
        case ItemCheck::NameTooLong:
            MessageBox::inform(this, QStringLiteral("發票品名最大 34 字元"));
            return;
        case ItemCheck::Unprintable:
            MessageBox::inform(this, UnprintableRefusal(QStringLiteral("品名"), item.name));
            return;
        case ItemCheck::TooLarge:
            MessageBox::inform(this, QStringLiteral("數量或單價太大, 無法處理"));
            return;
        // Nothing is said about an incomplete item; the boxes simply stay as they are.
        case ItemCheck::Incomplete:
            return;
        case ItemCheck::Ok:
            break;
    }
    // The order of these texts is a contract: recalculateTotals reads the amount from column 3,
    // and input() rebuilds each item from columns 0 to 3.
    items_->addRow({item.name, item.quantity, item.price, item.amount});
    recalculateTotals();
    // Clearing the quantity and the price runs updateAmount, which may write an amount again. The
    // amount box comes last so that it ends up empty.
    for (QLineEdit* box : {itemName_, quantity_, price_, amount_}) box->clear();
    itemName_->setFocus();
}

void PurchaseEntryDialog::removeItem() {
    if (items_->rowCount() == 0) return;
    items_->removeSelectedRow();
    recalculateTotals();
}

// Starts afresh from the rows each time instead of adding or subtracting one item, so the totals
// can't drift from the list after additions, removals or a change of tax kind.
bool PurchaseEntryDialog::recalculateTotals() {
    QStringList amounts;
    for (int i = 0; i < items_->rowCount(); ++i) amounts << items_->text(i, 3);
    const PurchaseTotals totals = ComputePurchaseTotals(amounts, taxKind(), rate_->text());
    untaxed_->setText(totals.untaxed);
    tax_->setText(totals.tax);
    total_->setText(totals.total);
    // The boxes are already filled with what ComputePurchaseTotals returned; the false result is
    // what keeps store() from going on.
    if (totals.tooLarge) MessageBox::inform(this, QStringLiteral("無法處理的金額"));
    return !totals.tooLarge;
}

TaxKind PurchaseEntryDialog::taxKind() const {
    // The three buttons share a parent, and Qt keeps such radio buttons exclusive. Taxable is
    // checked at the start, so the last return stands for that button.
    if (zeroRated_->isChecked()) return TaxKind::ZeroRated;
    if (exempt_->isChecked()) return TaxKind::Exempt;
    return TaxKind::Taxable;
}

// Copies the totals from their boxes without computing them, so the caller must have run
// recalculateTotals since the last change of items, kind or rate.
PurchaseInput PurchaseEntryDialog::input() const {
    PurchaseInput input;
    input.supplier = supplier_->text();
    input.supplierNumber = supplierNumber_->text();
    input.date = date_->text();
    input.track = track_->text();
    input.number = number_->text();
    for (int i = 0; i < items_->rowCount(); ++i) {
        const QStringList texts = items_->rowTexts(i);
        input.items << PurchaseItem{texts.at(0), texts.at(1), texts.at(2), texts.at(3)};
    }
    input.kind = taxKind();
    input.voucher = static_cast<VoucherKind>(voucher_->currentData().toInt());
    input.rate = rate_->text();
    input.untaxed = untaxed_->text();
    input.tax = tax_->text();
    input.total = total_->text();
    input.force = force_->isChecked();
    return input;
}

void PurchaseEntryDialog::store() {
    // An invoice without items is not stored, and no message says so.
    if (items_->rowCount() == 0) return;
    // A rate typed after the last item would otherwise be stored beside a tax of the old rate.
    if (!recalculateTotals()) return;
    // Declared outside the block so that the busy cursor is gone before the message box opens.
    StoreResult result;
    {
        BusyCursor busy;
        result = StorePurchase(context_.books(), input());
    }
    MessageBox::inform(this, result.message);
    if (result.outcome == StoreOutcome::Stored) {
        // The force box holds for one invoice only; left checked, it would carry over to the next
        // one unnoticed. Date, rate, tax kind and voucher kind stay for the next invoice.
        force_->setChecked(false);
        for (QLineEdit* box : {supplier_, supplierNumber_, track_, number_}) box->clear();
        items_->clear();
    }
    // A Repeat is logged as well, though the form stays filled, so the operator can tick the force
    // box and store again.
    if (result.outcome == StoreOutcome::Stored || result.outcome == StoreOutcome::Repeat) {
        context_.log().write(QStringLiteral("進項--入庫"));
    }
}

void PurchaseEntryDialog::reject() {
    // Only rows in the list count; text still in the item boxes doesn't raise the question. After
    // a successful store the list is empty and the dialog closes at once.
    if (items_->rowCount() > 0 &&
        !MessageBox::ask(this, QStringLiteral("輸入的品項還沒有入庫, 確定要放棄嗎?"),
                         QStringLiteral("放棄輸入"), true)) {
        return;
    }
    QDialog::reject();
}
