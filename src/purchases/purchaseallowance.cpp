/*
 * Keeps supplier allowances in 進項折讓, each tied by serial number to its row in 進項.
 * ReadAllowedPurchase joins a purchase with the sums of its allowances that are not voided;
 * PurchaseAllowanceRefusal holds a typed allowance against what those sums leave.
 * StorePurchaseAllowance repeats both steps inside the transaction that inserts the row, so the
 * limit is tested on current figures and not on those loaded earlier. Voiding marks a row instead
 * of deleting it, which takes its amounts out of the sums while PurchaseAllowances goes on listing
 * it.
 */
#include "purchases/purchaseallowance.h"

#include <cmath>

#include "common/numbers.h"
#include "common/roc.h"
#include "db/database.h"
#include "db/dialect.h"
#include "db/schema.h"

namespace {

// Status that takes a row out of the sums below and stops it from being voided again.
const QString kVoid = QStringLiteral("作廢");
// Far beyond any purchase the entry window can store, and within the media file's fields.
constexpr double kLargestAmount = 1e9;

// The value of a text that is a whole number from `least` up, or nothing.
std::optional<double> Whole(const QString& text, double least) {
    // With a least value of 1, "12.5" fails because its floor is 12, "0" fails as too small and
    // "1" passes; with a least value of 0, "0" passes too.
    if (!IsNumber(text)) return std::nullopt;
    const double value = Val(text);
    if (value < least || value >= kLargestAmount || value != std::floor(value)) return std::nullopt;
    return value;
}

bool IsRocDate(const QString& text) {
    // The year is also tested by itself because StorePurchaseAllowance writes that part into a
    // column of its own.
    return RealRocDate(text).has_value() && IsValidYearText(text.section(u'-', 0, 0));
}

// In a transaction the purchase is this till's until the commit: another till's allowance on it
// waits and then counts this one's.
std::optional<AllowedPurchase> ReadAllowedPurchase(Db& db, const QString& serial) {
    // LoadAllowedPurchase opens no transaction, so its read carries no lock clause.
    RowReader purchase(db,
                       QStringLiteral("SELECT 流水號, 發票日期, 字軌, 發票八碼, 廠商, 廠商統編, "
                                      "未稅, 稅金, 稅率 FROM 進項 WHERE 流水號 = ?") +
                           (db.inTransaction() ? RowLock(db.engine()) : QString()),
                       {serial.toLongLong()});
    if (!purchase.next()) return std::nullopt;
    AllowedPurchase p{purchase.text(0),   purchase.text(1),   purchase.text(2),
                      purchase.text(3),   purchase.text(4),   purchase.text(5),
                      purchase.number(6), purchase.number(7), purchase.number(8)};
    // A sum without GROUP BY gives one row even for a purchase with no allowances, and its sums
    // are then NULL.
    RowReader allowed(
        db,
        QStringLiteral("SELECT SUM(未稅), SUM(稅金) FROM 進項折讓 WHERE 進項流水號 = ? "
                       "AND 狀態 <> ?"),
        {serial.toLongLong(), kVoid});
    if (allowed.next()) {
        p.allowedUntaxed = allowed.number(0);
        p.allowedTax = allowed.number(1);
    }
    return p;
}

}  // namespace

std::optional<AllowedPurchase> LoadAllowedPurchase(const Books& books, const QString& serial) {
    Db db(books);
    return ReadAllowedPurchase(db, serial);
}

QString PurchaseAllowanceRefusal(const AllowedPurchase& purchase,
                                 const PurchaseAllowanceInput& input) {
    // Must stay ahead of the comparison below, which dereferences RealRocDate(input.date) without
    // testing it.
    if (!IsRocDate(input.date)) return QStringLiteral("折讓日期不正確, 例如 115-03-07");
    // A stored invoice date that is not a real date skips the comparison; an allowance on the
    // invoice day itself is accepted.
    const auto purchaseDay = RealRocDate(purchase.date);
    if (purchaseDay && *RealRocDate(input.date) < *purchaseDay) {
        return QStringLiteral("折讓日期不可早於發票日期 %1").arg(purchase.date);
    }
    const auto untaxed = Whole(input.untaxed, 1);
    if (!untaxed) return QStringLiteral("折讓金額 (未稅) 必須是大於 0 的整數");
    const auto tax = Whole(input.tax, 0);
    if (!tax) return QStringLiteral("折讓稅額必須是 0 以上的整數");
    // With 1000 untaxed and 300 already allowed, 700 is left: 700 passes and 701 is refused.
    const double untaxedLeft = purchase.untaxed - purchase.allowedUntaxed;
    if (*untaxed > untaxedLeft) {
        // The floor of zero keeps a negative remainder out of the message.
        return QStringLiteral("折讓金額超過這張發票的未稅金額減去已折讓的金額, 最多 %1")
            .arg(WholeText(std::max(untaxedLeft, 0.0)));
    }
    // The tax has its own limit and is not compared with the rate, so a supplier's figure that
    // differs from SuggestedAllowanceTax can still be entered.
    const double taxLeft = purchase.tax - purchase.allowedTax;
    if (*tax > taxLeft) {
        return QStringLiteral("折讓稅額超過這張發票的稅額減去已折讓的稅額, 最多 %1")
            .arg(WholeText(std::max(taxLeft, 0.0)));
    }
    return {};
}

QString SuggestedAllowanceTax(const AllowedPurchase& purchase, const QString& untaxed) {
    if (!IsNumber(untaxed)) return {};
    // At a rate of 0.05 an amount of 333 gives 16.65, suggested as 17.
    return WholeText(FloorHalf(Val(untaxed) * purchase.rate));
}

AllowanceStoreResult StorePurchaseAllowance(const Books& books, const QString& purchaseSerial,
                                            const PurchaseAllowanceInput& input) {
    try {
        Db db(books);
        // Has to be open before the purchase is read, since ReadAllowedPurchase adds its row lock
        // only inside a transaction. Both refusals return before anything is written.
        Transaction transaction(db);
        const std::optional<AllowedPurchase> purchase = ReadAllowedPurchase(db, purchaseSerial);
        if (!purchase) {
            return {AllowanceStoreOutcome::Refused, QStringLiteral("這張進貨發票已經不存在")};
        }
        if (const QString refusal = PurchaseAllowanceRefusal(*purchase, input);
            !refusal.isEmpty()) {
            return {AllowanceStoreOutcome::Refused, refusal};
        }
        // The year and period come from the allowance's own date, not the invoice's: 115-03-07 is
        // filed by year 115 and month 03.
        const QString month = input.date.section(u'-', 1, 1);
        // The values are bound by position, so they must keep the order of
        // PurchaseAllowanceColumns(). Track, number and supplier are copied from the purchase row,
        // not from what was typed.
        db.exec(QStringLiteral("INSERT INTO 進項折讓 (%1) VALUES (%2)")
                    .arg(ColumnList(PurchaseAllowanceColumns()),
                         Placeholders(PurchaseAllowanceColumns().size())),
                {BoundText(input.date), input.date.section(u'-', 0, 0), PeriodOfMonthText(month),
                 purchase->serial.toLongLong(), BoundText(purchase->track.toUpper()),
                 BoundText(purchase->number), BoundText(purchase->supplier),
                 BoundText(purchase->supplierNumber), Val(input.untaxed), Val(input.tax),
                 QStringLiteral(""), QStringLiteral("")});
        transaction.commit();
    } catch (const DbError& error) {
        return {AllowanceStoreOutcome::Failed,
                QStringLiteral("折讓沒有存入。\n") + error.message()};
    }
    return {AllowanceStoreOutcome::Stored, QStringLiteral("折讓已存入")};
}

QList<PurchaseAllowanceRow> PurchaseAllowances(const Books& books, const QString& purchaseSerial) {
    Db db(books);
    QList<PurchaseAllowanceRow> rows;
    for (const QStringList& r :
         TextRows(db,
                  QStringLiteral("SELECT 流水號, 折讓日期, 未稅, 稅金, 狀態 FROM 進項折讓 "
                                 "WHERE 進項流水號 = ? ORDER BY 折讓日期, 流水號"),
                  {purchaseSerial.toLongLong()}, 5)) {
        // Takes the cells in the order the SELECT names them.
        rows << PurchaseAllowanceRow{r.at(0), r.at(1), r.at(2), r.at(3), r.at(4)};
    }
    return rows;
}

bool VoidPurchaseAllowance(const Books& books, const QString& allowanceSerial,
                           const QString& date) {
    Db db(books);
    // The status condition sits in the UPDATE itself, so a second call changes no row, returns
    // false and leaves the first voiding date in place.
    return db.change(
               QStringLiteral("UPDATE 進項折讓 SET 狀態 = ?, 作廢日期 = ? WHERE 流水號 = ? AND "
                              "狀態 <> ?"),
               {kVoid, BoundText(date), allowanceSerial.toLongLong(), kVoid}) == 1;
}
