/*
 * Decides whether the way an e-invoice is kept (printed proof, carrier or donation) is allowed,
 * and restates amounts with the tax included. KeepingRefusal runs the carrier, donation and
 * combination checks and then, for a consumer, the check of the totals. That last check expects
 * the form StateTaxIncluded produces, so untaxed amounts have to be converted before it. The
 * refusals are texts for the operator, and an empty one means accepted.
 */
#include "einvoice/consumer.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>

#include "common/businessnumber.h"
#include "common/consumer.h"
#include "common/numbers.h"
#include "einvoice/migfields.h"

namespace {

// The anchored pattern has to fit the whole text, so eight digits do not pass as three to seven.
bool Matches(const QString& text, const char* pattern) {
    return QRegularExpression(QRegularExpression::anchoredPattern(QString::fromLatin1(pattern)))
        .match(text)
        .hasMatch();
}

// Half-width or full-width blanks at either end.
bool HasOuterBlanks(const QString& code) {
    static const QString blanks = QStringLiteral(" \u3000\t");
    return !code.isEmpty() && (blanks.contains(code.front()) || blanks.contains(code.back()));
}

// Without a type the number must be empty too. Outer blanks are looked for before the pattern,
// which would also fail on them but with a less exact reason.
QString CarrierRefusal(const EInvoice& invoice) {
    const QString& type = invoice.carrierType;
    const QString& id = invoice.carrierId;
    if (type.isEmpty()) {
        return id.isEmpty() ? QString() : QStringLiteral("有載具號碼時要選擇載具類別");
    }
    const bool phone = type == Mig::kPhoneBarcode;
    if (!phone && type != Mig::kCitizenCertificate) {
        return QStringLiteral("載具只能是手機條碼或自然人憑證");
    }
    if (id.isEmpty()) return QStringLiteral("請掃描或輸入載具號碼");
    if (HasOuterBlanks(id)) return QStringLiteral("載具號碼前後不可有空白");
    // A slash and seven characters, eight in all: "/AB12+-." passes, "/ab12+-." does not.
    if (phone && !Matches(id, "/[0-9A-Z+\\-.]{7}")) {
        return QStringLiteral("手機條碼必須是斜線(/)加7個字元(數字、大寫英文字母、+、-、.)");
    }
    if (!phone && !Matches(id, "[A-Z]{2}[0-9]{14}")) {
        return QStringLiteral("自然人憑證條碼必須是2個大寫英文字母加14個數字");
    }
    return {};
}

// An empty code means no donation and passes. Eight digits are read as the recipient's business
// number and must also pass its check.
QString DonationRefusal(const QString& code) {
    if (code.isEmpty()) return {};
    if (HasOuterBlanks(code)) return QStringLiteral("愛心碼前後不可有空白");
    if (Matches(code, "[0-9]{3,7}")) return {};
    if (Matches(code, "[0-9]{8}")) {
        return BusinessNumberIsValid(code) ? QString() : QStringLiteral("受贈單位的統編檢查不合格");
    }
    return QStringLiteral("愛心碼必須是3到7個數字(或受贈單位的8位統編)");
}

// A business buyer needs the printed proof, may add a phone barcode and cannot donate. A
// consumer's invoice must have exactly one of the three: proof, carrier or donation.
QString CombinationRefusal(const EInvoice& invoice) {
    const bool carrier = !invoice.carrierType.isEmpty();
    const bool donated = !invoice.donateCode.isEmpty();
    if (HasBusinessBuyer(invoice)) {
        if (donated) return QStringLiteral("有統編的發票不能捐贈");
        if (carrier && invoice.carrierType != Mig::kPhoneBarcode) {
            return QStringLiteral("有統編的發票只能另外存入手機條碼");
        }
        if (!invoice.proofPrinted) return QStringLiteral("有統編的發票一定要列印證明聯");
        return {};
    }
    if (carrier && donated) return QStringLiteral("捐贈的發票不能同時存入載具");
    if (invoice.proofPrinted && (carrier || donated)) {
        return QStringLiteral("存入載具或捐贈的發票不列印證明聯");
    }
    if (!invoice.proofPrinted && !carrier && !donated) {
        return QStringLiteral("不列印證明聯時要有載具或愛心碼");
    }
    return {};
}

// A consumer's items must add up to what was paid, which must be whole dollars.
QString ConsumerAmountRefusal(const EInvoice& invoice) {
    if (invoice.randomCode == u"0000") return QStringLiteral("隨機碼不可為0000");
    double sum = 0;
    for (const EInvoiceItem& item : invoice.items) sum += Val(item.amount);
    // The item amounts are summed as doubles, so a tiny rounding difference is let through.
    if (std::fabs(sum - double(invoice.totalAmount)) > 0.0000001 || invoice.taxAmount != 0 ||
        invoice.salesAmount != invoice.totalAmount) {
        return QStringLiteral("消費者發票的明細加總必須等於含稅總計");
    }
    return {};
}

QString Money(double value, int decimals) {
    return MessageDecimal(QString::number(value, 'f', decimals));
}

}  // namespace

// CarrierTypeOf and CarrierChoiceOf pick entries by position, so a change of order here has to be
// made there too.
const QStringList& CarrierChoices() {
    static const QStringList choices{QStringLiteral("無"), QStringLiteral("手機條碼"),
                                     QStringLiteral("自然人憑證")};
    return choices;
}

QString CarrierTypeOf(const QString& choice) {
    if (choice == CarrierChoices().at(1)) return QString::fromUtf16(Mig::kPhoneBarcode);
    if (choice == CarrierChoices().at(2)) return QString::fromUtf16(Mig::kCitizenCertificate);
    return {};
}

QString CarrierChoiceOf(const QString& carrierType) {
    if (carrierType == Mig::kPhoneBarcode) return CarrierChoices().at(1);
    if (carrierType == Mig::kCitizenCertificate) return CarrierChoices().at(2);
    return CarrierChoices().at(0);
}

// The order of the list decides which reason the operator sees when several apply.
QString KeepingRefusal(const EInvoice& invoice) {
    for (const QString& refusal : {CarrierRefusal(invoice), DonationRefusal(invoice.donateCode),
                                   CombinationRefusal(invoice)}) {
        if (!refusal.isEmpty()) return refusal;
    }
    return HasBusinessBuyer(invoice) ? QString() : ConsumerAmountRefusal(invoice);
}

// Shows at most three characters and never more than half: a code of eight keeps 3 and gets 5
// stars, a code of three keeps 1 and gets 2.
QString MaskedCode(const QString& code) {
    const qsizetype shown = std::min<qsizetype>(3, code.size() / 2);
    return code.left(shown) + QString(code.size() - shown, u'*');
}

QString KeepingLogText(const EInvoice& invoice) {
    QStringList parts;
    if (invoice.proofPrinted) parts << QStringLiteral("列印證明聯");
    if (!invoice.carrierType.isEmpty()) {
        parts << QStringLiteral("載具 ") + CarrierChoiceOf(invoice.carrierType) + u' ' +
                     MaskedCode(invoice.carrierId);
    }
    if (!invoice.donateCode.isEmpty()) {
        parts << QStringLiteral("捐贈 愛心碼 ") + MaskedCode(invoice.donateCode);
    }
    return parts.join(QStringLiteral(", "));
}

// The added 1 keeps a draw of zero or more from giving 0, so "0000", which ConsumerAmountRefusal
// turns down, cannot come out. Short numbers are filled with zeros on the left.
QString RandomCodeOf(int draw) {
    return QStringLiteral("%1").arg(draw % kRandomCodeDraws + 1, Mig::kRandomCodeLength, 10,
                                    QLatin1Char('0'));
}

// Multiplies each item by one plus the tax rate, so it may run only once per invoice; a second run
// would add the tax again.
void StateTaxIncluded(EInvoice& invoice) {
    const double factor = 1 + Val(invoice.taxRate);
    QList<long long> amounts;
    long long sum = 0;
    for (EInvoiceItem& item : invoice.items) {
        item.unitPrice = Money(RoundHalfAway2(Val(item.unitPrice) * factor), 2);
        amounts << static_cast<long long>(FloorHalf(Val(item.amount) * factor));
        sum += amounts.last();
    }
    if (!amounts.isEmpty()) {
        // Rounding each item by itself can miss the total, and the largest item takes the
        // difference, where it shows least. Items of 105 and 42 make 147; with a total of 148 the
        // first becomes 106.
        const auto largest = std::max_element(amounts.begin(), amounts.end());
        *largest += invoice.totalAmount - sum;
    }
    for (qsizetype i = 0; i < amounts.size(); ++i) {
        invoice.items[i].amount = QString::number(amounts.at(i));
    }
    invoice.salesAmount = invoice.totalAmount;
    invoice.taxAmount = 0;
}

// A consumer's invoice carries the tax-included total as its sales amount, so the untaxed part is
// worked out from the total again.
long long QrSalesAmount(const EInvoice& invoice) {
    if (HasBusinessBuyer(invoice)) return invoice.salesAmount;
    return SplitTaxIncluded(invoice.totalAmount, Val(invoice.taxRate)).untaxed;
}
