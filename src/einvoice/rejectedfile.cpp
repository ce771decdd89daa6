/*
 * Works out why the upload client may have refused a message file and puts it into words for the
 * operator. The file is read into a flat list of leaves, and its root element picks the set of
 * checks: an issued invoice is rebuilt and put through the program's own invoice check plus a few
 * more, while a void or a blank-number message is checked leaf by leaf. The findings are joined
 * into one line. When there are none, the text points to the client's own logs instead.
 */
#include <QDir>
#include <QRegularExpression>
#include <cmath>

#include "einvoice/messageleaves.h"
#include "einvoice/messages.h"
#include "einvoice/migfields.h"
#include "einvoice/uploadstatus.h"

namespace {

// An unknown or missing code counts as taxable, so the sales amount is then read from SalesAmount.
EInvoiceTax TaxOfCode(const QString& code) {
    if (code == Mig::kTaxZeroRated) return EInvoiceTax::ZeroRated;
    if (code == Mig::kTaxExempt) return EInvoiceTax::Exempt;
    return EInvoiceTax::Taxable;
}

QStringList InvoiceFindings(const MessageLeaves& read) {
    EInvoice invoice;
    const auto v = [&read](const char* key) { return read.value(QString::fromLatin1(key)); };
    invoice.number = v("Main/InvoiceNumber");
    invoice.issued =
        QDateTime(QDate::fromString(v("Main/InvoiceDate"), QStringLiteral("yyyyMMdd")),
                  QTime::fromString(v("Main/InvoiceTime"), QStringLiteral("HH:mm:ss")));
    invoice.seller = {v("Seller/Identifier"), v("Seller/Name"), v("Seller/Address")};
    invoice.buyer = {v("Buyer/Identifier"), v("Buyer/Name"), v("Buyer/Address")};
    invoice.mainRemark = v("Main/MainRemark");
    invoice.customsMark = v("Main/CustomsClearanceMark");
    invoice.randomCode = v("Main/RandomNumber");
    invoice.zeroTaxReason = v("Main/ZeroTaxRateReason");
    double itemSum = 0;
    for (const auto& [key, value] : read.leaves) {
        // A Description leaf opens a new item and the leaves after it fill that item, so this
        // relies on the leaves being in file order. Leaves before the first description have no
        // item to go to and are skipped.
        if (key == u"ProductItem/Description") invoice.items.append({value, {}, {}, {}});
        if (invoice.items.isEmpty()) continue;
        EInvoiceItem& item = invoice.items.last();
        if (key == u"ProductItem/Quantity") item.quantity = value;
        if (key == u"ProductItem/UnitPrice") item.unitPrice = value;
        if (key == u"ProductItem/Amount") {
            item.amount = value;
            itemSum += value.toDouble();
        }
    }
    invoice.tax = TaxOfCode(v("Amount/TaxType"));
    invoice.taxRate = v("Amount/TaxRate");
    // The sales amount sits in a different element for each tax type, so the type must be known
    // before the amount is read.
    const QString salesField =
        invoice.tax == EInvoiceTax::ZeroRated ? QStringLiteral("ZeroTaxSalesAmount")
        : invoice.tax == EInvoiceTax::Exempt  ? QStringLiteral("FreeTaxSalesAmount")
                                              : QStringLiteral("SalesAmount");
    invoice.salesAmount = read.value(QStringLiteral("Amount/") + salesField).toLongLong();
    invoice.taxAmount = v("Amount/TaxAmount").toLongLong();
    invoice.totalAmount = v("Amount/TotalAmount").toLongLong();

    QStringList findings;
    const QString refusal = EInvoiceRefusal(invoice);
    if (!refusal.isEmpty()) findings << refusal;
    if (!invoice.issued.isValid()) findings << QStringLiteral("發票日期或時間不正確");
    // Item amounts may carry decimals while the sales amount is whole, so the sum is rounded
    // first: 33.3 and 66.6 add up to 99.9 and agree with 100.
    if (std::llround(itemSum) != invoice.salesAmount) {
        findings << QStringLiteral("明細小計加總%1與銷售額%2不符")
                        .arg(MessageDecimal(QString::number(itemSum, 'f', 7)))
                        .arg(invoice.salesAmount);
    }
    for (const EInvoiceItem& item : invoice.items) {
        // A missing or unreadable quantity also converts to 0 and is reported. The first such item
        // is enough, so the loop stops there.
        if (item.quantity.toDouble() == 0) {
            findings << QStringLiteral("明細數量不可為零 (") + item.description + u')';
            break;
        }
    }
    if (invoice.totalAmount == 0) findings << QStringLiteral("發票總金額不可為零");
    return findings;
}

QStringList VoidFindings(const MessageLeaves& read) {
    QStringList findings;
    const auto v = [&read](const char* key) {
        return read.value(QStringLiteral("CancelInvoice/") + QString::fromLatin1(key));
    };
    if (!QRegularExpression(QStringLiteral("^[A-Z]{2}[0-9]{8}$"))
             .match(v(Mig::F0501::kCancelInvoiceNumber))
             .hasMatch()) {
        findings << QStringLiteral("作廢的發票號碼不正確");
    }
    // Both dates are checked separately, and the finding names the element that is wrong.
    for (const char* date : {Mig::F0501::kInvoiceDate, Mig::F0501::kCancelDate}) {
        if (!QDate::fromString(v(date), QStringLiteral("yyyyMMdd")).isValid()) {
            findings << QStringLiteral("日期不正確: ") + QString::fromLatin1(date);
        }
    }
    const QString reason = CancelReasonRefusal(v(Mig::F0501::kCancelReason));
    if (!reason.isEmpty()) findings << reason;
    return findings;
}

QStringList BlankFindings(const MessageLeaves& read) {
    QStringList findings;
    QString begin;
    // An end number is paired with the last begin number met before it, so the begin leaf has to
    // come first in its range.
    for (const auto& [key, value] : read.leaves) {
        if (key.endsWith(u"/InvoiceBeginNo")) begin = value;
        if (!key.endsWith(u"/InvoiceEndNo")) continue;
        // Both ends need eight characters before they are compared as numbers: 00000100 to
        // 00000149 passes, 00000149 to 00000100 or a shortened 100 is reported.
        const bool eight = begin.size() == 8 && value.size() == 8;
        if (!eight || begin.toLongLong() > value.toLongLong()) {
            findings << QStringLiteral("空白號碼區間不正確: ") + begin + u'-' + value;
        }
    }
    // Reached with an empty begin only when no end number was met either, since an end without a
    // begin has already failed the length check.
    if (findings.isEmpty() && begin.isEmpty()) findings << QStringLiteral("沒有空白號碼區間");
    return findings;
}

}  // namespace

// A file that cannot be parsed gives the parser's reason alone. A root that none of the checks
// knows gives no findings and so ends in the pointer to the logs.
QString ExplainRejectedFile(const QString& path, const UploadHome& uploadHome) {
    const MessageLeaves read = ReadMessageLeaves(path);
    QStringList findings;
    if (!read.error.isEmpty()) {
        findings << QStringLiteral("檔案無法解析 (") + read.error + u')';
    } else if (read.root == QLatin1String(Mig::F0401::kRoot)) {
        findings = InvoiceFindings(read);
    } else if (read.root == QLatin1String(Mig::F0501::kRoot)) {
        findings = VoidFindings(read);
    } else if (read.root == QLatin1String(Mig::E0402::kRoot)) {
        findings = BlankFindings(read);
    }
    if (!findings.isEmpty()) return findings.join(QStringLiteral("; "));
    return QStringLiteral(
               "本程式的檢查沒有發現問題, 原因請看上傳程式自己的紀錄 (上傳程式的"
               "系統事件紀錄, 及其目錄 ") +
           QDir::toNativeSeparators(uploadHome.home) + QStringLiteral(" 下的log記錄檔)");
}
