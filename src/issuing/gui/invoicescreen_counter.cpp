// The counter on the invoice screen: products sold by their code, and the payment of a sale.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

#include "common/barcode.h"
#include "common/gui/reportlist.h"
#include "common/numbers.h"
#include "core/activitylog.h"
#include "core/context.h"
#include "core/settings.h"
#include "db/database.h"
#include "devices/devicequeue.h"
#include "devices/ports.h"
#include "issuing/gui/invoicescreen.h"
#include "issuing/gui/paymentdialog.h"
#include "issuing/itementry.h"
#include "issuing/payments.h"
#include "issuing/products.h"

namespace {

// The row of the items list that already holds this line of the product, or -1.
int RowOfSameLine(const ReportList& items, const ProductSale& sale, const QString& netPrice) {
    // Name, stock code and unit price must agree as text, and the first matching row wins. The
    // same product at another price therefore stays a line of its own.
    for (int row = 0; row < items.rowCount(); ++row) {
        if (items.text(row, 0) == sale.name && items.text(row, 5) == sale.stockCode &&
            items.text(row, 2) == netPrice) {
            return row;
        }
    }
    return -1;
}

}  // namespace

// Returns true when the text has been dealt with, even if only by an error in the log. False tells
// searchStock to go on and look the text up as a name.
bool InvoiceScreen::sellByCode(const QString& text) {
    std::optional<Product> product;
    ProductSale sale;
    try {
        Db db(context_.books());
        product = ProductByCode(db, text);
        if (!product) {
            // Without a product list every text is a name to look up in the stock, as always.
            const BarcodeKind kind = ClassifyBarcode(text);
            if (kind == BarcodeKind::ShopCode || !HasProducts(db)) return false;
            log(kind == BarcodeKind::Retail
                    ? UnknownCodeMessage(text)
                    : QStringLiteral("商品--條碼") + text + QStringLiteral("的檢查碼不對"));
            itemName_->clear();
            itemName_->setFocus();
            return true;
        }
        sale = SaleOfProduct(db, *product);
    } catch (const DbError& error) {
        log(QStringLiteral("商品--") + error.message());
        // True here too: after a database error searchStock must not run its name search on the
        // same text.
        return true;
    }
    log(ProductScannedMessage(*product));
    ItemEntry entry{sale.name,
                    QStringLiteral("1"),
                    sale.price,
                    sale.cost,
                    sale.stockCode,
                    sale.priceIncludesTax,
                    forceInteger_->isChecked()};
    // A trial run with quantity 1 gives the unit price in the form the list holds, which may
    // differ from sale.price when that includes tax. RowOfSameLine needs this form, since it
    // compares texts.
    const ItemAddition one = PrepareInvoiceItem(entry);
    const int row = one.row ? RowOfSameLine(*items_, sale, one.row->unitPrice) : -1;
    // AddInvoiceItem takes no arguments, so the boxes have to be filled before it is called. A
    // trial run that gave no row comes this way as well.
    if (row < 0) {
        itemName_->setText(sale.name);
        quantity_->setText(entry.quantity);
        price_->setText(sale.price);
        cost_->setText(sale.cost);
        itemCode_->setText(sale.stockCode);
        priceIncludesTax_->setChecked(sale.priceIncludesTax);
        AddInvoiceItem();
        itemName_->setFocus();
        return true;
    }
    // Another piece of a line already on the invoice: its quantity goes up, as a till counts.
    entry.quantity = GeneralNumber(Val(items_->text(row, 1)) + 1);
    // The whole line is prepared again: a row with quantity 2 is worked out as one of 3, so its
    // subtotal comes from the new quantity.
    const ItemAddition more = PrepareInvoiceItem(entry);
    for (const QString& line : more.logLines) log(line);
    if (more.row) {
        const InvoiceItemRow& r = *more.row;
        // The order has to match the columns of items_ in setUpLists; RowOfSameLine later reads
        // columns 0, 2 and 5 of the same row.
        const QStringList texts{r.name, r.quantity, r.unitPrice, r.unitCost, r.subtotal, r.code};
        for (int column = 0; column < texts.size(); ++column) {
            items_->row(row)->setText(column, texts.at(column));
        }
        RecalculateTotals();
    }
    itemName_->clear();
    itemName_->setFocus();
    return true;
}

void InvoiceScreen::takePayment() {
    const InvoiceKey onScreen{year_->text(), period_->text(), track_->text(), number_->text()};
    std::optional<InvoiceKey> invoice;
    double total = 0;
    try {
        Db db(context_.books());
        // The result may be another invoice than the one on screen, so the dialog gets this key
        // and its total, not onScreen.
        invoice = InvoiceToBePaid(db, onScreen);
        if (invoice) total = InvoiceTotal(db, *invoice);
    } catch (const DbError& error) {
        log(QStringLiteral("收款--") + error.message());
        return;
    }
    if (!invoice) {
        log(QStringLiteral("收款--畫面上這張和前一張都不是已開立的發票, 沒有可以收款的發票"));
        return;
    }
    PaymentDialog dialog(context_, *invoice, total, this);
    // The total is captured by value for the customer display, and the connection has to stand
    // before exec() starts the dialog.
    connect(&dialog, &PaymentDialog::recorded, this,
            [this, total](double change) { showChangeOnDisplay(change, total); });
    dialog.exec();
    showPayment();
}

// The text starts empty, so an invoice that is not issued or has no payment clears the line left
// by the one before. A database error appears in the line itself.
void InvoiceScreen::showPayment() {
    QString text;
    if (IsIssuedStatus(status_->text())) {
        try {
            Db db(context_.books());
            const std::optional<SalePayment> payment = PaymentOfSale(
                db, {year_->text(), period_->text(), track_->text(), number_->text()});
            if (payment) text = QStringLiteral("付款: ") + PaymentSummary(*payment);
        } catch (const DbError& error) {
            text = QStringLiteral("付款: ") + error.message();
        }
    }
    paymentLine_->setText(text);
}

void InvoiceScreen::showChangeOnDisplay(double change, double total) {
    const QString& display = context_.settings().CustomerDisplayPort;
    // A setting that does not begin with "COM" means nothing is sent to a display.
    if (!display.startsWith(QStringLiteral("COM"))) return;
    devices_->showOnCustomerDisplay(PortNumberOf(display), ChangeDisplayText(change),
                                    WholeText(total));
}
