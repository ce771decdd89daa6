/*
 * Parks an invoice as one row of the queue table 待印 and later takes it back as list rows.
 * StorePending binds the buyer, six fixed item slots, the net-price mark and the keeping values in
 * one column order, and FetchPending reads them back by position in that same order, so the two
 * must change together. PendingStoreRefusal is to be asked before a store, since StorePending
 * writes no more than six items and does not check the count itself. A fetch reads and deletes
 * within one transaction, and hands over the invoice only when its own delete removed the row.
 */
#include "issuing/pendingqueue.h"

#include "common/cp950.h"
#include "common/numbers.h"
#include "common/roc.h"
#include "db/database.h"
#include "db/dialect.h"
#include "db/schema.h"
#include "issuing/consumersale.h"
#include "issuing/itementry.h"

namespace {

constexpr int kSlots = 6;
// Per slot: 品名, 數量, 單價, 成本, 編號.
constexpr int kSlotColumns = 5;
// Columns 0 to 2 hold the buyer. Slot k starts at 3 + 5k, so the last slot starts at 28, the price
// source is column 3 + 6 * 5 = 33, and the keeping columns follow from 34.
constexpr int kFirstSlotColumn = 3;
constexpr int kPriceSourceColumn = kFirstSlotColumn + kSlots * kSlotColumns;

// Text that is not a whole number becomes 0, as toLongLong reports failure, so the queries then
// look for serial number 0.
qlonglong Serial(const QString& text) {
    return text.trimmed().toLongLong();
}

// The order of the steps matters: the tax comes out first, then the price is made whole, and the
// amount is worked out last, from the price the list will show. A stored price of 105 with tax and
// a quantity of 2 gives 100 and an amount of 200.
InvoiceItemRow FetchedItem(const RowReader& row, int slot, bool priceIncludesTax,
                           bool forceInteger) {
    const int first = kFirstSlotColumn + slot * kSlotColumns;
    const auto quantity = static_cast<float>(row.number(first + 1));
    auto price = static_cast<float>(row.number(first + 2));
    const auto cost = static_cast<float>(row.number(first + 3));
    const auto code = static_cast<qlonglong>(row.number(first + 4));
    price = NetUnitPrice(price, priceIncludesTax);
    if (forceInteger) price = static_cast<float>(FloorHalf(price));
    const float amount = LineAmount(quantity, price, forceInteger);
    // The amount is not stored in the queue, so the list row gets it here, between the cost and
    // the code.
    return {row.text(first),     GeneralNumber(quantity), GeneralNumber(price),
            GeneralNumber(cost), GeneralNumber(amount),   QString::number(code)};
}

}  // namespace

ScreenRefusal PendingStoreRefusal(const PendingInvoice& invoice) {
    if (invoice.items.isEmpty()) {
        return {QStringLiteral("待印--存入時至少要有一個項目"), ScreenBox::ItemName};
    }
    if (invoice.items.size() > kSlots) {
        return {QStringLiteral("待印--存入時最多六個項目(畫面上") +
                    QString::number(invoice.items.size()) + QStringLiteral("項)"),
                ScreenBox::Items};
    }
    // The limit counts bytes in code page 950, where a Chinese character takes two, so 17 of them
    // fill the 34 bytes.
    const int bytes = Cp950Length(invoice.customerName);
    if (bytes > kPrintedTextBytes) {
        return {QStringLiteral("待印--存入的客戶名稱最大34字元(畫面上") + QString::number(bytes) +
                    QStringLiteral("字元)"),
                ScreenBox::CustomerName};
    }
    if (!IsEightDigitNumber(invoice.businessNumber)) {
        return {QStringLiteral("待印--存入的統編必須8個數字(畫面上") +
                    QString::number(invoice.businessNumber.size()) + QStringLiteral("字元)"),
                ScreenBox::BusinessNumber};
    }
    return {};
}

void StorePending(Db& db, const PendingInvoice& invoice) {
    // The values are bound by position: these three and the slots below must stay in the order of
    // PendingColumns.
    QVariantList values{BoundText(invoice.customerName), BoundText(invoice.businessNumber),
                        Val(invoice.customerCode)};
    for (int k = 0; k < kSlots; ++k) {
        if (k < invoice.items.size()) {
            const InvoiceItemRow& item = invoice.items.at(k);
            values << BoundText(item.name) << Val(item.quantity) << Val(item.unitPrice)
                   << Val(item.unitCost) << Val(item.code);
        } else {
            // Unused slots are bound too, because the column list always names all six. With two
            // items, this branch runs four times.
            values << QStringLiteral("") << 0.0 << 0.0 << 0.0 << 0.0;
        }
    }
    values << kNetPricesMark;
    QStringList columns = PendingColumns() << PendingPriceSourceColumn();
    // Column and value are appended in the same pass, which keeps the placeholders and the bound
    // values in step.
    for (const auto& [column, value] : KeepingValues(invoice.keeping)) {
        columns << column;
        values << value;
    }
    db.exec(QStringLiteral("INSERT INTO 待印 (%1) VALUES (%2)")
                .arg(ColumnList(columns), Placeholders(columns.size())),
            values);
}

std::optional<PendingInvoice> FetchPending(Db& db, const QString& serial, bool priceIncludesTax,
                                           bool forceInteger) {
    Transaction transaction(db);
    std::optional<PendingInvoice> fetched;
    {
        // The inner block ends the reader before the delete runs on the same connection.
        RowReader row(db,
                      QStringLiteral("SELECT %1 FROM 待印 WHERE 流水號=?")
                              .arg(ColumnList(PendingColumns()
                                              << PendingPriceSourceColumn() << KeepingColumns())) +
                          RowLock(db.engine()),
                      {Serial(serial)});
        if (row.next()) {
            // Net prices kept from the screen are not back-calculated a second time.
            const bool typedPrices = row.text(kPriceSourceColumn) != kNetPricesMark;
            PendingInvoice& invoice = fetched.emplace();
            invoice.customerName = row.text(0);
            invoice.businessNumber = row.text(1);
            invoice.customerCode = row.text(2);
            QStringList keeping;
            // Counting starts at 1 because the first keeping column comes right after the price
            // source column.
            for (qsizetype k = 1; k <= KeepingColumns().size(); ++k) {
                keeping << row.text(kPriceSourceColumn + int(k));
            }
            invoice.keeping = KeepingOfTexts(keeping);
            for (int k = 0; k < kSlots; ++k) {
                // A slot counts as used by its name alone; its numbers are not looked at.
                if (row.text(kFirstSlotColumn + k * kSlotColumns).isEmpty()) continue;
                invoice.items << FetchedItem(row, k, priceIncludesTax && typedPrices, forceInteger);
            }
        }
    }
    // The till whose delete takes the row gets it; another that read it too gets nothing.
    if (db.change(QStringLiteral("DELETE FROM 待印 WHERE 流水號=?"), {Serial(serial)}) != 1) {
        return std::nullopt;
    }
    transaction.commit();
    return fetched;
}
