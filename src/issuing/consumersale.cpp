/*
 * Works out a consumer sale's amounts and carries how the buyer keeps an e-invoice between the
 * database, the screen's snapshot and the e-invoice itself. The keeping goes out as column and
 * value pairs and comes back from texts in the same order. ApplyKeeping copies it onto an
 * e-invoice being built, and the detail slip takes that same path with the keeping and random code
 * read from the stored row.
 */
#include "issuing/consumersale.h"

#include "common/consumer.h"
#include "common/numbers.h"
#include "core/context.h"
#include "db/database.h"
#include "db/schema.h"
#include "einvoice/consumer.h"
#include "einvoice/proof.h"
#include "einvoice/proofprinter.h"
#include "issuing/einvoiceprint.h"
#include "issuing/invoicerows.h"

QList<std::pair<QString, QVariant>> KeepingValues(const InvoiceKeeping& keeping) {
    const QStringList columns = KeepingColumns();
    return {{columns.at(0), keeping.carrierType},
            {columns.at(1), keeping.carrierId},
            {columns.at(2), keeping.donateCode},
            {columns.at(3), keeping.printProof ? QStringLiteral("1") : QStringLiteral("0")}};
}

InvoiceKeeping KeepingOfTexts(const QStringList& texts) {
    // value() gives an empty text past the end of the list, so a short or empty list counts as
    // printed; just an exact "0" reads as not printed.
    return {texts.value(0), texts.value(1), texts.value(2), texts.value(3) != u"0"};
}

bool IsConsumerSale(const InvoiceSnapshot& invoice, bool eInvoice) {
    return eInvoice && IsConsumerNumber(invoice.businessNumber);
}

TotalsTexts ConsumerTotals(const QStringList& subtotals, const QString& rateText,
                           const QString& taxType) {
    float sum = 0;
    for (const QString& subtotal : subtotals) sum += static_cast<float>(Val(subtotal));
    const double rate = taxType == u"應稅" ? Val(rateText) : 0;
    // Rounds the sum, not the items: subtotals 60 and 39 at rate 0.05 make 103.95, so the total is
    // 104, and that whole figure is what gets split.
    const auto total = static_cast<long long>(FloorHalf(double(sum) * (1 + rate)));
    const TaxSplit split = SplitTaxIncluded(total, rate);
    return {WholeText(double(split.untaxed)), WholeText(double(split.tax)),
            WholeText(double(total))};
}

void ApplyKeeping(EInvoice& invoice, const InvoiceKeeping& keeping) {
    invoice.carrierType = keeping.carrierType;
    invoice.carrierId = keeping.carrierId;
    invoice.donateCode = keeping.donateCode;
    invoice.proofPrinted = keeping.printProof;
    // Looks at the buyer already on the invoice, so buyer and amounts must be filled in before
    // this call.
    if (!HasBusinessBuyer(invoice)) StateTaxIncluded(invoice);
}

bool PrintInvoiceDetails(Context& context, const InvoiceSnapshot& invoice, QString* error) {
    Db db(context.books());
    const EInvoiceSettingsRecord& settings = context.eInvoice();
    const std::optional<StoredInvoice> row =
        ReadInvoiceRow(db, {invoice.year, invoice.period, invoice.track, invoice.number});
    if (!row || !row->eInvoice || row->randomCode.isEmpty() ||
        (row->status != u"應稅" && row->status != u"免稅" && row->status != u"零稅")) {
        *error = QStringLiteral("只有已開立的電子發票可以列印明細");
        return false;
    }
    // Items and amounts stay the screen's; the random code and the keeping come from the row.
    InvoiceSnapshot stored = invoice;
    stored.randomCode = row->randomCode;
    stored.keeping = row->keeping;
    // The slip shows the date only: the time of day is the proof's.
    const EInvoice e = EInvoiceOf(stored, context.settings(), settings, QTime(0, 0));
    return PrintProofAsSet(context.printer(), settings, e.number + QStringLiteral(" 交易明細"),
                           DetailSlip(e, !e.donateCode.isEmpty()), error);
}
