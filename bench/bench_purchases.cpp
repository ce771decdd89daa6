// Times the purchase and stock actions on the large database.
#include "bench.h"
#include "db/database.h"
#include "purchases/purchasestore.h"
#include "purchases/stockstore.h"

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
        const QString price = QString::number(i * 12.5);
        input.items << PurchaseItem{QStringLiteral("杯%1").arg(i), QStringLiteral("1"), price,
                                    price};
        amounts << price;
    }
    input.rate = QStringLiteral("0.05");
    const PurchaseTotals totals = ComputePurchaseTotals(amounts, input.kind, input.rate);
    input.untaxed = totals.untaxed;
    input.tax = totals.tax;
    input.total = totals.total;
    input.force = true;
    return input;
}

void StoreSixItems() {
    if (StorePurchase(SixItems()).outcome != StoreOutcome::Stored) {
        throw DbError(QStringLiteral("bench: the purchase was not stored"));
    }
}

// The query and the search as their windows run them, up to the rows they list.
void QuerySupplier() {
    if (QueryPurchases({QStringLiteral("供應商12"), {}, {}, {}}).isEmpty()) {
        throw DbError(QStringLiteral("bench: no purchase found"));
    }
}

void SearchCups() {
    if (SearchStock(QStringLiteral("杯")).isEmpty()) {
        throw DbError(QStringLiteral("bench: no stock found"));
    }
}

void ValueStock() {
    if (StockValuationText(StockValuation()).isEmpty()) throw DbError(QStringLiteral("bench"));
}

const BenchRegistrar purchaseStore({510, QStringLiteral("purchase_store"), {}, StoreSixItems});
const BenchRegistrar purchaseQuery({520, QStringLiteral("purchase_query"), {}, QuerySupplier});
const BenchRegistrar stockSearch({530, QStringLiteral("stock_search"), {}, SearchCups});
const BenchRegistrar stockValuation({540, QStringLiteral("stock_valuation"), {}, ValueStock});

}  // namespace
