#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "issuing/invoicerows.h"

class Db;

// How a customer pays: the words stored in 付款方式, in the order the windows list them.
enum class PayMethod { Cash, Card, Mobile, Voucher, Other };
const QList<PayMethod>& PayMethods();
QString PayMethodWord(PayMethod method);  // 現金, 信用卡, 行動支付, 禮券, 其他
std::optional<PayMethod> PayMethodOf(const QString& word);

// What the operator typed: an amount per method (empty for none) and, for cash, the amount
// handed over (empty: exactly the cash amount).
struct PaymentInput {
    InvoiceKey invoice;
    QList<std::pair<PayMethod, QString>> amounts;
    QString tendered;
};

// A sale's payment as stored.
struct SalePayment {
    QList<std::pair<PayMethod, double>> parts;  // in the order of PayMethods
    double tendered = 0;                        // cash handed over
    double change = 0;
    double amountOf(PayMethod method) const;
};

// The first reason the payment cannot be recorded against an invoice of that total, in the
// operator's words; empty when it can.
QString PaymentRefusal(const PaymentInput& input, double invoiceTotal);
// The change to give for the typed payment; 0 without cash.
double ChangeOf(const PaymentInput& input);

struct PaymentOutcome {
    QString refusal;  // empty when recorded
    double change = 0;
};
// The invoice's total with tax, 0 when it has no row. Throws DbError.
double InvoiceTotal(Db& db, const InvoiceKey& invoice);
// The invoice a payment is taken for: the one on screen when issued, else the one just before
// it, which is the one just printed. Throws DbError.
std::optional<InvoiceKey> InvoiceToBePaid(Db& db, const InvoiceKey& onScreen);
// Records the payment of an issued invoice, replacing one recorded before, all or nothing; the
// rows name the till that took it. Throws DbError.
PaymentOutcome RecordPayment(Db& db, const PaymentInput& input, const QString& till);
// The payment stored for the invoice, if any. Throws DbError.
std::optional<SalePayment> PaymentOfSale(Db& db, const InvoiceKey& invoice);

// "現金 200 (收 500 找 300)、信用卡 100": what the invoice screen shows of a payment.
QString PaymentSummary(const SalePayment& payment);
// The customer display's line for the change: "找零 NNN".
QString ChangeDisplayText(double change);
// The log line of a recorded payment.
QString PaymentLoggedMessage(const InvoiceKey& invoice, const SalePayment& payment);
