/*
 * Checks, totals, stores, searches and deletes purchases. A purchase is one row in 進項 with a fixed
 * set of item slots, plus one row in 留抵 for each item, linked to it by date, track and number.
 * StorePurchase runs PurchaseRefusal first and then writes all these rows in one transaction.
 * DeletePurchase removes them together with the purchase's voided allowances, and refuses while a
 * live one exists. Tax and voucher kinds are stored as the words given by TaxKindWord and
 * VoucherKindWord.
 */
#include "purchases/purchasestore.h"

#include <algorithm>
#include <cmath>

#include "common/businessnumber.h"
#include "common/cp950.h"
#include "common/numbers.h"
#include "common/roc.h"
#include "db/database.h"
#include "db/dialect.h"
#include "db/schema.h"
#include "db/tills.h"

namespace {

// The purchase row has numbered columns 品名1 to 品名6 and their companions, so this count is tied to
// the table.
constexpr int kItemSlots = 6;
// Single precision holds seven digits exactly; an eighth would be shown rounded.
constexpr double kLargestAmount = 9999999;

bool FitsTheBoxes(float value) {
    // False for a NaN as well, since a comparison with one never holds.
    return std::abs(value) <= kLargestAmount;
}

// Gives 24 values whatever the number of items, because the INSERT has a placeholder for each slot
// column. Two items fill the first 8 values and the other 16 are blanks and zeros;
// LoadPurchaseDetails knows an unused slot by its empty name.
QVariantList ItemSlotValues(const QList<PurchaseItem>& items) {
    QVariantList values;
    for (int k = 0; k < kItemSlots; ++k) {
        if (k < items.size()) {
            const PurchaseItem& item = items.at(k);
            values << BoundText(item.name) << Val(item.quantity) << Val(item.price)
                   << Val(item.amount);
        } else {
            values << QStringLiteral("") << 0.0 << 0.0 << 0.0;
        }
    }
    return values;
}

// The values are bound by position and must follow the order of PurchaseColumns(): heading, item
// slots, then totals, supplier number and voucher kind. Year and period are worked out from the
// invoice date and are not typed.
QVariantList PurchaseRowValues(const PurchaseInput& input) {
    const PurchasePeriod period = PeriodOfPurchaseDate(input.date);
    QVariantList values{BoundText(input.supplier), BoundText(input.date), BoundText(input.track),
                        BoundText(input.number),   period.year,           period.period};
    values << ItemSlotValues(input.items);
    values << TaxKindWord(input.kind) << Val(input.untaxed) << Val(input.rate) << Val(input.tax)
           << Val(input.total) << BoundText(input.supplierNumber) << VoucherKindWord(input.voucher);
    return values;
}

// Bound in the order of StockColumns(). The date, track and number must be written just as in the
// purchase row, since DeletePurchase finds the stock rows by them.
QVariantList StockRowValues(const PurchaseInput& input, const PurchaseItem& item) {
    return {BoundText(input.date),   BoundText(item.name),      Val(item.quantity),
            Val(item.price),         BoundText(input.supplier), BoundText(input.track),
            BoundText(input.number), QStringLiteral(" ")};
}

QString InsertStatement(const QString& table, const QStringList& columns) {
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(table, ColumnList(columns), Placeholders(columns.size()));
}

bool AllNumbers(const QStringList& texts) {
    return std::all_of(texts.begin(), texts.end(),
                       [](const QString& t) { return IsSingleNumber(t); });
}

}  // namespace

QString TaxKindWord(TaxKind kind) {
    switch (kind) {
        case TaxKind::ZeroRated:
            return QStringLiteral("零稅");
        case TaxKind::Exempt:
            return QStringLiteral("免稅");
        case TaxKind::Taxable:
            break;
    }
    // Placed after the switch so that a value outside the enum also gets a word.
    return QStringLiteral("應稅");
}

QString VoucherKindWord(VoucherKind kind) {
    switch (kind) {
        case VoucherKind::CashRegister:
            return QStringLiteral("收銀機或其他");
        case VoucherKind::EInvoice:
            return QStringLiteral("電子發票");
        case VoucherKind::Triplicate:
            break;
    }
    return QStringLiteral("三聯式");
}

// A word that matches no kind, an empty one included, reads as Triplicate.
VoucherKind VoucherKindOf(const QString& word) {
    for (VoucherKind kind : VoucherKinds()) {
        if (VoucherKindWord(kind) == word) return kind;
    }
    return VoucherKind::Triplicate;
}

// VoucherKindOf recognises only the kinds listed here, so a new kind needs an entry in this list
// as well as a word.
const QList<VoucherKind>& VoucherKinds() {
    static const QList<VoucherKind> kinds{VoucherKind::Triplicate, VoucherKind::CashRegister,
                                          VoucherKind::EInvoice};
    return kinds;
}

std::optional<QString> ItemAmountText(const QString& quantity, const QString& price) {
    if (!IsSingleNumber(quantity) || !IsSingleNumber(price)) return std::nullopt;
    // A quantity of 3 at 12.5 makes 37.5; the amount is not rounded to whole units here.
    return PlainDecimal(Val(quantity) * Val(price));
}

// Reports the first problem found, the name's before the numbers'.
ItemCheck CheckPurchaseItem(const PurchaseItem& item) {
    if (Cp950Length(item.name) > kPrintedTextBytes) return ItemCheck::NameTooLong;
    if (!Cp950Unencodable(item.name).isEmpty()) return ItemCheck::Unprintable;
    // No amount is worked out for numbers beyond single precision; they are too large, not
    // missing.
    const bool typed = IsNumber(item.quantity) && IsNumber(item.price) &&
                       (item.amount.isEmpty() || IsNumber(item.amount));
    if (item.name.isEmpty() || !typed) return ItemCheck::Incomplete;
    // IsNumber has passed the typed texts by now, so what fails here is put down to size.
    if (!AllNumbers({item.quantity, item.price, item.amount})) return ItemCheck::TooLarge;
    return ItemCheck::Ok;
}

// Adds the item amounts in single precision and derives tax and total. Items of 133 and 200 at a
// rate of 0.05 give 333, a tax of 16.65 rounded to 17, and a total of 350.
PurchaseTotals ComputePurchaseTotals(const QStringList& amounts, TaxKind kind,
                                     const QString& rate) {
    // A rate that is not a number counts as zero and so yields no tax.
    const float r = IsSingleNumber(rate) ? static_cast<float>(Val(rate)) : 0.0f;
    float sum = 0.0f;
    for (const QString& amount : amounts) sum = static_cast<float>(sum + Val(amount));
    // Written as a negation so that a NaN is caught along with a negative sum; both return default
    // totals.
    if (!(sum >= 0.0f)) return {};
    float tax = 0.0f;
    // Worked out from the sum before it is rounded. For 109.6 at 0.05 the tax is 5.48, stored as
    // 5, whereas the rounded 110 would give 5.5 and so 6.
    if (kind == TaxKind::Taxable) tax = static_cast<float>(FloorHalf(sum * r));
    sum = static_cast<float>(FloorHalf(sum));
    // Adds the two rounded figures, so the three texts agree with each other.
    const float total = sum + tax;
    // Two items of 5000000 make 10000000, one past the limit, and come back with tooLarge set.
    if (!FitsTheBoxes(sum) || !FitsTheBoxes(tax) || !FitsTheBoxes(total)) {
        PurchaseTotals refused;
        refused.tooLarge = true;
        return refused;
    }
    return {WholeText(sum), WholeText(tax), WholeText(total), false};
}

// "115-12-01" gives year "115" and the period of month "12". A date without a dash gives "0" for
// both, which PurchaseRefusal turns away because a period must have five characters.
PurchasePeriod PeriodOfPurchaseDate(const QString& date) {
    const qsizetype dash = date.indexOf(u'-');
    if (dash < 0) return {QStringLiteral("0"), QStringLiteral("0")};
    return {date.left(dash), PeriodOfMonthText(date.mid(dash + 1, 2))};
}

// Returns the first reason found, or an empty text. It needs no database, so the import uses it
// before storing, and StorePurchase runs it again on whatever it is given.
QString PurchaseRefusal(const PurchaseInput& input) {
    if (input.items.size() > kItemSlots) {
        return QStringLiteral("不可超過六項, 可強制分二次同一號碼進貨");
    }
    const PurchasePeriod period = PeriodOfPurchaseDate(input.date);
    if (!IsValidYearText(period.year)) return QStringLiteral("年度不正確");
    if (period.period.size() != 5 || period.period.at(2) != u'-') {
        return QStringLiteral("月份不正確");
    }
    // A day the calendar does not have would be filed in the period of its month all the same.
    if (!RealRocDate(input.date)) {
        return QStringLiteral("發票日期不是正確的日期(") + input.date + u')';
    }
    if (!IsValidTrack(input.track)) return QStringLiteral("字軌不正確");
    if (!IsEightDigitNumber(input.number)) return QStringLiteral("發票八碼不正確");
    // The supplier's number may be left out; one that is given needs eight digits and then a valid
    // check.
    if (!input.supplierNumber.isEmpty()) {
        if (!IsEightDigitNumber(input.supplierNumber)) {
            return QStringLiteral("廠商統編必須8個數字");
        }
        if (!BusinessNumberIsValid(input.supplierNumber)) {
            return QStringLiteral("廠商統編檢查不合格");
        }
    }
    // Required for zero-rated and exempt purchases too, although no tax is worked out for them.
    if (!IsSingleNumber(input.rate)) return QStringLiteral("稅率必需是數字");
    if (const QString refusal = UnprintableRefusal(QStringLiteral("廠商"), input.supplier);
        !refusal.isEmpty()) {
        return refusal;
    }
    QStringList itemAmounts;
    for (const PurchaseItem& item : input.items) {
        switch (CheckPurchaseItem(item)) {
            case ItemCheck::Ok:
                break;
            case ItemCheck::Unprintable:
                return UnprintableRefusal(QStringLiteral("品名"), item.name);
            // Covers a name that is too long, a missing entry and a number that is too large with
            // one message.
            default:
                return QStringLiteral("品名必需在 34 字元以內, 數量、單價和金額必需是數字");
        }
        itemAmounts << item.amount;
    }
    // The totals are worked out again only to learn whether they are too large. They are not
    // compared with the typed ones, which are stored as given, so an invoice that rounds
    // differently is accepted.
    if (!AllNumbers({input.untaxed, input.tax, input.total}) ||
        ComputePurchaseTotals(itemAmounts, input.kind, input.rate).tooLarge) {
        return QStringLiteral("無法處理的金額");
    }
    return {};
}

StoreResult StorePurchase(const Books& books, const PurchaseInput& typed) {
    // A purchase without items returns here, before any check and before the database is opened.
    if (typed.items.isEmpty()) return {};
    if (const QString refusal = PurchaseRefusal(typed); !refusal.isEmpty()) {
        return {StoreOutcome::Refused, refusal};
    }
    // Tracks are kept in capitals, as the media file and the sales books have them.
    PurchaseInput input = typed;
    input.track = typed.track.toUpper();
    try {
        Db db(books);
        Transaction transaction(db);
        // Two tills storing the same number at once: the second sees the first's row.
        OneTillAtATime(db, QStringLiteral("進項號碼"));
        // Only track and number make a repeat; the date and supplier play no part. The track is
        // already in capitals here, so "ab" finds a stored "AB".
        const bool stored =
            db.exists(QStringLiteral("SELECT 1 FROM 進項 WHERE 字軌=? AND 發票八碼=?"),
                      {BoundText(input.track), BoundText(input.number)});
        // `force` lets the same number in again, which is how an invoice with more than six items
        // is entered in parts.
        if (stored && !input.force) {
            return {StoreOutcome::Repeat,
                    QStringLiteral("這個發票號碼已經進貨了, 您可以勾選強制重複進貨")};
        }
        db.change(InsertStatement(QStringLiteral("進項"), PurchaseColumns()),
                  PurchaseRowValues(input));
        // The stock rows share the purchase's transaction, so an error on the third item reaches
        // the catch without a commit.
        const QString stockInsert = InsertStatement(QStringLiteral("留抵"), StockColumns());
        for (const PurchaseItem& item : input.items) {
            db.change(stockInsert, StockRowValues(input, item));
        }
        transaction.commit();
    } catch (const DbError& error) {
        return {StoreOutcome::Failed,
                QStringLiteral("進貨沒有完成, 這張發票沒有存入任何資料。\n") + error.message()};
    }
    return {StoreOutcome::Stored, QStringLiteral("進貨完成")};
}

bool PurchasePatterns::isEmpty() const {
    return supplier.isEmpty() && date.isEmpty() && track.isEmpty() && number.isEmpty();
}

QList<QStringList> QueryPurchases(const Books& books, const PurchasePatterns& patterns) {
    Db db(books);
    QStringList conditions;
    QVariantList values;
    // Each pattern adds one condition and its values in the same step, which keeps the values in
    // the order of their placeholders. A row has to meet all four conditions.
    for (const auto& [column, text] : {std::pair{QStringLiteral("廠商"), patterns.supplier},
                                       std::pair{QStringLiteral("發票日期"), patterns.date},
                                       std::pair{QStringLiteral("字軌"), patterns.track},
                                       std::pair{QStringLiteral("發票八碼"), patterns.number}}) {
        const BoundCondition condition = Contains(db.engine(), column, text, Wildcards::Match);
        conditions << condition.sql;
        values << condition.values;
    }
    QList<QStringList> rows =
        TextRows(db,
                 QStringLiteral("SELECT 發票日期,廠商,字軌,發票八碼,未稅,稅金,含稅,流水號,"
                                "廠商統編,憑證種類 FROM 進項 WHERE ") +
                     conditions.join(QStringLiteral(" AND ")),
                 values, 10);
    // The voucher kind must stay the last column selected. Going through VoucherKindOf and back
    // shows an unknown or blank word as the Triplicate one.
    for (QStringList& row : rows) row.last() = VoucherKindWord(VoucherKindOf(row.last()));
    return rows;
}

std::optional<PurchaseDetails> LoadPurchaseDetails(const Books& books, const QString& serial) {
    // Each slot's name, quantity, price and amount, then the totals and the serial.
    constexpr int kSlotColumns = 4;
    // Built in the order the cells are read below: four columns for each of the six slots at 0 to
    // 23, then the totals and the serial at 24 to 27.
    QStringList columns;
    for (int k = 1; k <= kItemSlots; ++k) {
        const QString n = QString::number(k);
        columns << QStringLiteral("品名") + n << QStringLiteral("數量") + n
                << QStringLiteral("單價") + n << QStringLiteral("金額") + n;
    }
    columns << QStringLiteral("未稅") << QStringLiteral("稅金") << QStringLiteral("含稅")
            << QStringLiteral("流水號");
    Db db(books);
    RowReader row(db,
                  QStringLiteral("SELECT %1 FROM 進項 WHERE 流水號 = ?").arg(ColumnList(columns)),
                  {serial.toLongLong()});
    if (!row.next()) return std::nullopt;
    PurchaseDetails details;
    int c = 0;
    for (; c < kItemSlots * kSlotColumns; c += kSlotColumns) {
        // A slot without a name is unused; skipping it means the list can be shorter than six.
        if (row.text(c).isEmpty()) continue;
        details.items << QStringList{row.text(c), row.text(c + 1), row.text(c + 2),
                                     row.text(c + 3)};
    }
    // The loop leaves c at 24, the first column after the slots.
    details.untaxed = row.text(c++);
    details.tax = row.text(c++);
    details.total = row.text(c++);
    details.serial = row.text(c);
    return details;
}

// Returns the reason the purchase cannot be deleted, or an empty text, which also comes back when
// the row is already gone. Database errors are not caught here and go on to the caller.
QString DeletePurchase(const Books& books, const QString& serial) {
    Db db(books);
    Transaction transaction(db);
    const QVariantList allowanceKey{serial.toLongLong(), QStringLiteral("作廢")};
    if (db.exists(QStringLiteral("SELECT 1 FROM 進項折讓 WHERE 進項流水號 = ? AND 狀態 <> ?"),
                  allowanceKey)) {
        return QStringLiteral("這張進貨發票有折讓, 請先在 [折讓] 作廢它的折讓再刪除");
    }
    // The stock rows are found from the purchase row itself, so both deletes name one purchase.
    QVariantList stockKey;
    {
        // Must run before the purchase row is deleted, as the key comes from it. The block ends
        // the reader before the deletes start.
        RowReader row(db,
                      QStringLiteral("SELECT 發票日期,字軌,發票八碼 FROM 進項 WHERE 流水號 = ?") +
                          RowLock(db.engine()),
                      {serial.toLongLong()});
        if (!row.next()) return {};
        for (int c = 0; c < 3; ++c) {
            // A NULL stays NULL and does not become an empty text: in SQL an equality with NULL
            // matches no row, while an empty text could match stock rows that belong to other
            // purchases.
            stockKey << (row.isNull(c) ? QVariant() : QVariant(row.text(c)));
        }
    }
    db.exec(QStringLiteral("DELETE FROM 進項 WHERE 流水號 = ?"), {serial.toLongLong()});
    db.exec(QStringLiteral("DELETE FROM 留抵 WHERE 進貨日期=? AND 字軌=? AND 發票八碼=?"),
            stockKey);
    // A live allowance has already stopped the deletion above, so these are voided ones.
    db.exec(QStringLiteral("DELETE FROM 進項折讓 WHERE 進項流水號 = ?"), {serial.toLongLong()});
    transaction.commit();
    return {};
}
