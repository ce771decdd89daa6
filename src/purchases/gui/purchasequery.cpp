/*
 * Searches the stored purchases by patterns and shows the details of the list's current entry
 * below the list. runQuery fills the list with its signals blocked and then calls
 * ShowPurchaseDetails itself; later the list's currentItemChanged signal does so.
 * ShowPurchaseDetails puts the serial number of the loaded purchase in the hidden serial_ box, and
 * deleting and opening allowances act on that number rather than on the list's selection. An empty
 * serial_ means that no purchase is shown, and both actions then do nothing.
 */
#include "purchases/gui/purchasequery.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <algorithm>

#include "common/gui/messagebox.h"
#include "common/gui/reportlist.h"
#include "common/gui/twips.h"
#include "common/wait.h"
#include "core/context.h"
#include "db/database.h"
#include "purchases/gui/formparts.h"
#include "purchases/gui/purchaseallowancedialog.h"
#include "purchases/purchasestore.h"

using namespace FormParts;

namespace {

constexpr int kLeft = 180;
constexpr int kListWidth = 8760;
constexpr int kDetailsTop = 4680;

// The purchase list's hidden column with the serial number.
constexpr int kSerial = 7;

}  // namespace

PurchaseQueryDialog::PurchaseQueryDialog(Context& context, QWidget* parent)
    : QDialog(parent), context_(context) {
    setObjectName(QStringLiteral("Form12"));
    setWindowTitle(QStringLiteral("進項查詢"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    buildQuery();
    buildDetails();
    // 180 + 8760 + 180 = 9120 twips wide and 4680 + 2280 + 180 = 7140 high, where 2280 is the
    // height of the item list in buildDetails.
    setFixedSize(Twips(kLeft + kListWidth + kLeft), Twips(kDetailsTop + 2280 + kLeft));
}

void PurchaseQueryDialog::buildQuery() {
    constexpr int kTitleTop = 120;
    constexpr int kBoxTop = 420;
    Label(this, QStringLiteral("指定廠商"), kLeft, kTitleTop, 2400);
    supplier_ = TextBox(this, QStringLiteral("Text12"), kLeft, kBoxTop, 2400);
    Label(this, QStringLiteral("指定日期"), 2700, kTitleTop, 1320);
    date_ = TextBox(this, QStringLiteral("Text7"), 2700, kBoxTop, 1320);
    Label(this, QStringLiteral("指定字軌"), 4140, kTitleTop, 900);
    track_ = TextBox(this, QStringLiteral("Text8"), 4140, kBoxTop, 900);
    Label(this, QStringLiteral("指定號碼"), 5160, kTitleTop, 1320);
    number_ = TextBox(this, QStringLiteral("Text9"), 5160, kBoxTop, 1320);
    QPushButton* query = Button(this, QStringLiteral("Command3"), QStringLiteral("查詢"), 6720,
                                kBoxTop - 60, 1200, 450);

    purchases_ = new ReportList(this);
    purchases_->setObjectName(QStringLiteral("ListView1"));
    // The serial number must stay at index 7, counted from 0, to match kSerial. Its width of 0
    // hides it from the operator while the code can still read it.
    purchases_->setColumns({{QStringLiteral("發票日期"), 1200},
                            {QStringLiteral("廠商"), 1400},
                            {QStringLiteral("字軌"), 600},
                            {QStringLiteral("發票八碼"), 1200},
                            {QStringLiteral("未稅"), 1200, true},
                            {QStringLiteral("稅金"), 900, true},
                            {QStringLiteral("含稅"), 1200, true},
                            {QStringLiteral("流水號"), 0},
                            {QStringLiteral("廠商統編"), 1000},
                            {QStringLiteral("憑證種類"), 1200}});
    // The height 4680 - 960 - 120 = 3600 ends the list 120 twips above the details.
    PlaceTwips(purchases_, kLeft, 960, kListWidth, kDetailsTop - 960 - 120);

    // Enter in a query box runs the query.
    query->setDefault(true);
    connect(query, &QPushButton::clicked, this, &PurchaseQueryDialog::runQuery);
    // The signal comes before the selection follows the click: the entry it names is the one.
    connect(purchases_, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current) { ShowPurchaseDetails(current); });
}

void PurchaseQueryDialog::buildDetails() {
    items_ = new ReportList(this);
    items_->setObjectName(QStringLiteral("ListView2"));
    items_->setColumns({{QStringLiteral("品名"), 3300},
                        {QStringLiteral("數量"), 900, true},
                        {QStringLiteral("單價"), 900, true},
                        {QStringLiteral("金額"), 1500, true}});
    constexpr int kItemsWidth = 6960;
    PlaceTwips(items_, kLeft, kDetailsTop, kItemsWidth, 2280);

    constexpr int kLabelLeft = kLeft + kItemsWidth + 120;
    constexpr int kBoxLeft = kLabelLeft + 540;
    // With kLabelLeft at 180 + 6960 + 120 = 7260 and kBoxLeft at 7800, the width is 180 + 8760 -
    // 7800 = 1140, which lines the boxes up with the right edge of the purchase list.
    constexpr int kBoxWidth = kLeft + kListWidth - kBoxLeft;
    const QStringList titles{QStringLiteral("未稅"), QStringLiteral("稅金"),
                             QStringLiteral("含稅")};
    QList<QLineEdit*> boxes;
    for (int i = 0; i < titles.size(); ++i) {
        const int top = kDetailsTop + i * 390;
        Label(this, titles.at(i), kLabelLeft, top, 480);
        boxes << TextBox(this, QStringLiteral("Text%1").arg(3 + i), kBoxLeft, top, kBoxWidth,
                         Box::ReadOnly, Qt::AlignRight);
    }
    untaxed_ = boxes.at(0);
    tax_ = boxes.at(1);
    total_ = boxes.at(2);
    serial_ =
        TextBox(this, QStringLiteral("Text6"), kBoxLeft, kDetailsTop, kBoxWidth, Box::ReadOnly);
    // This box has the same place as the first total box and would cover it if shown; it only
    // holds the number of the purchase on display.
    serial_->hide();
    // The two buttons are placed from the bottom of the item list: this one at 4680 + 2280 - 450 =
    // 6510, the allowance button at 6000, with 60 twips between them.
    QPushButton* remove = Button(this, QStringLiteral("Command4"), QStringLiteral("刪除"), kBoxLeft,
                                 kDetailsTop + 2280 - 450, kBoxWidth, 450);
    connect(remove, &QPushButton::clicked, this, &PurchaseQueryDialog::deletePurchase);
    QPushButton* allowances =
        Button(this, QStringLiteral("PurchaseAllowanceButton"), QStringLiteral("折讓..."), kBoxLeft,
               kDetailsTop + 2280 - 960, kBoxWidth, 450);
    allowances->setToolTip(QStringLiteral("畫面上這張進貨發票的進貨退出或折讓"));
    connect(allowances, &QPushButton::clicked, this, &PurchaseQueryDialog::openAllowances);
}

void PurchaseQueryDialog::openAllowances() {
    if (serial_->text().isEmpty()) return;
    PurchaseAllowanceDialog dialog(context_, serial_->text(), this);
    // exec() returns when the dialog is closed, so the local object lives long enough; the details
    // shown here are not loaded again afterwards.
    dialog.exec();
}

void PurchaseQueryDialog::runQuery() {
    const PurchasePatterns patterns{supplier_->text(), date_->text(), track_->text(),
                                    number_->text()};
    // Without a pattern no query runs, and the earlier list and details stay.
    if (patterns.isEmpty()) return;
    {
        // Filling the list can change its current item, and each such signal would load details
        // from the database. The block ends with this scope, before the details are loaded once
        // below.
        const QSignalBlocker quiet(purchases_);
        purchases_->beginRefill();
        // Hidden so that the list isn't repainted as rows arrive. Both ways out, success and
        // DbError, have to show it again.
        purchases_->hide();
        BusyCursor busy;
        try {
            for (const QStringList& row : QueryPurchases(context_.books(), patterns))
                purchases_->addRow(row);
        } catch (const DbError& error) {
            purchases_->show();
            MessageBox::inform(this, error.message());
            // The signals were blocked, so the details must be brought in line with the list here
            // too; without a current entry they are cleared.
            ShowPurchaseDetails(purchases_->currentItem());
            return;
        }
        purchases_->show();
    }
    context_.log().write(QStringLiteral("進項--查詢"));
    ShowPurchaseDetails(purchases_->currentItem());
}

void PurchaseQueryDialog::clearDetails() {
    for (QLineEdit* box : {untaxed_, tax_, total_, serial_}) box->clear();
    items_->clear();
}

void PurchaseQueryDialog::ShowPurchaseDetails(QTreeWidgetItem* entry) {
    // Clearing comes first, so after a failed load or for a purchase no longer found the panel is
    // empty and serial_ names nothing. Otherwise deletePurchase could act on the purchase shown
    // before.
    clearDetails();
    if (entry == nullptr) return;
    std::optional<PurchaseDetails> details;
    try {
        BusyCursor busy;
        details = LoadPurchaseDetails(context_.books(), entry->text(kSerial));
    } catch (const DbError& error) {
        MessageBox::inform(this, error.message());
        return;
    }
    if (!details) return;
    for (const QStringList& item : details->items) items_->addRow(item);
    // The items are only shown; no item stands selected.
    items_->setCurrentItem(nullptr);
    items_->clearSelection();
    untaxed_->setText(details->untaxed);
    tax_->setText(details->tax);
    total_->setText(details->total);
    // Set only after a successful load, which is what enables deleting and allowances for this
    // purchase.
    serial_->setText(details->serial);
}

void PurchaseQueryDialog::deletePurchase() {
    // Exactly the purchase whose details are shown goes, with the stock rows it brought in.
    const QString serial = serial_->text();
    if (serial.isEmpty()) return;
    if (!MessageBox::ask(this, QStringLiteral("確定要刪除畫面上這張進貨發票？"),
                         QStringLiteral("刪除警告"))) {
        return;
    }
    QString refusal;
    try {
        BusyCursor busy;
        // An empty text means the purchase was deleted; otherwise the text is the reason, and list
        // and details stay as they are.
        refusal = DeletePurchase(context_.books(), serial);
    } catch (const DbError& error) {
        MessageBox::inform(this, error.message());
        return;
    }
    if (!refusal.isEmpty()) {
        MessageBox::inform(this, refusal);
        return;
    }
    clearDetails();
    // The row is found by its serial number, not by the selection, so the one removed is the one
    // deleted from the books.
    for (int i = 0; i < purchases_->rowCount(); ++i) {
        if (purchases_->text(i, kSerial) != serial) continue;
        // Taking the row out and selecting another would each load details through the signal; one
        // call after the loop does it instead.
        const QSignalBlocker quiet(purchases_);
        // takeTopLevelItem hands the item over to the caller, who must delete it.
        delete purchases_->takeTopLevelItem(i);
        // The row that moves up takes the place: deleting row 0 of 3 selects row 0 again, deleting
        // row 2 of 3 gives min(2, 1) = 1, and deleting the only row gives -1.
        purchases_->selectRow(std::min(i, purchases_->rowCount() - 1));
        break;
    }
    context_.log().write(QStringLiteral("進項--刪除"));
    ShowPurchaseDetails(purchases_->currentItem());
}
