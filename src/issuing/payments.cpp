/*
 * Checks, stores and reads back how an invoice was paid, split over payment methods, with the cash
 * handed over and the change. RecordPayment does the writing: inside one transaction it reads the
 * invoice, runs PaymentRefusal against the stored total, removes earlier payment rows and adds one
 * row for each method with an amount. PaymentOfSale reads those rows back and PaymentSummary puts
 * them into words. The table stores the words of PayMethodWord, so if one is changed, older rows
 * read back as 其他.
 */
#include "issuing/payments.h"

#include <QTime>
#include <cmath>

#include "common/numbers.h"
#include "common/roc.h"
#include "core/program.h"
#include "db/database.h"
#include "db/schema.h"

namespace {

// The books' amounts are whole dollars; a payment is typed as the customer hands it over.
std::optional<double> WholeAmount(const QString& text) {
    const QString trimmed = text.trimmed();
    // A blank box counts as zero, so unused methods can be left empty; no value at all means the
    // text is refused.
    if (trimmed.isEmpty()) return 0.0;
    if (!IsNumber(trimmed)) return std::nullopt;
    const double value = Val(trimmed);
    // Whole amounts from 0 to 1e10 pass: 150 does, 150.5 and -1 do not. A double holds whole
    // numbers of this size exactly, which is why the sums further down can be compared directly.
    if (value < 0 || value != std::floor(value) || value > 1e10) return std::nullopt;
    return value;
}

// Text that WholeAmount refuses counts as 0 here, so the amounts have to be checked before this
// result is relied on.
double CashOf(const PaymentInput& input) {
    for (const auto& [method, text] : input.amounts) {
        if (method == PayMethod::Cash) return WholeAmount(text).value_or(0);
    }
    return 0;
}

}  // namespace

// This order is also the order in which RecordPayment adds its rows and PaymentOfSale lists its
// parts. A method left out here would be neither stored nor recognised by its word.
const QList<PayMethod>& PayMethods() {
    static const QList<PayMethod> methods{PayMethod::Cash, PayMethod::Card, PayMethod::Mobile,
                                          PayMethod::Voucher, PayMethod::Other};
    return methods;
}

QString PayMethodWord(PayMethod method) {
    switch (method) {
        case PayMethod::Cash:
            return QStringLiteral("現金");
        case PayMethod::Card:
            return QStringLiteral("信用卡");
        case PayMethod::Mobile:
            return QStringLiteral("行動支付");
        case PayMethod::Voucher:
            return QStringLiteral("禮券");
        case PayMethod::Other:
            break;
    }
    return QStringLiteral("其他");
}

std::optional<PayMethod> PayMethodOf(const QString& word) {
    for (PayMethod method : PayMethods()) {
        if (PayMethodWord(method) == word) return method;
    }
    return std::nullopt;
}

double SalePayment::amountOf(PayMethod method) const {
    for (const auto& [m, amount] : parts) {
        if (m == method) return amount;
    }
    return 0;
}

QString PaymentRefusal(const PaymentInput& input, double invoiceTotal) {
    double sum = 0;
    for (const auto& [method, text] : input.amounts) {
        const std::optional<double> amount = WholeAmount(text);
        if (!amount) return PayMethodWord(method) + QStringLiteral("的金額只能輸入不小於零的整數");
        sum += *amount;
    }
    // The parts must meet the total exactly: 100 in cash and 50 by card pay 150, not 149. Cash
    // handed over beyond the cash part belongs in the tendered box, not in the amounts.
    if (sum != invoiceTotal) {
        return QStringLiteral("付款合計") + WholeText(sum) + QStringLiteral("元, 與發票金額") +
               WholeText(invoiceTotal) + QStringLiteral("元不符");
    }
    const std::optional<double> tendered = WholeAmount(input.tendered);
    if (!tendered) return QStringLiteral("收現金額只能輸入不小於零的整數");
    // A blank tendered box has been read as zero by now, so the two checks below look at its text
    // as well. Blank is accepted and means that no change is worked out.
    const double cash = CashOf(input);
    if (!input.tendered.trimmed().isEmpty() && cash == 0) {
        return QStringLiteral("沒有現金付款, 不必輸入收現金額");
    }
    if (!input.tendered.trimmed().isEmpty() && *tendered < cash) {
        return QStringLiteral("收現金額") + WholeText(*tendered) + QStringLiteral("元不夠付現金") +
               WholeText(cash) + QStringLiteral("元");
    }
    return {};
}

double ChangeOf(const PaymentInput& input) {
    const double cash = CashOf(input);
    const double tendered = WholeAmount(input.tendered).value_or(0);
    // Cash of 150 with 200 tendered gives 50. The lower limit of zero matters for input that
    // PaymentRefusal has not passed, where the tendered sum may be less than the cash.
    return input.tendered.trimmed().isEmpty() || cash == 0 ? 0 : std::max(0.0, tendered - cash);
}

// Gives 0 for a number without a row, so a caller that must tell this from a zero total reads the
// row first, as RecordPayment does.
double InvoiceTotal(Db& db, const InvoiceKey& invoice) {
    RowReader sum(db,
                  QStringLiteral("SELECT 含稅 FROM 銷項 WHERE 年度=? AND 月份=? AND 字軌=? AND "
                                 "發票八碼=?"),
                  {invoice.year, invoice.period, invoice.track, invoice.number});
    return sum.next() ? sum.number(0) : 0;
}

// Prefers the invoice on screen and otherwise tries the number just before it in the same book:
// with 12345678 still blank, 12345677 is taken if it is issued. It goes back one number and no
// further.
std::optional<InvoiceKey> InvoiceToBePaid(Db& db, const InvoiceKey& onScreen) {
    const auto issued = [&db](const InvoiceKey& key) {
        const std::optional<StoredInvoice> row = ReadInvoiceRow(db, key);
        return row && IsIssuedStatus(row->status);
    };
    if (issued(onScreen)) return onScreen;
    const long long number = onScreen.number.toLongLong();
    // Text that is not a number converts to 0, so this stops both such text and 00000000, which
    // has no number before it.
    if (number <= 0) return std::nullopt;
    InvoiceKey before = onScreen;
    before.number = EightDigit(number - 1);
    if (issued(before)) return before;
    return std::nullopt;
}

PaymentOutcome RecordPayment(Db& db, const PaymentInput& input, const QString& till) {
    // Opened before the invoice is read, so the status and total that are checked belong to the
    // same transaction as the rows written. The refusals below return before anything is changed.
    Transaction transaction(db);
    const std::optional<StoredInvoice> row = ReadInvoiceRow(db, input.invoice);
    if (!row) return {QStringLiteral("找不到這張發票")};
    if (!IsIssuedStatus(row->status)) {
        return {QStringLiteral("這張發票是") + row->status + QStringLiteral(", 不能收款")};
    }
    if (QString refusal = PaymentRefusal(input, InvoiceTotal(db, input.invoice));
        !refusal.isEmpty())
        return {refusal};
    const QVariantList key{input.invoice.year, input.invoice.period, input.invoice.track,
                           input.invoice.number};
    // Recording a payment again replaces the earlier one. Without this, PaymentOfSale would add
    // the old and the new amounts together.
    db.exec(QStringLiteral("DELETE FROM 付款 WHERE 年度=? AND 月份=? AND 字軌=? AND 發票八碼=?"),
            key);
    const double change = ChangeOf(input);
    const double cash = CashOf(input);
    const QString time = QTime::currentTime().toString(QStringLiteral("HH:mm:ss"));
    RowInserter inserter(db, QStringLiteral("付款"), PaymentColumns());
    for (PayMethod method : PayMethods()) {
        double amount = 0;
        for (const auto& [m, text] : input.amounts) {
            if (m == method) amount = WholeAmount(text).value_or(0);
        }
        // Methods without an amount get no row. An invoice with a total of 0 therefore stores
        // none, and PaymentOfSale later finds no payment for it.
        if (amount == 0) continue;
        const bool isCash = method == PayMethod::Cash;
        // The values must follow the order of PaymentColumns. Cash of 150 paid with 200 stores
        // 150, 200 and 50; with a blank tendered box the received sum equals the cash. Other
        // methods store zero for both.
        inserter.add(QVariantList(key)
                     << PayMethodWord(method) << amount << (isCash ? cash + change : 0.0)
                     << (isCash ? change : 0.0) << TodayRoc() << time << till);
    }
    inserter.finish();
    transaction.commit();
    // The empty text marks success; the refusals above put their words in its place.
    return {{}, change};
}

std::optional<SalePayment> PaymentOfSale(Db& db, const InvoiceKey& invoice) {
    RowReader rows(
        db,
        QStringLiteral("SELECT 付款方式,金額,收款,找零 FROM 付款 WHERE 年度=? AND 月份=? "
                       "AND 字軌=? AND 發票八碼=?"),
        {invoice.year, invoice.period, invoice.track, invoice.number});
    SalePayment payment;
    QList<std::pair<PayMethod, double>> found;
    while (rows.next()) {
        // An unknown word is counted as 其他, so its amount still shows up in the payment.
        const PayMethod method = PayMethodOf(rows.text(0)).value_or(PayMethod::Other);
        found.append({method, rows.number(1)});
        if (method == PayMethod::Cash) {
            payment.tendered = rows.number(2);
            payment.change = rows.number(3);
        }
    }
    if (found.isEmpty()) return std::nullopt;
    // The query sets no order, so the parts are put in the order of PayMethods here. Rows that
    // share a method are added up, and a sum of zero is left out.
    for (PayMethod method : PayMethods()) {
        double amount = 0;
        for (const auto& [m, value] : found) {
            if (m == method) amount += value;
        }
        if (amount != 0) payment.parts.append({method, amount});
    }
    return payment;
}

QString PaymentSummary(const SalePayment& payment) {
    QStringList parts;
    for (const auto& [method, amount] : payment.parts) {
        QString part = PayMethodWord(method) + u' ' + WholeText(amount);
        // Gives, for example, 現金 150 (收 200 找 50). When there was no change, the amount stands
        // alone.
        if (method == PayMethod::Cash && payment.change > 0) {
            part += QStringLiteral(" (收 ") + WholeText(payment.tendered) + QStringLiteral(" 找 ") +
                    WholeText(payment.change) + u')';
        }
        parts << part;
    }
    return parts.join(QStringLiteral("、"));
}

QString ChangeDisplayText(double change) {
    return QStringLiteral("找零 ") + WholeText(change);
}

// Track and number run together, as in 收款--AB12345678(信用卡 100).
QString PaymentLoggedMessage(const InvoiceKey& invoice, const SalePayment& payment) {
    return QStringLiteral("收款--") + invoice.track + invoice.number + u'(' +
           PaymentSummary(payment) + u')';
}
