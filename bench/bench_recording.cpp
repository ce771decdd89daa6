// Recording a printed invoice: the database part on the large database.
#include "bench.h"
#include "db/database.h"
#include "issuing/invoicerows.h"
#include "issuing/recording.h"

namespace {

InvoiceSnapshot& Invoice() {
    static InvoiceSnapshot invoice = [] {
        const LargeDatabaseFacts& facts = LargeDatabase();
        InvoiceSnapshot s;
        s.year = facts.year;
        s.period = facts.period;
        s.track = facts.track;
        s.date = QStringLiteral("110-05-20");
        s.header1 = QStringLiteral("好好商行");
        s.customerName = QStringLiteral("客戶1");
        s.businessNumber = QStringLiteral("12345001");
        s.customerCode = QString::number(facts.customerCode);
        for (int code : facts.stockCodes) {
            s.items.append({QStringLiteral("紙杯"), QStringLiteral("2"), QStringLiteral("50"),
                            QStringLiteral("40"), QStringLiteral("100"), QString::number(code)});
        }
        s.untaxed = QStringLiteral("600");
        s.tax = QStringLiteral("30");
        s.total = QStringLiteral("630");
        s.rate = QStringLiteral("0.05");
        s.taxType = QStringLiteral("應稅");
        return s;
    }();
    return invoice;
}

const BenchRegistrar recordInvoice({
    300,
    QStringLiteral("record_invoice"),
    [] {
        const LargeDatabaseFacts& facts = LargeDatabase();
        Invoice().number = LowestBlankNumber(facts.year, facts.period, facts.track).value();
    },
    [] {
        Db db;
        RecordInDatabase(db, Invoice());
    },
});

}  // namespace
