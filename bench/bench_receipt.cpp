// The roll proof as a receipt printer's job: the codes, the lines and the bytes of one proof.
#include "bench.h"
#include "core/context.h"
#include "einvoice/escposproof.h"
#include "einvoice/proof.h"
#include "einvoice/proofcodes.h"

namespace {

// A consumer's sale of six items, the most an invoice holds.
const EInvoice& Sale() {
    static const EInvoice sale = [] {
        EInvoice e;
        e.number = QStringLiteral("BA12345678");
        e.issued = QDateTime(QDate(2021, 5, 20), QTime(14, 5, 9));
        e.issuedTimeKnown = true;
        e.seller = {QStringLiteral("12345675"), QStringLiteral("好好商行"), QString()};
        e.buyer = {QStringLiteral("0000000000"), QStringLiteral("0420"), QString()};
        for (int i = 1; i <= 6; ++i) {
            e.items.append({QStringLiteral("保溫杯%1號").arg(i), QStringLiteral("2"),
                            QStringLiteral("105"), QStringLiteral("210")});
        }
        e.salesAmount = 1200;
        e.taxAmount = 60;
        e.totalAmount = 1260;
        e.randomCode = QStringLiteral("0420");
        return e;
    }();
    return sale;
}

const BenchRegistrar receiptProof({
    910,
    QStringLiteral("receipt_proof_bytes"),
    {},
    [](Context&) {
        QString error;
        const ProofCodes codes =
            MakeProofCodes(Sale(), QStringLiteral("0123456789ABCDEF0123456789ABCDEF"), &error);
        const QByteArray bytes = ReceiptProofBytes(RollProof(Sale(), codes, false), {}, &error);
        if (bytes.isEmpty()) qFatal("receipt proof: %s", qPrintable(error));
    },
    21,
    {},
    0,
});

}  // namespace
