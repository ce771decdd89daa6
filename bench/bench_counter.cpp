// The counter on the large database: a product found by its scanned barcode.
#include "bench.h"
#include "core/context.h"
#include "db/database.h"
#include "issuing/products.h"
#include "largedb.h"
#include "raw.h"

namespace {

// Built on the first call and kept, so its cost falls on one run at most and both lookups search
// for the same barcode.
const QString& Scanned() {
    static const QString barcode = ProductBarcode(77777);
    return barcode;
}

// Throws when the barcode finds nothing, so that a miss is not timed as a lookup.
void FindByBarcode(Context& context) {
    Db db(context.books());
    if (!ProductByCode(db, Scanned())) throw DbError(QStringLiteral("bench: no product"));
}

void RawFindByBarcode(Context& context) {
    RawConnection db(context.books());
    db.run(QStringLiteral("SELECT 流水號,商品代碼,條碼,品名,售價,稅別,成本 FROM 商品 WHERE 條碼 = "
                          "? AND 條碼 <> ''"),
           {Scanned()});
}

const BenchRegistrar productByBarcode(
    {600, QStringLiteral("product_by_barcode"), {}, FindByBarcode, 101, RawFindByBarcode});

}  // namespace
