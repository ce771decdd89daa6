/*
 * Shows one purchase invoice with its allowances and lets the operator add or void one. The
 * constructor builds the controls and ends in refresh(), which reads the purchase and its rows
 * from the books; a stored or voided allowance goes through refresh() again, so the list and the
 * totals follow the books and not the typed texts. The purchase kept by the last successful load
 * feeds the suggested tax and the log lines.
 */
#include "purchases/gui/purchaseallowancedialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "common/gui/messagebox.h"
#include "common/gui/reportlist.h"
#include "common/gui/twips.h"
#include "common/numbers.h"
#include "common/wait.h"
#include "core/context.h"
#include "core/program.h"
#include "db/database.h"
#include "purchases/gui/formparts.h"

using namespace FormParts;

namespace {

// Positions and sizes are in twips. kLeft serves as the margin on the right and at the bottom too.
constexpr int kLeft = 180;
constexpr int kWidth = 6600;
constexpr int kListTop = 1500;
constexpr int kListHeight = 2400;
// The list's hidden column with the allowance's serial number.
constexpr int kSerial = 4;

}  // namespace

PurchaseAllowanceDialog::PurchaseAllowanceDialog(Context& context, const QString& purchaseSerial,
                                                 QWidget* parent)
    : QDialog(parent), context_(context), serial_(purchaseSerial) {
    setObjectName(QStringLiteral("PurchaseAllowanceDialog"));
    setWindowTitle(QStringLiteral("進貨退出或折讓"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    summary_ = Label(this, QString(), kLeft, 120, kWidth);
    summary_->setObjectName(QStringLiteral("PurchaseAllowanceSummary"));
    // Label gives the height of a single row; the summary has two lines, so it is placed again
    // with 600.
    PlaceTwips(summary_, kLeft, 120, kWidth, 600);
    summary_->setWordWrap(true);

    constexpr int kTitleTop = 780;
    constexpr int kBoxTop = 1080;
    Label(this, QStringLiteral("折讓日期"), kLeft, kTitleTop, 1260);
    date_ = TextBox(this, QStringLiteral("PurchaseAllowanceDate"), kLeft, kBoxTop, 1260);
    date_->setText(TodayRoc());
    Label(this, QStringLiteral("未稅金額"), 1560, kTitleTop, 1500, Qt::AlignRight);
    untaxed_ = TextBox(this, QStringLiteral("PurchaseAllowanceAmount"), 1560, kBoxTop, 1500,
                       Box::Editable, Qt::AlignRight);
    Label(this, QStringLiteral("稅額"), 3180, kTitleTop, 1200, Qt::AlignRight);
    tax_ = TextBox(this, QStringLiteral("PurchaseAllowanceTax"), 3180, kBoxTop, 1200, Box::Editable,
                   Qt::AlignRight);
    QPushButton* add = Button(this, QStringLiteral("PurchaseAllowanceAdd"),
                              QStringLiteral("加入折讓(&A)"), 4620, kBoxTop - 60, 2160, 450);

    list_ = new ReportList(this);
    list_->setObjectName(QStringLiteral("PurchaseAllowanceList"));
    // The order here is the order of the texts refresh() adds, and the serial's place must equal
    // kSerial. Its width of 0 hides it from the operator while voidSelected() can still read it.
    list_->setColumns({{QStringLiteral("折讓日期"), 1500},
                       {QStringLiteral("未稅"), 1500, true},
                       {QStringLiteral("稅金"), 1200, true},
                       {QStringLiteral("狀態"), 1200},
                       {QStringLiteral("流水號"), 0}});
    PlaceTwips(list_, kLeft, kListTop, kWidth, kListHeight);
    QPushButton* voidButton =
        Button(this, QStringLiteral("PurchaseAllowanceVoid"), QStringLiteral("作廢折讓(&V)"),
               kLeft + kWidth - 2160, kListTop + kListHeight + 120, 2160, 450);
    // Width 180 + 6600 + 180 = 6960, height 1500 + 2400 + 120 + 450 + 180 = 4650: a control added
    // below the list needs its height counted in here.
    setFixedSize(Twips(kLeft + kWidth + kLeft), Twips(kListTop + kListHeight + 120 + 450 + kLeft));

    // textEdited comes only from the operator's typing, so clearing the box in add() suggests
    // nothing. Each keystroke replaces the tax, so a tax corrected by hand must be typed after the
    // amount. purchase_ is read at that moment and thus holds the latest load.
    connect(untaxed_, &QLineEdit::textEdited, this,
            [this](const QString& text) { tax_->setText(SuggestedAllowanceTax(purchase_, text)); });
    connect(add, &QPushButton::clicked, this, &PurchaseAllowanceDialog::add);
    connect(voidButton, &QPushButton::clicked, this, &PurchaseAllowanceDialog::voidSelected);
    refresh();
}

// False when the books cannot be read or the purchase is gone. After a fault the old list and
// summary stay on screen; for a missing purchase the list is emptied, but purchase_ keeps its last
// figures.
bool PurchaseAllowanceDialog::refresh() {
    std::optional<AllowedPurchase> purchase;
    QList<PurchaseAllowanceRow> rows;
    try {
        // Lives only inside the try block, so the normal cursor is back before the message box
        // opens.
        BusyCursor busy;
        purchase = LoadAllowedPurchase(context_.books(), serial_);
        if (purchase) rows = PurchaseAllowances(context_.books(), serial_);
    } catch (const DbError& error) {
        MessageBox::inform(this, error.message());
        return false;
    }
    list_->clear();
    if (!purchase) {
        summary_->setText(QStringLiteral("這張進貨發票已經不存在"));
        return false;
    }
    purchase_ = *purchase;
    // All eight texts go in by one arg call: chained calls would also replace a "%1" that happens
    // to stand in the supplier's name.
    summary_->setText(QStringLiteral("發票 %1%2 (%3) %4  未稅 %5 稅金 %6\n已折讓: 未稅 %7 稅金 %8")
                          .arg(purchase_.track, purchase_.number, purchase_.date,
                               purchase_.supplier, WholeText(purchase_.untaxed),
                               WholeText(purchase_.tax), WholeText(purchase_.allowedUntaxed),
                               WholeText(purchase_.allowedTax)));
    for (const PurchaseAllowanceRow& r : rows) {
        list_->addRow({r.date, r.untaxed, r.tax, r.status, r.serial});
    }
    return true;
}

void PurchaseAllowanceDialog::add() {
    AllowanceStoreResult result;
    {
        // The inner block ends the busy cursor before the result is shown and waits for the
        // operator.
        BusyCursor busy;
        result = StorePurchaseAllowance(
            context_.books(), serial_,
            {date_->text().trimmed(), untaxed_->text().trimmed(), tax_->text().trimmed()});
    }
    MessageBox::inform(this, result.message);
    // When nothing was stored, the typed texts stay in their boxes to be corrected, and neither
    // the log nor the list changes.
    if (result.outcome != AllowanceStoreOutcome::Stored) return;
    untaxed_->clear();
    tax_->clear();
    context_.log().write(QStringLiteral("進項--折讓(") + purchase_.track + purchase_.number + u')');
    refresh();
}

void PurchaseAllowanceDialog::voidSelected() {
    const int row = list_->selectedRow();
    // No row is selected, so there is nothing to ask about.
    if (row < 0) return;
    if (!MessageBox::ask(this,
                         QStringLiteral("確定要作廢 %1 的這筆折讓 (未稅 %2, 稅金 %3)？")
                             .arg(list_->text(row, 0), list_->text(row, 1), list_->text(row, 2)),
                         QStringLiteral("警告"))) {
        return;
    }
    bool voided = false;
    try {
        BusyCursor busy;
        // The hidden serial names the allowance, as two rows may share date and amounts. False
        // means it was void already, which is told to the operator and not logged.
        voided = VoidPurchaseAllowance(context_.books(), list_->text(row, kSerial), TodayRoc());
    } catch (const DbError& error) {
        MessageBox::inform(this, error.message());
        return;
    }
    if (!voided) {
        MessageBox::inform(this, QStringLiteral("這筆折讓已經作廢了"));
    } else {
        context_.log().write(QStringLiteral("進項--作廢折讓(") + purchase_.track +
                             purchase_.number + u')');
    }
    // Also after a void that changed nothing: the row on screen was out of date then and now gets
    // its status from the books.
    refresh();
}
