/*
 * Turns an invoice snapshot into an e-invoice and takes it on to its proof, its receipt printer
 * bytes and its upload message, and handles voiding as well. EInvoiceOf builds the object;
 * EInvoiceProof makes the proof from it, which is then either printed or turned into bytes.
 * Voiding changes the row and stages its message within one transaction. It also stores the time
 * and reason, from which StoredEInvoiceVoid can rebuild the void data later.
 */
#include "issuing/einvoiceprint.h"

#include <QRandomGenerator>

#include "common/consumer.h"
#include "common/numbers.h"
#include "common/roc.h"
#include "core/activitylog.h"
#include "core/context.h"
#include "core/program.h"
#include "core/settings.h"
#include "db/database.h"
#include "einvoice/consumer.h"
#include "einvoice/escposproof.h"
#include "einvoice/migfields.h"
#include "einvoice/proof.h"
#include "einvoice/proofcodes.h"
#include "einvoice/proofprinter.h"
#include "einvoice/uploadfolder.h"
#include "issuing/allowance.h"
#include "issuing/consumersale.h"

namespace {

EInvoiceTax TaxOf(const QString& taxType) {
    if (taxType == u"零稅") return EInvoiceTax::ZeroRated;
    if (taxType == u"免稅") return EInvoiceTax::Exempt;
    // Any other word, an empty one included, counts as taxable.
    return EInvoiceTax::Taxable;
}

// The screen's ROC date "115-03-16" as a date.
QDate DateOf(const QString& rocDate) {
    const QStringList parts = rocDate.split(u'-');
    // 115-03-16 becomes 2026-03-16; text without exactly three parts gives a null date.
    if (parts.size() != 3) return {};
    return QDate(parts.at(0).toInt() + 1911, parts.at(1).toInt(), parts.at(2).toInt());
}

// Used both to write the void time and to read it back, so changing it would make times already
// stored fail to parse.
const QString kVoidTimeFormat = QStringLiteral("HH:mm:ss");

// A fresh void and one rebuilt from its row both come through here, so the invoice number and the
// consumer's number are formed the same way in both.
EInvoiceVoid VoidOf(const AppSettingsRecord& company, const QString& track, const QString& number,
                    const QString& date, const QString& businessNumber, const QDateTime& cancelled,
                    const QString& reason) {
    return {
        track.toUpper() + number,
        DateOf(date),
        IsConsumerNumber(businessNumber) ? QString::fromUtf16(Mig::kConsumerBan) : businessNumber,
        company.MyBusinessNumber,
        cancelled,
        reason};
}

}  // namespace

QString NewRandomCode() {
    // bounded() excludes its limit, so the draw runs from 0 to kRandomCodeDraws - 1.
    return RandomCodeOf(static_cast<int>(QRandomGenerator::system()->bounded(kRandomCodeDraws)));
}

EInvoice EInvoiceOf(const InvoiceSnapshot& invoice, const AppSettingsRecord& company,
                    const EInvoiceSettingsRecord& settings, const QTime& issuedAt) {
    EInvoice e;
    e.number = invoice.track.toUpper() + invoice.number;
    // Without a valid time midnight stands in, and the flag below records that the time is not
    // known.
    e.issued = QDateTime(DateOf(invoice.date), issuedAt.isValid() ? issuedAt : QTime(0, 0));
    e.issuedTimeKnown = issuedAt.isValid();
    e.seller = {company.MyBusinessNumber, SellerNameOf(settings, company),
                SellerAddressOf(settings, company)};
    if (IsConsumerNumber(invoice.businessNumber)) {
        // A consumer's name is never a row of zeros; the random code stands in for it.
        e.buyer = {QString::fromUtf16(Mig::kConsumerBan), invoice.randomCode, QString()};
    } else {
        const QString name = invoice.customerName.trimmed();
        // A business buyer with a blank name is given its number as the name.
        e.buyer = {invoice.businessNumber, name.isEmpty() ? invoice.businessNumber : name,
                   QString()};
    }
    for (const InvoiceItemRow& item : invoice.items) {
        e.items.append({item.name, item.quantity, item.unitPrice, item.subtotal});
    }
    e.tax = TaxOf(invoice.taxType);
    // Zero-rated and exempt invoices state rate 0, whatever rate the screen holds.
    e.taxRate = e.tax == EInvoiceTax::Taxable ? MessageDecimal(invoice.rate) : QStringLiteral("0");
    e.salesAmount = WholeVal(invoice.untaxed);
    e.taxAmount = WholeVal(invoice.tax);
    e.totalAmount = WholeVal(invoice.total);
    e.randomCode = invoice.randomCode;
    // The outer trim drops the joining space when one remark is blank, so an empty first remark
    // and "B" give "B".
    e.mainRemark = (invoice.remark1.trimmed() + u' ' + invoice.remark2.trimmed()).trimmed();
    e.customsMark = settings.ZeroTaxCustoms;
    e.zeroTaxReason = settings.ZeroTaxReason;
    // Comes after the buyer and the amounts because it checks the one and restates the other for a
    // consumer.
    ApplyKeeping(e, invoice.keeping);
    return e;
}

std::optional<Proof> EInvoiceProof(const EInvoice& invoice, const EInvoiceSettingsRecord& settings,
                                   bool reprint, QString* error) {
    // A consumer's proof is the roll's first sheet on any paper.
    if (ProofPaperOf(settings) == ProofPaper::A4 && HasBusinessBuyer(invoice)) {
        return A4Proof(invoice, reprint);
    }
    const ProofCodes codes = MakeProofCodes(invoice, settings.QrKey, error);
    // An empty barcode is the sign that the codes could not be made, and the caller then gets no
    // proof.
    if (codes.barcode.isEmpty()) return std::nullopt;
    return RollProof(invoice, codes, reprint);
}

bool PrintEInvoiceProof(SystemPrinter& printers, const EInvoice& invoice,
                        const EInvoiceSettingsRecord& settings, bool reprint, QString* error) {
    const std::optional<Proof> proof = EInvoiceProof(invoice, settings, reprint, error);
    // Without a proof the printer is not called and the result is false.
    return proof &&
           PrintProofAsSet(printers, settings, invoice.number + QStringLiteral(" 電子發票證明聯"),
                           *proof, error);
}

QByteArray ReceiptProofJob(const EInvoice& invoice, const EInvoiceSettingsRecord& settings,
                           bool reprint, QString* error) {
    const std::optional<Proof> proof = EInvoiceProof(invoice, settings, reprint, error);
    return proof ? ReceiptProofBytes(*proof, ReceiptLayoutOf(settings), error) : QByteArray();
}

RecordedFile IssueMessageFile(const EInvoice& invoice, const EInvoiceSettingsRecord& settings,
                              const QString& till) {
    // Nothing is written yet: the returned function stages the message when it is called. It holds
    // its own copies of the invoice, folder and till, so later changes by the caller do not reach
    // it.
    return [invoice, folder = UploadHomeOf(settings), till](QString* error) {
        return StageMessageFile(folder, till, QString::fromUtf16(Mig::kInvoiceMessage),
                                invoice.number, F0401Xml(invoice), error);
    };
}

VoidOutcome VoidEInvoice(Db& db, Context& context, const InvoiceKey& key, const StoredInvoice& row,
                         const QString& reason, const EInvoiceSettingsRecord& settings,
                         const QDateTime& cancelled) {
    // The reason is checked before the transaction opens, so a refused one touches no row.
    const QString refusal = CancelReasonRefusal(reason);
    if (!refusal.isEmpty()) throw DbError(refusal);
    const EInvoiceVoid cancel = VoidOf(context.settings(), row.track, row.number, row.date,
                                       row.businessNumber, cancelled, reason);
    const QString& number = cancel.number;
    Transaction transaction(db);
    // Asked before the row changes, and judged against today's date; the cancellation's own date
    // is used when today's text does not read as a real date.
    const QString ruled =
        EInvoiceVoidRefusal(db, key, RealRocDate(TodayRoc()).value_or(cancelled.date()));
    if (!ruled.isEmpty()) throw DbError(ruled);
    const VoidOutcome outcome = VoidInvoice(db, key);
    // Kept so that the void message can be made again from the row.
    db.exec(QStringLiteral("UPDATE 銷項 SET 作廢時間=?, 作廢原因=? WHERE 年度=? AND 月份=? AND "
                           "字軌=? AND 發票八碼=?"),
            {RocDate(cancelled.date()) + u' ' + cancelled.time().toString(kVoidTimeFormat),
             reason.trimmed(), key.year, key.period, key.track.toUpper(), key.number});
    QString error;
    // Staging comes before the commit, so a message that cannot be staged throws while the void is
    // still uncommitted.
    const QString staged =
        StageMessageFile(UploadHomeOf(settings), context.till().shownName(),
                         QString::fromUtf16(Mig::kVoidMessage), number, F0501Xml(cancel), &error);
    if (staged.isEmpty()) throw DbError(error);
    context.log().write(QStringLiteral("作廢--") + CommitThenDeliver(transaction, staged), true);
    return outcome;
}

std::optional<EInvoiceVoid> StoredEInvoiceVoid(Db& db, const AppSettingsRecord& company,
                                               const InvoiceKey& key) {
    RowReader row(
        db,
        QStringLiteral("SELECT 字軌,發票八碼,發票日期,客戶統編,作廢時間,作廢原因 FROM 銷項 "
                       "WHERE 年度=? AND 月份=? AND 字軌=? AND 發票八碼=? AND 狀態=?"),
        {key.year, key.period, key.track.toUpper(), key.number, QStringLiteral("作廢")});
    if (!row.next()) return std::nullopt;
    // The stored text is the date, a space and the time. When the time part is missing value(1) is
    // empty, which makes the time invalid and ends in nullopt below.
    const QStringList when = row.text(4).split(u' ');
    const std::optional<QDate> day = RealRocDate(when.value(0));
    const QTime time = QTime::fromString(when.value(1), kVoidTimeFormat);
    // A void message needs both moment and reason, so a voided row lacking either gives nullopt,
    // the same answer as a row that is not voided.
    if (!day || !time.isValid() || row.text(5).isEmpty()) return std::nullopt;
    return VoidOf(company, row.text(0), row.text(1), row.text(2), row.text(3),
                  QDateTime(*day, time), row.text(5));
}
