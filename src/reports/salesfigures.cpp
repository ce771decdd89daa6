/*
 * Sums the issued invoices of a range into the figures behind the sales charts. One pass over the
 * sales rows feeds four groupings at once: tax type, day or month, customer and item name. Voided
 * rows are only counted. Afterwards the items and customers are ranked and cut to the largest, and
 * the allowances dated in the range are added beside the tax types they belong to.
 */
#include "reports/salesfigures.h"

#include <QHash>
#include <QMap>
#include <algorithm>

#include "common/roc.h"
#include "db/database.h"
#include "reports/periodallowances.h"
#include "reports/salesrange.h"

namespace {

// The order matters: the position here is the index into byTaxType, and position 0 is the taxable
// type, the one whose tax is counted.
const QStringList& IssuedTypes() {
    static const QStringList types{QStringLiteral("應稅"), QStringLiteral("零稅"),
                                   QStringLiteral("免稅")};
    return types;
}

void Add(SalesLine& line, double untaxed, double tax) {
    ++line.invoices;
    line.untaxed += untaxed;
    line.tax += tax;
}

// The lines by amount, largest first (then by name, so that equal amounts keep one order); those
// past kTopCount are summed into rest, with their count as its invoices.
QList<SalesLine> Ranked(const QHash<QString, SalesLine>& lines, SalesLine* rest,
                        const QString& restLabel) {
    QList<SalesLine> ranked = lines.values();
    // A hash gives its values in no fixed order, so ties need a full ordering; the detail
    // separates customers of the same name.
    std::sort(ranked.begin(), ranked.end(), [](const SalesLine& a, const SalesLine& b) {
        if (a.untaxed != b.untaxed) return a.untaxed > b.untaxed;
        return a.label == b.label ? a.detail < b.detail : a.label < b.label;
    });
    *rest = SalesLine{restLabel};
    // With 23 lines, those at 20 to 22 go into rest, whose invoices then reads 3; with 20 or
    // fewer, rest stays at zero.
    for (qsizetype i = kTopCount; i < ranked.size(); ++i) {
        ++rest->invoices;
        rest->quantity += ranked.at(i).quantity;
        rest->untaxed += ranked.at(i).untaxed;
        rest->tax += ranked.at(i).tax;
    }
    if (ranked.size() > kTopCount) ranked.resize(kTopCount);
    return ranked;
}

QDate BucketOf(const QDate& day, SalesBy by) {
    if (!day.isValid()) return {};
    // A month is stood for by its first day, so all its dates share one key.
    return by == SalesBy::Day ? day : QDate(day.year(), day.month(), 1);
}

QString BucketLabel(const QDate& bucket, SalesBy by) {
    if (!bucket.isValid()) return QStringLiteral("(無日期)");
    // Dropping the last three characters turns 115-11-01 into 115-11.
    return by == SalesBy::Day ? RocDate(bucket) : RocDate(bucket).left(RocDate(bucket).size() - 3);
}

}  // namespace

SalesLine SalesFigures::total() const {
    SalesLine all{QStringLiteral("合計")};
    // Built from the tax types, so voids are not in it; allowances are not taken off.
    for (const TaxTypeFigures& t : byTaxType) {
        all.invoices += t.invoices;
        all.untaxed += t.untaxed;
        all.tax += t.tax;
    }
    return all;
}

SalesFigures ReadSalesFigures(const Books& books, const SalesRange& range, SalesBy by) {
    SalesFigures figures;
    for (const QString& type : IssuedTypes()) figures.byTaxType << TaxTypeFigures{type};

    QMap<QDate, SalesLine> times;
    // Every day or month gets a line beforehand, so those without sales show as zero. The range
    // must be sound, since the loop steps from its first day to its last. By month, 115-11-20 to
    // 116-01-05 gives 115-11, 115-12 and 116-01.
    for (QDate day = BucketOf(range.firstDay(), by); day <= range.lastDay();
         day = by == SalesBy::Day ? day.addDays(1) : day.addMonths(1)) {
        times.insert(day, SalesLine{BucketLabel(day, by)});
    }
    QHash<QString, SalesLine> items, customers;

    QString columns = QStringLiteral("發票日期, 客戶名稱, 客戶統編, 狀態, 未稅, 稅金");
    for (int n = 1; n <= 6; ++n) columns += QStringLiteral(", 品名%1, 數量%1, 小計%1").arg(n);
    const RangeCondition where = RangeRows(range, QStringLiteral("發票日期"));
    QVariantList values = where.values;
    // Bound in the order of the placeholders: the range's values first, then the four status
    // words.
    values << IssuedTypes().at(0) << IssuedTypes().at(1) << IssuedTypes().at(2)
           << QStringLiteral("作廢");
    Db db(books);
    RowReader rows(db,
                   QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM 銷項 WHERE ") +
                       where.sql + QStringLiteral(" AND 狀態 IN (?, ?, ?, ?)"),
                   values);
    while (rows.next()) {
        const qsizetype type = IssuedTypes().indexOf(rows.text(3));
        // The query lets in just the three issued types and the void word, so a row not found
        // among the types is a void.
        if (type < 0) {
            ++figures.voided;
            continue;
        }
        const double untaxed = rows.number(4), tax = rows.number(5);
        // As the tax return has it: only a taxable sale's tax counts.
        TaxTypeFigures& t = figures.byTaxType[type];
        ++t.invoices;
        t.untaxed += untaxed;
        if (type == 0) t.tax += tax;

        const QDate bucket = BucketOf(RealRocDate(rows.text(0)).value_or(QDate()), by);
        // A period picks rows by their year and period columns, so a date may lie outside the
        // prepared days or be unreadable. Such a row gets a line of its own; the one without a
        // date sorts first, as an invalid QDate is the lowest key.
        auto time = times.find(bucket);
        if (time == times.end()) time = times.insert(bucket, SalesLine{BucketLabel(bucket, by)});
        Add(*time, untaxed, tax);

        const QString name = rows.text(1), number = rows.text(2);
        // The prefixes keep a customer named 123 apart from one whose business number is 123. With
        // a number, differing names fall into one line, labelled with the name read first.
        const QString customerKey = number.isEmpty() ? u'n' + name : u'#' + number;
        auto customer = customers.find(customerKey);
        if (customer == customers.end()) {
            customer = customers.insert(
                customerKey,
                SalesLine{name.isEmpty() && number.isEmpty() ? QStringLiteral("(未填客戶)") : name,
                          number});
        }
        Add(*customer, untaxed, tax);

        for (int slot = 0; slot < 6; ++slot) {
            // Six columns come before the item triples, so slot 2 reads columns 12, 13 and 14.
            const QString item = rows.text(6 + 3 * slot);
            if (item.isEmpty()) continue;
            SalesLine& line = items[item];
            line.label = item;
            ++line.invoices;
            line.quantity += rows.number(7 + 3 * slot);
            line.untaxed += rows.number(8 + 3 * slot);
        }
    }
    // The map is keyed by date, so its values are already in time order.
    figures.byTime = times.values();
    figures.byItem = Ranked(items, &figures.otherItems, QStringLiteral("其他品名"));
    figures.byCustomer = Ranked(customers, &figures.otherCustomers, QStringLiteral("其他客戶"));

    for (const PeriodAllowance& a : SaleAllowancesIn(db, range)) {
        const qsizetype type = IssuedTypes().indexOf(a.taxKind);
        // Skips an allowance whose original is voided or not in the books, as its type is then
        // none of the three.
        if (type < 0) continue;
        // Kept apart from the sales: 1000 sold with 100 allowed leaves untaxed at 1000 and makes
        // netUntaxed() 900.
        figures.byTaxType[type].allowanceUntaxed += a.untaxed;
        if (type == 0) figures.byTaxType[type].allowanceTax += a.tax;
    }
    return figures;
}
