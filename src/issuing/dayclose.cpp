/*
 * Adds up a day's or a shift's takings for one till or all tills, words them as fixed-width lines
 * and records a shift's close. A scope becomes SQL conditions with bound values, ComputeClose
 * fills the figures from sales, payments and allowances, and both the printed lines and the stored
 * row derive the expected cash from those figures. LastShiftEnd supplies the time a following
 * shift can count from. The operator's counts should pass DrawerCountRefusal first, because the
 * later steps convert them with Val and report no error.
 */
#include "issuing/dayclose.h"

#include "common/cp950.h"
#include "common/numbers.h"
#include "db/database.h"
#include "db/schema.h"

namespace {

// The conditions on the sales (alias s) of the scope, and their values.
struct Where {
    QString sql;
    QVariantList values;
};
// Each condition is appended together with its value, since the question marks are bound by
// position: with a till and a start time the values run date, till, since. The start is exclusive,
// so a sale stamped at exactly that second is left out.
Where SalesOfScope(const CloseScope& scope) {
    Where where{QStringLiteral("s.發票日期 = ?"), {scope.date}};
    if (!scope.till.isEmpty()) {
        where.sql += QStringLiteral(" AND s.收銀台 = ?");
        where.values << scope.till;
    }
    if (!scope.since.isEmpty()) {
        where.sql += QStringLiteral(" AND s.開立時間 > ?");
        where.values << scope.since;
    }
    return where;
}

// Expects the aliases s for the sale and p for the payment in the query that uses it.
const QString kSameInvoice = QStringLiteral(
    "s.年度 = p.年度 AND s.月份 = p.月份 AND s.字軌 = p.字軌 AND s.發票八碼 = p.發票八碼");

// Blank counts as 0, so an untouched field is accepted; text that is not a single number gives
// nullopt, which keeps it apart from a typed 0.
std::optional<double> Amount(const QString& text) {
    if (text.trimmed().isEmpty()) return 0.0;
    if (!IsSingleNumber(text)) return std::nullopt;
    return Val(text);
}

// The method an allowance is given back in: the sale's cash when it was paid in cash (or its
// payment was never recorded, as a cash sale's often is), else the first method it was paid in.
PayMethod RefundMethod(const QList<PayMethod>& paidWith) {
    // The empty check also keeps first() below from running on an empty list.
    if (paidWith.isEmpty() || paidWith.contains(PayMethod::Cash)) return PayMethod::Cash;
    return paidWith.first();
}

QString Line(const QString& label, const QString& value) {
    constexpr int kWidth = 32;
    // 日期 takes 4 columns and 115-03-16 takes 9, so 19 spaces fill the line to 32. Texts too long
    // for the width still get one space between them, and the line then runs over.
    const int gap = std::max(1, kWidth - Cp950Length(label) - Cp950Length(value));
    return label + QString(gap, u' ') + value;
}

QString Money(double amount) {
    return WholeText(amount);
}

}  // namespace

double CloseFigures::cashExpected(double cashFloat) const {
    // Voided payments are left out, as that cash was given back. A float of 1000 with 5000 paid in
    // cash and 300 refunded expects 5700; a method without an entry counts as 0.
    return cashFloat + paid.value(PayMethod::Cash) - refunded.value(PayMethod::Cash);
}

CountAndAmount CloseFigures::issuedTotal() const {
    CountAndAmount total;
    // Voided sales are kept outside this map, so the total does not include them.
    for (const CountAndAmount& kind : issued) {
        total.count += kind.count;
        total.amount += kind.amount;
    }
    return total;
}

CloseFigures ComputeClose(Db& db, const CloseScope& scope) {
    CloseFigures figures;
    const Where where = SalesOfScope(scope);
    {
        RowReader rows(db,
                       QStringLiteral("SELECT s.狀態, COUNT(*), SUM(s.含稅), "
                                      "SUM(CASE WHEN s.電子發票 = '1' THEN 1 ELSE 0 END) "
                                      "FROM 銷項 AS s WHERE ") +
                           where.sql +
                           QStringLiteral(" AND s.狀態 IN ('應稅','免稅','零稅','作廢') "
                                          "GROUP BY s.狀態"),
                       where.values);
        while (rows.next()) {
            const CountAndAmount kind{int(rows.number(1)), rows.number(2)};
            // A voided group must not reach the lines below, or it would count as issued and as
            // e-invoice or paper.
            if (rows.text(0) == u"作廢") {
                figures.voided = kind;
                continue;
            }
            figures.issued.insert(rows.text(0), kind);
            figures.eInvoices += int(rows.number(3));
            // Whatever is not flagged '1' is paper: ten sales with seven e-invoices add 7 above
            // and 3 here.
            figures.paper += kind.count - int(rows.number(3));
        }
    }
    {
        RowReader rows(db,
                       QStringLiteral("SELECT p.付款方式, s.狀態, SUM(p.金額) FROM 付款 AS p "
                                      "JOIN 銷項 AS s ON ") +
                           kSameInvoice + QStringLiteral(" WHERE ") + where.sql +
                           QStringLiteral(" GROUP BY p.付款方式, s.狀態"),
                       where.values);
        double paidForKept = 0;
        while (rows.next()) {
            // A word that is not a known method falls under Other, so several groups can land on
            // the same method; that is why the sums are added below and not assigned.
            const PayMethod method = PayMethodOf(rows.text(0)).value_or(PayMethod::Other);
            QMap<PayMethod, double>& into =
                rows.text(1) == u"作廢" ? figures.voidedPayments : figures.paid;
            into[method] += rows.number(2);
            if (rows.text(1) != u"作廢") paidForKept += rows.number(2);
        }
        // 1000 issued with 800 paid leaves 200; payments above the sales give 0, not a negative.
        // This needs the issued figures from the query before, so the two blocks cannot be
        // swapped.
        figures.unpaid = std::max(0.0, figures.issuedTotal().amount - paidForKept);
    }
    // Allowances made on the day for sales of the scope's till; each counted once.
    Where allowances{QStringLiteral("a.折讓日期 = ? AND a.狀態 <> '作廢'"), {scope.date}};
    if (!scope.till.isEmpty()) {
        allowances.sql += QStringLiteral(" AND s.收銀台 = ?");
        allowances.values << scope.till;
    }
    // A shift takes allowances by their own issue time, not the sale's, so one made now for an
    // earlier sale still belongs to this shift.
    if (!scope.since.isEmpty()) {
        allowances.sql += QStringLiteral(" AND a.開立時間 > ?");
        allowances.values << scope.since;
    }
    RowReader rows(db,
                   QStringLiteral("SELECT a.折讓單號, SUM(a.金額 + a.稅金), "
                                  "MIN(s.年度), MIN(s.月份), MIN(s.字軌), MIN(s.發票八碼) "
                                  "FROM 折讓 AS a JOIN 銷項 AS s ON s.字軌 = a.字軌 AND "
                                  "s.發票八碼 = a.發票八碼 AND s.發票日期 = a.發票日期 WHERE ") +
                       allowances.sql + QStringLiteral(" GROUP BY a.折讓單號"),
                   allowances.values);
    while (rows.next()) {
        // Grouping by number makes one row of an allowance with several lines: amounts 100 and 200
        // with taxes 5 and 10 arrive as 315 and count once.
        const double amount = rows.number(1);
        ++figures.allowances.count;
        figures.allowances.amount += amount;
        QList<PayMethod> paidWith;
        if (const std::optional<SalePayment> payment =
                PaymentOfSale(db, {rows.text(2), rows.text(3), rows.text(4), rows.text(5)})) {
            for (const auto& part : payment->parts) paidWith << part.first;
        }
        // When no payment was found the list is empty, and the refund goes to cash.
        figures.refunded[RefundMethod(paidWith)] += amount;
    }
    return figures;
}

QString LastShiftEnd(Db& db, const QString& date, const QString& till) {
    // MAX returns one row even when no shift matches, so a day without a close shows as an empty
    // value, not as a missing row.
    RowReader row(db,
                  QStringLiteral("SELECT MAX(結束時間) FROM 交班 WHERE 日期 = ? AND 收銀台 = ?"),
                  {date, till});
    return row.next() ? row.text(0) : QString();
}

// Blank fields pass as 0. The float is judged first, so when both are wrong its message is the one
// returned.
QString DrawerCountRefusal(const DrawerCount& count) {
    const std::optional<double> cashFloat = Amount(count.cashFloat);
    if (!cashFloat || *cashFloat < 0) return QStringLiteral("零用金只能輸入不小於零的數字");
    const std::optional<double> counted = Amount(count.counted);
    if (!counted || *counted < 0) return QStringLiteral("點算現金只能輸入不小於零的數字");
    return {};
}

QStringList CloseLines(const QString& title, const CloseScope& scope, const CloseFigures& f,
                       const DrawerCount& count, const QString& printedAt) {
    QStringList lines{title};
    lines << Line(QStringLiteral("日期"), scope.date);
    if (!scope.till.isEmpty()) lines << Line(QStringLiteral("收銀台"), scope.till);
    if (!scope.since.isEmpty()) lines << Line(QStringLiteral("開始於"), scope.since);
    lines << Line(QStringLiteral("列印時間"), printedAt);
    lines << QString(32, u'-');
    // The fixed list sets the order and also prints a type without sales, as 0張 with amount 0.
    for (const QString& type :
         {QStringLiteral("應稅"), QStringLiteral("零稅"), QStringLiteral("免稅")}) {
        const CountAndAmount kind = f.issued.value(type);
        lines << Line(
            type + QStringLiteral(" ") + QString::number(kind.count) + QStringLiteral("張"),
            Money(kind.amount));
    }
    const CountAndAmount total = f.issuedTotal();
    lines << Line(QStringLiteral("開立合計 ") + QString::number(total.count) + QStringLiteral("張"),
                  Money(total.amount));
    lines << Line(QStringLiteral("  電子發票/紙本"),
                  QString::number(f.eInvoices) + u'/' + QString::number(f.paper));
    lines << Line(QStringLiteral("作廢 ") + QString::number(f.voided.count) + QStringLiteral("張"),
                  Money(f.voided.amount));
    lines << Line(
        QStringLiteral("折讓 ") + QString::number(f.allowances.count) + QStringLiteral("張"),
        Money(f.allowances.amount));
    lines << QString(32, u'-');
    for (PayMethod method : PayMethods()) {
        // 2000 paid and 300 refunded shows 1700, with -300 on the line below it. Voided payments
        // are not part of the net and get their own line.
        const double net = f.paid.value(method) - f.refunded.value(method);
        if (net == 0 && f.voidedPayments.value(method) == 0) continue;
        lines << Line(PayMethodWord(method), Money(net));
        if (f.refunded.value(method) != 0) {
            lines << Line(QStringLiteral("  含折讓退回"), Money(-f.refunded.value(method)));
        }
        if (f.voidedPayments.value(method) != 0) {
            lines << Line(QStringLiteral("  作廢已退"), Money(f.voidedPayments.value(method)));
        }
    }
    if (f.unpaid != 0) lines << Line(QStringLiteral("未登錄付款"), Money(f.unpaid));
    lines << QString(32, u'-');
    const double cashFloat = Val(count.cashFloat);
    const double expected = f.cashExpected(cashFloat);
    lines << Line(QStringLiteral("零用金"), Money(cashFloat));
    lines << Line(QStringLiteral("應有現金"), Money(expected));
    // A blank count means not counted yet, so no difference is printed. 5650 counted against 5700
    // expected shows -50: a negative difference is missing cash.
    if (!count.counted.trimmed().isEmpty()) {
        const double counted = Val(count.counted);
        lines << Line(QStringLiteral("點算現金"), Money(counted));
        lines << Line(QStringLiteral("差額"), Money(counted - expected));
    }
    return lines;
}

int StoreShiftClose(Db& db, const CloseScope& scope, const CloseFigures& figures,
                    const DrawerCount& count, const QString& endTime, const QStringList& lines) {
    // Finding the next number and inserting the row share one transaction, which the commit below
    // ends.
    Transaction transaction(db);
    int shift = 1;
    {
        RowReader row(db,
                      QStringLiteral("SELECT MAX(班別) FROM 交班 WHERE 日期 = ? AND 收銀台 = ?"),
                      {scope.date, scope.till});
        // MAX over no rows still gives a row, and its NULL has to read as 0 for the first shift to
        // be number 1. After shifts 1 and 2 this gives 3.
        if (row.next()) shift = int(row.number(0)) + 1;
    }
    const double cashFloat = Val(count.cashFloat);
    const double expected = figures.cashExpected(cashFloat);
    const double counted = Val(count.counted);
    // The values stand in the order of ShiftCloseColumns; a column added there needs its value
    // here at the same place.
    db.exec(QStringLiteral("INSERT INTO 交班 (%1) VALUES (%2)")
                .arg(ColumnList(ShiftCloseColumns()), Placeholders(ShiftCloseColumns().size())),
            {scope.date, scope.till, shift, scope.since, endTime, cashFloat, expected, counted,
             counted - expected, lines.join(QStringLiteral("\r\n"))});
    transaction.commit();
    return shift;
}
