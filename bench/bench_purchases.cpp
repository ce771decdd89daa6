// Times the purchase and stock actions on the large database.
#include <QWidget>

#include "bench.h"
#include "core/context.h"
#include "db/database.h"
#include "db/dialect.h"
#include "db/schema.h"
#include "purchases/purchasestore.h"
#include "purchases/stockstore.h"
#include "raw.h"

namespace {

// What "入庫(&A)" stores: a purchase of six items; forced, as every run reuses the number.
PurchaseInput SixItems() {
    PurchaseInput input;
    input.supplier = QStringLiteral("供應商7");
    input.date = QStringLiteral("115-12-01");
    input.track = QStringLiteral("ZZ");
    input.number = QStringLiteral("99990001");
    QStringList amounts;
    for (int i = 1; i <= 6; ++i) {
        // Row i costs i times 12.5: 12.5, 25, 37.5, 50, 62.5 and 75, together 262.5. The quantity
        // is 1, so the price text serves as the row's amount too.
        const QString price = QString::number(i * 12.5);
        input.items << PurchaseItem{QStringLiteral("杯%1").arg(i), QStringLiteral("1"), price,
                                    price};
        amounts << price;
    }
    input.rate = QStringLiteral("0.05");
    // The totals come from the program's own calculation, so they agree with the items. The rate
    // has to be set before this call; the kind keeps its default.
    const PurchaseTotals totals = ComputePurchaseTotals(amounts, input.kind, input.rate);
    input.untaxed = totals.untaxed;
    input.tax = totals.tax;
    input.total = totals.total;
    input.force = true;
    return input;
}

void StoreSixItems(Context& context) {
    // Any outcome other than Stored throws, so a refused purchase does not count as a timed run.
    if (StorePurchase(context.books(), SixItems()).outcome != StoreOutcome::Stored) {
        throw DbError(QStringLiteral("bench: the purchase was not stored"));
    }
}

// The query and the search as their windows run them, up to the rows they list.
void QuerySupplier(Context& context) {
    // Only the supplier is given. The bare statement binds %% for the three conditions left empty
    // here.
    if (QueryPurchases(context.books(), {QStringLiteral("供應商12"), {}, {}, {}}).isEmpty()) {
        throw DbError(QStringLiteral("bench: no purchase found"));
    }
}

void SearchCups(Context& context) {
    if (SearchStock(context.books(), QStringLiteral("杯")).isEmpty()) {
        throw DbError(QStringLiteral("bench: no stock found"));
    }
}

void ValueStock(Context& context) {
    // Turning the value into text is timed here as well; the bare connection runs the sum alone.
    if (StockValuationText(StockValuation(context.books())).isEmpty())
        throw DbError(QStringLiteral("bench"));
}

// The same rows through the bare connection: the repeat check, the purchase and its six stock
// rows in one transaction.
void RawStoreSixItems(Context& context) {
    const PurchaseInput input = SixItems();
    RawConnection db(context.books());
    db.run(QStringLiteral("BEGIN"));
    // The answer is not used: the number repeats from run to run and the program's purchase is
    // forced, so the inserts follow either way.
    db.run(QStringLiteral("SELECT 1 FROM 進項 WHERE 字軌=? AND 發票八碼=?"),
           {input.track, input.number});
    // Keyed by column name, because the insert takes its column order from PurchaseColumns() and
    // RawRow is given the same list.
    QHash<QString, QVariant> purchase{{QStringLiteral("廠商"), input.supplier},
                                      {QStringLiteral("發票日期"), input.date},
                                      {QStringLiteral("字軌"), input.track},
                                      {QStringLiteral("發票八碼"), input.number}};
    QList<QVariantList> stock;
    for (int i = 0; i < input.items.size(); ++i) {
        const PurchaseItem& item = input.items.at(i);
        // Columns count from 1 and the list from 0: item 0 fills 品名1, 數量1 and 單價1.
        const QString slot = QString::number(i + 1);
        purchase.insert(QStringLiteral("品名") + slot, item.name);
        purchase.insert(QStringLiteral("數量") + slot, item.quantity.toDouble());
        purchase.insert(QStringLiteral("單價") + slot, item.price.toDouble());
        // Bound by position, so the order here must be that of StockColumns(). A column added
        // there needs a value here.
        stock << QVariantList{input.date,
                              item.name,
                              item.quantity.toDouble(),
                              item.price.toDouble(),
                              input.supplier,
                              input.track,
                              input.number,
                              QStringLiteral(" ")};
    }
    // Writes one placeholder for each column, so the row bound to it must hold exactly as many
    // values as the list has names.
    const auto insert = [](const QString& table, const QStringList& columns) {
        return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
            .arg(table, ColumnList(columns), Placeholders(columns.size()));
    };
    db.run(insert(QStringLiteral("進項"), PurchaseColumns()), RawRow(PurchaseColumns(), purchase));
    db.runEach(insert(QStringLiteral("留抵"), StockColumns()), stock);
    db.run(QStringLiteral("COMMIT"));
}

void RawQuerySupplier(Context& context) {
    RawConnection db(context.books());
    // LIKE '%%' matches any text, even an empty one, but not NULL, so a purchase with NULL in one
    // of the four columns is left out.
    db.run(QStringLiteral("SELECT 發票日期,廠商,字軌,發票八碼,未稅,稅金,含稅,流水號,"
                          "廠商統編,憑證種類 FROM 進項 WHERE 廠商 LIKE ? AND 發票日期 LIKE ? "
                          "AND 字軌 LIKE ? AND 發票八碼 LIKE ?"),
           {QStringLiteral("%供應商12%"), QStringLiteral("%%"), QStringLiteral("%%"),
            QStringLiteral("%%")});
}

void RawSearchCups(Context& context) {
    RawConnection db(context.books());
    // The program's statement for the books' engine; the program sorts the rows itself.
    const BoundCondition name =
        Contains(db.engine(), QStringLiteral("品名"), QStringLiteral("杯"), Wildcards::Match);
    // The condition's text and its values come from the same Contains call and must be passed on
    // together, as the placeholders depend on the engine.
    db.run(QStringLiteral("SELECT 進貨日期,品名,數量,單價,廠商,字軌,發票八碼,出貨日期,流水號 "
                          "FROM 留抵") +
               ScanHint(db.engine()) + QStringLiteral(" WHERE ") + name.sql,
           name.values);
}

void RawValueStock(Context& context) {
    RawConnection db(context.books());
    // Rows with no pieces left would add nothing to the sum and are skipped. A row of 3 pieces at
    // 12.5 adds 37.5.
    db.run(QStringLiteral("SELECT SUM(數量*單價) FROM 留抵 WHERE 數量 <> 0"));
}

// Nothing is undone between runs: each bare run leaves one more purchase and six more stock rows
// in the books.
const BenchRegistrar purchaseStore(
    {510, QStringLiteral("purchase_store"), {}, StoreSixItems, 21, RawStoreSixItems});
// The last value is the server limit: a query taking 40 ms on the SQLite file may take 60 ms on
// the server.
const BenchRegistrar purchaseQuery(
    {520, QStringLiteral("purchase_query"), {}, QuerySupplier, 21, RawQuerySupplier, 1.5});
const BenchRegistrar stockSearch(
    {530, QStringLiteral("stock_search"), {}, SearchCups, 21, RawSearchCups, 1.5});
const BenchRegistrar stockValuation(
    {540, QStringLiteral("stock_valuation"), {}, ValueStock, 21, RawValueStock, 1.5});

}  // namespace
