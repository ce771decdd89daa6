/*
 * Reads the allowances on sales and on purchases for a filing period or a stretch of days, leaving
 * voided ones out. The functions taking a year and period wrap them in a SalesRange and pass it
 * on, so both ways in share one query. Each query joins the allowances to their original vouchers
 * for the tax word. Sales item lines are then summed per allowance and original invoice, while
 * purchase rows are passed on one by one.
 */
#include "reports/periodallowances.h"

#include "db/database.h"
#include "reports/salesrange.h"

namespace {

// Whether two item lines of sales allowances count as one: one per allowance and original
// invoice (the sources leave open whether the media file has a record per allowance, per
// allowance and invoice, or per item line).
bool CountedTogether(const PeriodAllowance& a, const PeriodAllowance& b) {
    return a.id == b.id && a.date == b.date && a.track.compare(b.track, Qt::CaseInsensitive) == 0 &&
           a.number == b.number;
}

RangeCondition LiveAllowancesOf(const SalesRange& range) {
    // The void word goes last because both queries put its placeholder after the range's
    // condition, which itself brings two or four values.
    RangeCondition where = RangeRows(range, QStringLiteral("折讓日期"), QStringLiteral("a."));
    where.values << QStringLiteral("作廢");
    return where;
}

}  // namespace

QList<PeriodAllowance> SaleAllowancesOf(Db& db, const QString& year, const QString& period) {
    return SaleAllowancesIn(db, SalesRange::OfPeriod(year, period));
}

QList<PeriodAllowance> SaleAllowancesIn(Db& db, const SalesRange& range) {
    // The query tests for NULL separately, since NULL <> ? is not true in SQL and would drop
    // allowances without a status.
    const RangeCondition where = LiveAllowancesOf(range);
    QList<PeriodAllowance> allowances;
    // The original invoice is the sales row of the line's track, number and invoice date.
    RowReader q(db,
                QStringLiteral("SELECT a.折讓單號, a.折讓日期, a.字軌, a.發票八碼, s.客戶統編, "
                               "s.客戶名稱, s.狀態, a.金額, a.稅金, s.電子發票 FROM 折讓 a "
                               "LEFT JOIN 銷項 s ON s.字軌 = a.字軌 AND s.發票八碼 = a.發票八碼 "
                               "AND s.發票日期 = a.發票日期 WHERE ") +
                    where.sql +
                    QStringLiteral(" AND (a.狀態 IS NULL OR a.狀態 <> ?) ORDER BY a.折讓日期, "
                                   "a.折讓單號, a.字軌, a.發票八碼, a.序號"),
                where.values);
    while (q.next()) {
        PeriodAllowance line{q.text(0), q.text(1), q.text(2),   q.text(3),   q.text(4),
                             q.text(5), q.text(6), q.number(7), q.number(8), q.text(9) == u"1"};
        // Comparing with the last entry is enough because the rows come sorted by date, allowance
        // number, track and number. Lines of 100 and 200 untaxed become one of 300; the other
        // fields stay those of the first line.
        if (!allowances.isEmpty() && CountedTogether(allowances.last(), line)) {
            allowances.last().untaxed += line.untaxed;
            allowances.last().tax += line.tax;
        } else {
            allowances << line;
        }
    }
    return allowances;
}

QList<PeriodAllowance> PurchaseAllowancesOf(Db& db, const QString& year, const QString& period) {
    return PurchaseAllowancesIn(db, SalesRange::OfPeriod(year, period));
}

QList<PeriodAllowance> PurchaseAllowancesIn(Db& db, const SalesRange& range) {
    // The LEFT JOIN keeps an allowance whose purchase is not in the books.
    const RangeCondition where = LiveAllowancesOf(range);
    QList<PeriodAllowance> allowances;
    RowReader q(
        db,
        QStringLiteral("SELECT a.流水號, a.折讓日期, a.字軌, a.發票八碼, a.廠商統編, a.廠商, "
                       "p.稅別, a.未稅, a.稅金, p.憑證種類 FROM 進項折讓 a LEFT JOIN 進項 p "
                       "ON p.流水號 = a.進項流水號 WHERE ") +
            where.sql +
            QStringLiteral(" AND (a.狀態 IS NULL OR a.狀態 <> ?) ORDER BY a.折讓日期, a.字軌, "
                           "a.發票八碼, a.流水號"),
        where.values);
    while (q.next()) {
        PeriodAllowance allowance{q.text(0), q.text(1), q.text(2),   q.text(3),  q.text(4),
                                  q.text(5), q.text(6), q.number(7), q.number(8)};
        // Set by name because eInvoice, which stays false here, comes before it in the struct.
        allowance.voucher = q.text(9);
        allowances << allowance;
    }
    return allowances;
}
