// The invoice screen's wiring of the customer and stock lookups, voiding and the pending-print
// queue; the work itself is in their own operations.
#include <QAbstractButton>
#include <QCheckBox>
#include <QLineEdit>
#include <QToolButton>

#include "common/consumer.h"
#include "common/gui/messagebox.h"
#include "common/gui/reportlist.h"
#include "common/roc.h"
#include "common/wait.h"
#include "core/activitylog.h"
#include "core/context.h"
#include "core/program.h"
#include "db/database.h"
#include "issuing/allowance.h"
#include "issuing/customerlookup.h"
#include "issuing/einvoiceprint.h"
#include "issuing/gui/invoicescreen.h"
#include "issuing/gui/printasking.h"
#include "issuing/pendingqueue.h"
#include "issuing/stocklookup.h"
#include "issuing/voiding.h"

namespace {

// Carries data between the screen's boxes and lists and the operations on the books. A handler
// typically reads a box or the selected row, opens the database inside a try block, and on an
// error logs it and returns before the screen is touched; the lists and the log follow after
// success. The lists themselves are the store for later picks: a chosen customer or stock row is
// rebuilt from the texts of its columns, so column order ties these methods to setUpLists. Voiding
// and storing end by loading the current invoice again, while fetching fills the screen and
// recalculates.
constexpr int kPendingSerialColumn = 33;
const QString kWarning = QStringLiteral("警告");

// QList::value gives an empty text for a column that is not there, so a short row leads to empty
// fields, not to an access beyond the end.
CustomerRow CustomerRowAt(const ReportList& list, int index) {
    const QStringList t = list.rowTexts(index);
    return {t.value(0), t.value(1), t.value(2), t.value(3), t.value(4)};
}

// The fields are filled by position, in the column order setUpLists gives the stock list.
StockRow StockRowAt(const ReportList& list, int index) {
    const QStringList t = list.rowTexts(index);
    return {t.value(0), t.value(1), t.value(2), t.value(3), t.value(4),
            t.value(5), t.value(6), t.value(7), t.value(8)};
}

// The way opposite to the two functions above: texts() has to give the fields in column order, or
// rows read back from a list would come out mixed up.
template <typename Row>
QList<QStringList> TextsOf(const QList<Row>& rows) {
    QList<QStringList> texts;
    texts.reserve(rows.size());
    for (const Row& row : rows) texts << row.texts();
    return texts;
}

}  // namespace

// Needs the controls of all build methods, since connect is given the widgets themselves.
void InvoiceScreen::connectLookupsAndQueue() {
    connect(customerName_, &QLineEdit::returnPressed, this, [this] { searchCustomers(true); });
    connect(businessNumber_, &QLineEdit::returnPressed, this, [this] { searchCustomers(false); });
    // textEdited comes only from the operator's typing, not from setText. With textChanged,
    // customerEdited would also run while takeOverCustomer or fetchPending is still filling the
    // boxes.
    connect(customerName_, &QLineEdit::textEdited, this, &InvoiceScreen::customerEdited);
    connect(businessNumber_, &QLineEdit::textEdited, this, &InvoiceScreen::customerEdited);
    connect(customers_, &ReportList::rowDoubleClicked, this, &InvoiceScreen::pickCustomer);
    connect(resetCustomers_, &QAbstractButton::clicked, this, &InvoiceScreen::resetCustomerTotals);
    connect(itemName_, &QLineEdit::returnPressed, this, &InvoiceScreen::searchStock);
    connect(stock_, &ReportList::rowDoubleClicked, this, &InvoiceScreen::pickStock);
    connect(purgeStock_, &QAbstractButton::clicked, this, &InvoiceScreen::deleteExhaustedStock);
    connect(void_, &QAbstractButton::clicked, this, &InvoiceScreen::voidInvoice);
    connect(storePending_, &QAbstractButton::clicked, this, &InvoiceScreen::storePending);
    connect(fetchPending_, &QAbstractButton::clicked, this, &InvoiceScreen::fetchPending);
    connect(listPending_, &QAbstractButton::clicked, this, &InvoiceScreen::listPending);
    connect(deletePending_, &QAbstractButton::clicked, this, &InvoiceScreen::deletePending);
    // The import window belongs to another subsystem; the shell enables the button with it.
    importPending_->setEnabled(false);
}

// ---- Customers

void InvoiceScreen::searchCustomers(bool byName) {
    const QString text = (byName ? customerName_ : businessNumber_)->text();
    if (text.isEmpty()) return;
    const CustomerField field = byName ? CustomerField::Name : CustomerField::BusinessNumber;
    QList<CustomerRow> rows;
    try {
        BusyCursor busy;
        Db db(context_.books());
        rows = SearchCustomers(db, field, text);
    } catch (const DbError& error) {
        log(QStringLiteral("客戶--") + error.message());
        return;
    }
    // The list has to be filled first, because takeOverCustomer(0) reads the customer back from
    // its first row.
    customers_->refill(TextsOf(rows));
    log(CustomerSearchMessage(field, text, rows.size()));
    // A single hit is taken over at once. With none or several, quick entry moves on: after a name
    // to the business number, after a number to the item name.
    if (rows.size() == 1) {
        takeOverCustomer(0);
    } else if (quickEntry_->isChecked()) {
        (byName ? businessNumber_ : itemName_)->setFocus();
    }
}

void InvoiceScreen::takeOverCustomer(int row) {
    const CustomerRow customer = CustomerRowAt(*customers_, row);
    customerName_->setText(customer.name);
    businessNumber_->setText(customer.businessNumber);
    // The code goes with name and number; without it the sale would still carry the code of the
    // customer chosen before.
    customerCode_->setText(customer.code);
    itemName_->setFocus();
}

void InvoiceScreen::customerEdited() {
    // Name and number cleared for a consumer: the sale is no longer the looked-up customer's.
    if (NamesNoCustomer(customerName_->text(), businessNumber_->text())) {
        customerCode_->setText(QStringLiteral("0"));
    }
}

void InvoiceScreen::pickCustomer() {
    const int row = customers_->selectedRow();
    if (row < 0) return;
    log(CustomerPickedMessage(CustomerRowAt(*customers_, row)));
    takeOverCustomer(row);
}

void InvoiceScreen::resetCustomerTotals() {
    // The question comes before the books are opened, so a refusal changes nothing.
    if (!MessageBox::ask(this, QStringLiteral("這樣會將所有客戶的交易金額歸零, 確定要這樣做?"),
                         kWarning)) {
        return;
    }
    try {
        BusyCursor busy;
        Db db(context_.books());
        ResetCustomerTotals(db);
    } catch (const DbError& error) {
        log(QStringLiteral("客戶--") + error.message());
        return;
    }
    log(QStringLiteral("客戶--歷史交易金額歸零"));
}

// ---- Stock

void InvoiceScreen::searchStock() {
    const QString text = itemName_->text();
    // An empty text must not reach sellByCode, so it is tested first. When sellByCode returns
    // true, the scan has been sold or reported and no name search follows.
    if (text.isEmpty() || sellByCode(text)) return;
    QList<StockRow> rows;
    try {
        BusyCursor busy;
        Db db(context_.books());
        rows = SearchStockByName(db, text, hideNonPositiveStock_->isChecked());
    } catch (const DbError& error) {
        log(QStringLiteral("商品--") + error.message());
        return;
    }
    stock_->refill(TextsOf(rows));
    log(StockSearchMessage(text, rows.size()));
    if (rows.size() == 1) {
        // Exhausted stock is only reported in the log; the row is taken over all the same.
        if (rows.first().exhausted()) log(StockExhaustedMessage(rows.first()));
        takeOverStock(0);
    } else if (quickEntry_->isChecked()) {
        // The typed name stays in its box, so an item that is not in the stock can be entered with
        // its own name.
        quantity_->clear();
        quantity_->setFocus();
    }
}

void InvoiceScreen::takeOverStock(int row) {
    const StockRow stock = StockRowAt(*stock_, row);
    itemName_->setText(stock.name);
    // The row's price is what was paid for the goods, so it becomes the cost; the selling price is
    // left to the operator.
    cost_->setText(stock.price);
    itemCode_->setText(stock.code);
    quantity_->clear();
    quantity_->setFocus();
}

void InvoiceScreen::pickStock() {
    const int row = stock_->selectedRow();
    if (row < 0) return;
    const StockRow stock = StockRowAt(*stock_, row);
    log(StockPickedMessage(stock));
    if (stock.exhausted()) log(StockExhaustedMessage(stock));
    takeOverStock(row);
}

void InvoiceScreen::deleteExhaustedStock() {
    // As with the customers' totals, nothing is touched until the operator agrees.
    if (!MessageBox::ask(this,
                         QStringLiteral("這樣會將所有留抵數量低於零的商品刪除, 確定要這樣做?"),
                         kWarning)) {
        return;
    }
    try {
        BusyCursor busy;
        Db db(context_.books());
        DeleteExhaustedStock(db);
    } catch (const DbError& error) {
        log(QStringLiteral("商品--") + error.message());
        return;
    }
    log(QStringLiteral("商品--留抵數量低於零刪除"));
}

// ---- Voiding

void InvoiceScreen::voidInvoice() {
    const InvoiceKey key{year_->text(), period_->text(), track_->text(), number_->text()};
    try {
        // An issued e-invoice is voided with a void message, which states a reason; after its
        // period is filed, or while it has allowances, it cannot be voided at all.
        Db db(context_.books());
        // The row can be missing, so the test below looks at it before its fields. When eInvoice
        // is true the row is there, which the use of *row further down relies on.
        const std::optional<StoredInvoice> row = ReadInvoiceRow(db, key);
        const bool eInvoice =
            row && row->eInvoice && !row->randomCode.isEmpty() && row->status != u"作廢";
        if (eInvoice) {
            // The refusal is checked before any question, so that nobody confirms and gives a
            // reason for an invoice that cannot be voided. If today's date cannot be converted, a
            // null date is passed.
            const QString refusal =
                EInvoiceVoidRefusal(db, key, RealRocDate(TodayRoc()).value_or(QDate()));
            if (!refusal.isEmpty()) {
                log(QStringLiteral("作廢--") + refusal);
                MessageBox::inform(this, refusal);
                return;
            }
        }
        if (!MessageBox::ask(this, QStringLiteral("確定要作廢畫面上的發票？而且無法復原"),
                             kWarning)) {
            return;
        }
        // Filled only for an e-invoice, and so it also decides below which way of voiding is
        // taken.
        std::optional<QString> reason;
        EInvoiceSettingsRecord eSettings;
        if (eInvoice) {
            reason = AskVoidReason(this);
            // Leaving the reason out ends the voiding with the invoice unchanged.
            if (!reason) return;
            // The settings are taken only when they have no problem; the check stands before
            // anything is voided.
            if (!context_.eInvoiceProblem().isEmpty()) {
                log(QStringLiteral("作廢--") + context_.eInvoiceProblem());
                return;
            }
            eSettings = context_.eInvoice();
        }
        // Starts after the last dialog, so the busy cursor does not show while the operator is
        // being asked.
        BusyCursor busy;
        if (reason) {
            log(VoidMessage(VoidEInvoice(db, context_, key, *row, *reason, eSettings,
                                         QDateTime::currentDateTime())));
        } else {
            log(VoidMessage(VoidInvoice(db, key)));
        }
    } catch (const DbError& error) {
        log(QStringLiteral("作廢--") + error.message());
    }
    // Reached after a database error too, so that the screen shows what the books hold. The
    // returns above skip it because nothing was changed by then.
    LoadCurrentInvoice();
}

// ---- The pending-print queue

void InvoiceScreen::refillPendingList() {
    QList<QStringList> rows;
    try {
        BusyCursor busy;
        rows = ListPending(context_.books());
    } catch (const DbError& error) {
        log(QStringLiteral("待印--") + error.message());
        // After an error the list keeps its old rows.
        return;
    }
    pending_->refill(rows);
}

void InvoiceScreen::storePending() {
    const InvoiceSnapshot screen = snapshot();
    // A parked consumer sale keeps its carrier or donation; its buyer stands as eight zeros.
    const PendingInvoice invoice{
        screen.customerName, consumerSale() ? QStringLiteral("00000000") : screen.businessNumber,
        screen.customerCode, screen.items, screen.keeping};
    // A refused invoice is logged and shown to the operator, and nothing has been stored by then.
    const ScreenRefusal refusal = PendingStoreRefusal(invoice);
    if (!refusal.isEmpty()) {
        log(refusal.message);
        showRefusal(refusal);
        return;
    }
    try {
        BusyCursor busy;
        Db db(context_.books());
        StorePending(db, invoice);
    } catch (const DbError& error) {
        log(QStringLiteral("待印--") + error.message());
        // Returning before LoadCurrentInvoice keeps the entered sale on screen, so it is not lost
        // when storing fails.
        return;
    }
    refillPendingList();
    log(QStringLiteral("待印--存入一筆"));
    LoadCurrentInvoice();
}

void InvoiceScreen::fetchPending() {
    const int row = pending_->selectedRow();
    if (row < 0) return;
    // The question is asked only when there are items to lose.
    if (items_->rowCount() > 0 &&
        !MessageBox::ask(this, QStringLiteral("這樣會失去畫面上原有的發票資料, 確定嗎?"),
                         kWarning)) {
        return;
    }
    std::optional<PendingInvoice> fetched;
    try {
        BusyCursor busy;
        Db db(context_.books());
        // The entry is found by its serial number, held in column 33 counted from 0, and not by
        // its place in the list. The two check boxes go along because the items are worked out by
        // them.
        fetched = FetchPending(db, pending_->text(row, kPendingSerialColumn),
                               priceIncludesTax_->isChecked(), forceInteger_->isChecked());
    } catch (const DbError& error) {
        log(QStringLiteral("待印--") + error.message());
        return;
    }
    // Cleared only after the fetch came through without an error, so a failure leaves the old
    // items in place.
    items_->clear();
    if (fetched) {
        customerName_->setText(fetched->customerName);
        businessNumber_->setText(fetched->businessNumber);
        customerCode_->setText(fetched->customerCode);
        // An issued invoice goes on showing its stored values. The business number is set before
        // this, because showKeeping applies the rules that depend on whether the buyer is a
        // consumer.
        if (eInvoiceBox_ && status_->text() == QStringLiteral("空白")) {
            showKeeping(fetched->keeping, true, true);
        }
        for (const InvoiceItemRow& item : std::as_const(fetched->items)) {
            items_->addRow({item.name, item.quantity, item.unitPrice, item.unitCost, item.subtotal,
                            item.code});
        }
    }
    pending_->removeSelectedRow();
    log(QStringLiteral("待印--取回一筆"));
    // Count and totals come last, when the fetched rows are in the list.
    showItemCount();
    RecalculateTotals();
}

void InvoiceScreen::listPending() {
    refillPendingList();
    log(QStringLiteral("待印--列出") + QString::number(pending_->rowCount()) +
        QStringLiteral("筆"));
}

void InvoiceScreen::deletePending() {
    const int row = pending_->selectedRow();
    if (row < 0) return;
    const QString question = QStringLiteral("確定要刪除 [") + pending_->text(row, 0) +
                             QStringLiteral("] [") + pending_->text(row, 1) +
                             QStringLiteral("] 這筆待印發票嗎?");
    if (!MessageBox::ask(this, question, kWarning)) return;
    log(QStringLiteral("待印--刪除一筆"));
    try {
        BusyCursor busy;
        // The row index taken before the question gives the serial number, so the list must not be
        // refilled in between.
        DeletePending(context_.books(), pending_->text(row, kPendingSerialColumn));
    } catch (const DbError& error) {
        log(QStringLiteral("待印--") + error.message());
        return;
    }
    // The row leaves the list only after the books have let it go; after an error it stays and can
    // be tried again.
    pending_->removeSelectedRow();
}
