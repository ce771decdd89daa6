/*
 * Works out, issues, voids and rebuilds allowances against an issued e-invoice.
 * ReadAllowanceSource takes the invoice and subtracts its allowances not voided; PlanAllowance
 * checks a request against what is left without touching the database; IssueAllowance runs both
 * behind a lock on the invoice row, then writes rows, stock and message. Money has two scales
 * here: limits are kept in the invoice's own terms, while rows and messages hold untaxed amount
 * and tax apart. Issuing and voiding both stage the message file before the commit, so a refusal
 * up to that point leaves nothing committed.
 */
#include "issuing/allowance.h"

#include <algorithm>
#include <cmath>

#include "common/consumer.h"
#include "common/controlchars.h"
#include "common/numbers.h"
#include "common/roc.h"
#include "core/activitylog.h"
#include "core/context.h"
#include "db/database.h"
#include "db/dialect.h"
#include "db/schema.h"
#include "db/tills.h"
#include "einvoice/migfields.h"
#include "einvoice/proof.h"
#include "einvoice/proofprinter.h"
#include "einvoice/uploadfolder.h"
#include "einvoice/uploadstatus.h"
#include "issuing/einvoiceprint.h"
#include "issuing/stockchange.h"

namespace {

// Quantities are compared with room for the binary fractions of typed decimals.
constexpr double kQuantitySlack = 1e-9;
// The last serial a day can hold; NextAllowanceNumber throws beyond it.
constexpr int kLastSerial = 99999;

// The word is stored in the rows and compared in queries as well as in code, so changing it would
// make allowances voided earlier count again.
const QString& VoidStatus() {
    static const QString status = QStringLiteral("作廢");
    return status;
}

// Fixed notation keeps exponents such as 1e-05 out of the message.
QString Decimal(double value) {
    return MessageDecimal(QString::number(value, 'f', Mig::kMaxDecimals));
}

// StoredAllowance and StoredAllowanceVoid parse stored times with this same pattern; change them
// together.
QString TimeText(const QTime& time) {
    return time.toString(QStringLiteral("HH:mm:ss"));
}

// A consumer's invoice counts in what the customer paid; a business buyer's without tax.
long long InInvoiceTerms(const AllowanceSource& source, long long amount, long long tax) {
    // An allowance of 100 with tax 5 counts 105 against a consumer's invoice and 100 against a
    // business buyer's.
    return source.consumer ? amount + tax : amount;
}

// The pointer leads into source.items and holds only while that list is unchanged; null when the
// invoice has no such sequence.
const AllowanceSourceItem* ItemOf(const AllowanceSource& source, int sequence) {
    for (const AllowanceSourceItem& item : source.items) {
        if (item.sequence == sequence) return &item;
    }
    return nullptr;
}

long long TaxOn(const AllowanceSource& source, long long amount) {
    // The rate is a fraction: 1000 at 0.05 gives 50. A source that is not taxable has rate 0 and
    // so gets no tax.
    return static_cast<long long>(FloorHalf(double(amount) * source.rate));
}

QString Which(const AllowanceSourceItem& item) {
    return QStringLiteral("第%1項(%2)").arg(item.sequence).arg(item.name);
}

// Gives the day's highest stored number plus one. Voiding only marks rows, so the number of a
// voided allowance is not given out again.
QString NextAllowanceNumber(Db& db, const QDate& day) {
    // The highest number is read while no other till may take the next one.
    OneTillAtATime(db, QStringLiteral("折讓單號"));
    const QString prefix = AllowanceNumberDayPrefix(day);
    RowReader last(db, QStringLiteral("SELECT MAX(折讓單號) FROM 折讓 WHERE 折讓單號 LIKE ?"),
                   {prefix + u'%'});
    // MAX over no rows still returns one row, holding NULL, so the day's first allowance shows as
    // an empty text and not as a missing row. MAX also compares as text, which finds the highest
    // serial only while serials are written at one width.
    const QString highest = last.next() ? last.text(0) : QString();
    const int serial = highest.isEmpty() ? 1 : highest.mid(prefix.size()).toInt() + 1;
    // Thrown rather than returned, so it leaves IssueAllowance as a DbError and not as a refusal
    // text.
    if (serial > kLastSerial) throw DbError(QStringLiteral("今天的折讓單號已經用完"));
    return AllowanceNumberOf(day, serial);
}

// A void message names a consumer by the fixed number of the message format, whatever form of
// consumer number the row holds.
QString BuyerIdOf(const QString& businessNumber) {
    return IsConsumerNumber(businessNumber) ? QString::fromUtf16(Mig::kConsumerBan)
                                            : businessNumber;
}

// Puts what the whole allowance must come to on its largest line, so the lines add up to it.
void FitTotals(QList<AllowanceItem>& items, long long amount, long long tax) {
    // For an empty list max_element gives end(), which must not be written through.
    if (items.isEmpty()) return;
    long long amounts = 0, taxes = 0;
    for (const AllowanceItem& item : items) {
        amounts += item.amount;
        taxes += item.tax;
    }
    const auto largest =
        std::max_element(items.begin(), items.end(),
                         [](const auto& a, const auto& b) { return a.amount < b.amount; });
    // With lines of 30 and 70 taxed 2 and 4, and a whole of 100 taxed 5, the second line keeps 70
    // and its tax becomes 4 + 5 - 6 = 3. Of equal lines the first takes the difference.
    largest->amount += amount - amounts;
    largest->tax = std::max(0LL, largest->tax + tax - taxes);
}

// "115-12-15 10:30": the day in the program's form and the minute.
QDateTime AgreementTime(const QString& text) {
    // simplified() folds runs of spaces, so extra blanks between day and time do no harm. Whatever
    // does not read as both gives an invalid time, which PlanAllowance refuses.
    const QStringList parts = text.simplified().split(u' ');
    if (parts.size() != 2) return {};
    const std::optional<QDate> day = RealRocDate(parts.at(0));
    const QTime time = QTime::fromString(parts.at(1), QStringLiteral("HH:mm"));
    return day && time.isValid() ? QDateTime(*day, time) : QDateTime();
}

}  // namespace

QString EInvoiceVoidRefusal(Db& db, const InvoiceKey& key, const QDate& today) {
    const QDate deadline = PeriodFilingDeadline(key.year, key.period);
    // The deadline day itself still allows a void; the day after does not. A period without a
    // valid deadline is not held back here.
    if (deadline.isValid() && today > deadline) {
        return QStringLiteral(
                   "這張發票的期別已在 %1 申報截止, 不能再作廢; 退貨或折讓請按「折讓」"
                   "開立折讓證明單")
            .arg(RocDate(deadline));
    }
    const std::optional<StoredInvoice> row = ReadInvoiceRow(db, key);
    // An invoice not in the books gives no refusal: this function answers only for the deadline
    // and for open allowances.
    if (!row) return {};
    // An allowance has one row per item line, so DISTINCT is needed: one of three lines must count
    // as one.
    RowReader open(
        db,
        QStringLiteral("SELECT COUNT(DISTINCT 折讓單號) FROM 折讓 WHERE 字軌=? AND 發票八碼=? AND "
                       "發票日期=? AND 狀態<>?"),
        {row->track.toUpper(), row->number, row->date, VoidStatus()});
    const int count = open.next() ? static_cast<int>(open.number(0)) : 0;
    if (count == 0) return {};
    return QStringLiteral("這張發票有%1張折讓單還沒作廢, 要先在「折讓」作廢它們才能作廢發票")
        .arg(count);
}

// Starts the items and both totals at the full invoice, then takes off the earlier rows that are
// not voided. What is left is thus worked out from the books at each call and stored nowhere, so
// voiding an allowance frees its amounts without further bookkeeping.
std::optional<AllowanceSource> ReadAllowanceSource(Db& db, const InvoiceKey& key,
                                                   const AppSettingsRecord& company,
                                                   const EInvoiceSettingsRecord& settings,
                                                   QString* refusal) {
    const std::optional<StoredInvoice> row = ReadInvoiceRow(db, key);
    if (!row) {
        *refusal = QStringLiteral("找不到發票 ") + key.track + key.number;
        return std::nullopt;
    }
    // Tested before the general check below, so that a voided invoice gets its own reason.
    if (row->status == VoidStatus()) {
        *refusal = QStringLiteral("發票已作廢, 不能折讓");
        return std::nullopt;
    }
    if (!row->eInvoice || row->randomCode.isEmpty() || !IsIssuedStatus(row->status)) {
        *refusal = QStringLiteral("只有已開立的電子發票可以折讓");
        return std::nullopt;
    }
    const InvoiceSnapshot snapshot = StoredSnapshot(db, key, *row);

    AllowanceSource source;
    source.key = key;
    source.date = row->date;
    source.businessNumber = row->businessNumber;
    source.customerName = row->customerName;
    source.invoice = EInvoiceOf(snapshot, company, settings,
                                QTime::fromString(row->issueTime, QStringLiteral("HH:mm:ss")));
    // Judged from the message as built, not from the stored business number. It settles the terms
    // of the item amounts, of salesLeft and of each limit that PlanAllowance checks.
    source.consumer = !HasBusinessBuyer(source.invoice);
    source.rate = row->status == u"應稅" ? Val(row->rate) : 0;
    for (qsizetype i = 0; i < row->items.size(); ++i) {
        const InvoiceItemRow& item = row->items.at(i);
        // Rows and message items are paired by position, so EInvoiceOf has to give one item per
        // row in the same order. The position plus one becomes the sequence, which allowance rows
        // store and are matched by.
        const EInvoiceItem& stated = source.invoice.items.at(i);
        AllowanceSourceItem line;
        line.sequence = static_cast<int>(i) + 1;
        line.name = item.name;
        line.code = item.code;
        line.quantity = Val(item.quantity);
        line.unitPrice = MessageDecimal(stated.unitPrice);
        // The amount and unitPrice come from the message, in the invoice's terms; untaxedPrice
        // comes from the row and is what a business buyer's return is worked out from.
        line.amount = static_cast<long long>(FloorHalf(Val(stated.amount)));
        line.untaxedPrice = MessageDecimal(item.unitPrice);
        line.quantityLeft = line.quantity;
        line.amountLeft = line.amount;
        source.items << line;
    }
    // Must be in the same terms as InInvoiceTerms, because earlier allowances are subtracted
    // through it below.
    source.salesLeft = source.consumer ? source.invoice.totalAmount : source.invoice.salesAmount;
    source.taxLeft = WholeVal(snapshot.tax);

    // The year and period in an allowance row are those of the allowance's own day, so the invoice
    // is found by its date beside track and number.
    RowReader earlier(
        db,
        QStringLiteral(
            "SELECT 折讓單號,折讓日期,序號,數量,金額,稅金,狀態,同意方式,同意時間 FROM 折讓 "
            "WHERE 字軌=? AND 發票八碼=? AND 發票日期=? ORDER BY 流水號"),
        {row->track.toUpper(), row->number, row->date});
    while (earlier.next()) {
        const QString number = earlier.text(0);
        const auto amount = static_cast<long long>(earlier.number(4));
        const auto tax = static_cast<long long>(earlier.number(5));
        const QString status = earlier.text(6);
        // Only the last summary is compared: the rows of one allowance are expected to follow each
        // other in 流水號 order.
        if (source.allowances.isEmpty() || source.allowances.last().number != number) {
            source.allowances.append({number, earlier.text(1), 0, 0, status,
                                      AgreementText(earlier.text(7), earlier.text(8))});
        }
        source.allowances.last().amount += amount;
        source.allowances.last().tax += tax;
        // A voided allowance stays in the list with its amounts but holds nothing back: its units,
        // sales and tax are free again.
        if (status == VoidStatus()) continue;
        // A consumer's invoice of 1050 with tax 50 and one allowance of 200 taxed 10 is left with
        // sales of 840 and tax of 40.
        const long long counted = InInvoiceTerms(source, amount, tax);
        source.salesLeft -= counted;
        source.taxLeft -= tax;
        for (AllowanceSourceItem& item : source.items) {
            if (item.sequence != static_cast<int>(earlier.number(2))) continue;
            item.quantityLeft -= earlier.number(3);
            item.amountLeft -= counted;
        }
    }
    return source;
}

// Works out one item's return from its units alone. PlanAllowance calls it for lines without a
// typed amount, so a figure shown from here agrees with the plan before FitTotals adjusts it.
std::optional<AllowanceAmounts> AmountsForUnits(const AllowanceSource& source, int sequence,
                                                const QString& units) {
    const AllowanceSourceItem* item = ItemOf(source, sequence);
    if (!item || !IsNumber(units)) return std::nullopt;
    const double count = Val(units);
    // The slack is for sums such as 0.3 - 0.1, which leaves slightly under 0.2; a typed 0.2 must
    // still pass.
    if (count <= 0 || count > item->quantityLeft + kQuantitySlack) return std::nullopt;
    // What is left of the item goes back whole, so a full return gives back every dollar.
    const bool all = count >= item->quantityLeft - kQuantitySlack;
    // Three units at 33.33 for 100 give back 33, 33 and finally 34, since the last return takes
    // the remainder. The minimum matters after a reduction without goods: four units at 25 reduced
    // by 80 have 20 left, so returning one gives 20 and not 25.
    const auto part = [&](const QString& price) {
        return all ? item->amountLeft
                   : std::min(item->amountLeft,
                              static_cast<long long>(FloorHalf(Val(price) * count)));
    };
    // A consumer's price includes tax, so the part is split: 105 at 0.05 becomes 100 and 5. For a
    // business buyer the part is untaxed and the tax is added to it.
    if (source.consumer) {
        const TaxSplit split = SplitTaxIncluded(part(item->unitPrice), source.rate);
        return AllowanceAmounts{split.untaxed, split.tax};
    }
    const long long amount = part(item->untaxedPrice);
    return AllowanceAmounts{amount, TaxOn(source, amount)};
}

// The chosen text itself is stored in 同意方式 and PlanAllowance accepts only an exact match, so a
// reworded entry would differ from the rows already kept.
const QStringList& AllowanceAgreementWays() {
    static const QStringList ways{QStringLiteral("買方簽收紙本"), QStringLiteral("電子郵件"),
                                  QStringLiteral("電話"), QStringLiteral("平台網站")};
    return ways;
}

// The form AgreementTime reads back; the seconds are dropped.
QString AgreementTimeText(const QDateTime& when) {
    return RocDate(when.date()) + u' ' + when.time().toString(QStringLiteral("HH:mm"));
}

// Rows without a way of agreement give an empty text rather than a lone space.
QString AgreementText(const QString& agreedBy, const QString& agreedAt) {
    return agreedBy.isEmpty() ? QString() : agreedBy + u' ' + agreedAt;
}

// Works purely on its arguments, and fills *plan only once all checks have passed, so after a
// refusal the caller's plan is untouched.
QString PlanAllowance(const AllowanceSource& source, const AllowanceRequest& request,
                      const QDateTime& issued, PlannedAllowance* plan) {
    // Looks at the reason as typed; trimming first would hide a tab or line break at either end.
    if (QString refusal = ControlCharacterRefusal(QStringLiteral("折讓原因"), request.reason);
        !refusal.isEmpty()) {
        return refusal;
    }
    const QString reason = request.reason.trimmed();
    if (reason.isEmpty()) return QStringLiteral("請輸入折讓原因");
    if (reason.size() > kMaxAllowanceReasonLength) {
        return QStringLiteral("折讓原因最多%1個字").arg(kMaxAllowanceReasonLength);
    }
    if (issued.date() < RealRocDate(source.date).value_or(QDate())) {
        return QStringLiteral("折讓日期不可早於發票日期");
    }
    if (!AllowanceAgreementWays().contains(request.agreedBy)) {
        return QStringLiteral("請選擇買方同意折讓的方式");
    }
    const QDateTime agreedAt = AgreementTime(request.agreedAt);
    // The typed minute may run up to 60 seconds ahead of the clock: at 10:30:20 an agreement of
    // 10:31 passes and one of 10:32 does not.
    if (!agreedAt.isValid() || agreedAt > issued.addSecs(60) ||
        agreedAt.date() < RealRocDate(source.date).value_or(QDate())) {
        return QStringLiteral("買方同意的時間不正確 (例如 %1, 不晚於現在、不早於發票日期)")
            .arg(AgreementTimeText(issued));
    }
    PlannedAllowance planned;
    QList<int> seen;
    long long counted = 0;
    for (const AllowanceLineRequest& line : request.lines) {
        const AllowanceSourceItem* item = ItemOf(source, line.sequence);
        if (!item) return QStringLiteral("發票上沒有第%1項").arg(line.sequence);
        // Limits are checked line by line against what is left of the item, so two lines for one
        // item could each fit and together exceed it.
        if (seen.contains(line.sequence)) return Which(*item) + QStringLiteral("重複");
        const QString units = line.quantity.trimmed();
        const QString typed = line.amount.trimmed();
        if (!units.isEmpty() && (!IsNumber(units) || Val(units) < 0)) {
            return Which(*item) + QStringLiteral("的退回數量必須是不小於0的數字");
        }
        const double count = units.isEmpty() ? 0 : Val(units);
        if (count > item->quantityLeft + kQuantitySlack) {
            return Which(*item) +
                   QStringLiteral("最多還能退回 %1").arg(GeneralNumber(item->quantityLeft));
        }
        AllowanceAmounts amounts;
        // A typed amount takes precedence over the units, which then only say what comes back. It
        // is untaxed even for a consumer: 100 at 0.05 counts 105 against the item.
        if (!typed.isEmpty()) {
            // WholeVal is 0 for a number no whole number holds (1e81).
            if (!IsNumber(typed) || Val(typed) != std::floor(Val(typed)) || WholeVal(typed) <= 0) {
                return Which(*item) + QStringLiteral("的折讓金額必須是正的整數");
            }
            amounts.amount = WholeVal(typed);
            amounts.tax = TaxOn(source, amounts.amount);
        } else if (count > 0) {
            // When no amounts can be worked out, the zeros are caught by the check on inTerms
            // below.
            amounts = AmountsForUnits(source, line.sequence, units).value_or(AllowanceAmounts{});
        } else {
            // A line with neither units nor amount asks for nothing; if all lines are like this,
            // the empty list is refused after the loop.
            continue;
        }
        const long long inTerms = InInvoiceTerms(source, amounts.amount, amounts.tax);
        // Reached for tiny returns, such as 0.3 units at a price of 1, which rounds to 0.
        if (inTerms <= 0) return Which(*item) + QStringLiteral("的折讓金額是0");
        if (inTerms > item->amountLeft) {
            return Which(*item) + QStringLiteral("最多還能折讓 %1 元%2")
                                      .arg(item->amountLeft)
                                      .arg(source.consumer ? QStringLiteral("(含稅)") : QString());
        }
        seen << line.sequence;
        counted += inTerms;
        // A reduction without goods is one unit at the amount of the reduction.
        planned.message.items.append(
            {source.invoice.number, source.invoice.issued.date(), item->sequence, item->name,
             count > 0 ? Decimal(count) : QStringLiteral("1"),
             Decimal(count > 0 ? double(amounts.amount) / count : double(amounts.amount)),
             amounts.amount, amounts.tax});
        // returned and codes grow in step with the message's items; IssueAllowance reads all three
        // by the same index.
        planned.returned << count;
        planned.codes << item->code;
    }
    if (planned.message.items.isEmpty()) return QStringLiteral("請輸入退回數量或折讓金額");
    // Fitting each item is not enough: the invoice's total is tracked apart from its items and has
    // its own remainder.
    if (counted > source.salesLeft) {
        return QStringLiteral("折讓合計 %1 元超過發票銷售額減已折讓金額 %2 元")
            .arg(counted)
            .arg(source.salesLeft);
    }
    // Tax is rounded once on the whole; an allowance taking all that is left takes its tax too.
    long long amount = planned.message.amount();
    // Three lines of 9 at 0.05 have 0.45 tax each, which rounds to 0, while the whole has 1.35 and
    // owes 1; FitTotals then puts that 1 on a line. A consumer's line taxes are summed instead,
    // since each was split from or added to its line so that amount and tax make up what is paid
    // back.
    long long tax = source.consumer ? planned.message.taxAmount() : TaxOn(source, amount);
    // Closing the invoice uses up its remaining tax exactly: with sales of 500 and tax of 24 left,
    // the tax is 24 although 0.05 would give 25.
    if (counted == source.salesLeft) {
        tax = source.taxLeft;
        // salesLeft includes tax for a consumer: 210 left with tax 10 makes an untaxed 200.
        if (source.consumer) amount = source.salesLeft - source.taxLeft;
    }
    // The inner maximum keeps the upper bound from falling below 0, as std::clamp is undefined
    // when its bounds are reversed.
    FitTotals(planned.message.items, amount, std::clamp(tax, 0LL, std::max(0LL, source.taxLeft)));
    planned.message.issued = issued;
    planned.message.seller = source.invoice.seller;
    planned.message.buyer = source.invoice.buyer;
    planned.message.tax = source.invoice.tax;
    planned.message.reason = reason;
    planned.message.agreement = AgreementText(request.agreedBy, request.agreedAt.simplified());
    *plan = planned;
    return {};
}

QString AllowanceUploadRefusal(const UploadReading& reading, const QString& invoiceNumber,
                               QString* warning) {
    for (const UploadStatus& status : reading.statuses) {
        // The first status found for this invoice's own message decides; messages of other types
        // under the same number are passed over.
        if (status.messageType != Mig::kInvoiceMessage || status.number != invoiceNumber) continue;
        if (status.state == UploadState::Failed) {
            return QStringLiteral("原發票上傳失敗 (") + status.reason +
                   QStringLiteral("), 請先重新上傳發票, 平台接受後才能折讓");
        }
        // *warning is left alone here and on a refusal, so the caller must start with it empty.
        if (status.state == UploadState::Accepted) return {};
        break;
    }
    *warning = QStringLiteral("原發票還沒有確認存證, 折讓單要等平台接受發票後才會被接受");
    return {};
}

QString IssueAllowance(Db& db, const InvoiceKey& key, const AllowanceRequest& request,
                       const AppSettingsRecord& company, const EInvoiceSettingsRecord& settings,
                       const QString& till, const QDateTime& now, ActivityLog& log,
                       EInvoiceAllowance* issued) {
    Transaction transaction(db);
    // The invoice is this till's until the commit: another till's allowance or void of it waits,
    // then reads what this one left.
    db.exec(QStringLiteral("SELECT 流水號 FROM 銷項 WHERE 年度=? AND 月份=? AND 字軌=? AND "
                           "發票八碼=?") +
                RowLock(db.engine()),
            {key.year, key.period, key.track.toUpper(), key.number});
    QString refusal;
    // Read again behind the lock, whatever the caller saw earlier, so the limits include
    // allowances committed in the meantime.
    const std::optional<AllowanceSource> source =
        ReadAllowanceSource(db, key, company, settings, &refusal);
    if (!source) return refusal;
    PlannedAllowance plan;
    refusal = PlanAllowance(*source, request, now, &plan);
    if (!refusal.isEmpty()) return refusal;
    EInvoiceAllowance& allowance = plan.message;
    QList<qint64> stock;
    for (qsizetype i = 0; i < allowance.items.size(); ++i) {
        if (request.toStock && plan.returned.at(i) > 0) stock << plan.codes.at(i).toLongLong();
    }
    // VoidAllowance locks its stock rows through the same call; one common order keeps two tills
    // with overlapping items from waiting on each other.
    LockRowsInOrder(db, QStringLiteral("留抵"), stock);
    allowance.number = NextAllowanceNumber(db, now.date());

    RowInserter insert(db, QStringLiteral("折讓"), AllowanceColumns());
    QList<std::pair<double, double>> backToStock;  // stock row, units
    for (qsizetype i = 0; i < allowance.items.size(); ++i) {
        const AllowanceItem& item = allowance.items.at(i);
        const double returned = plan.returned.at(i);
        const double code = Val(plan.codes.at(i));
        // The flag stored from this tells VoidAllowance which rows to take out of stock again, so
        // it must match what goes into backToStock. Code 0 is a typed item with no stock row.
        const bool toStock = request.toStock && returned > 0 && code != 0;
        // The values stand in the order of AllowanceColumns(). A reduction stores 0 units although
        // its message says 1, which keeps it apart from a real return of one unit.
        const QVariantList values{allowance.number,
                                  RocDate(now.date()),
                                  RocYear(now.date()),
                                  PeriodOfMonth(now.date().month()),
                                  TimeText(now.time()),
                                  key.track.toUpper(),
                                  key.number,
                                  source->date,
                                  BoundText(source->businessNumber),
                                  BoundText(source->customerName),
                                  item.originalSequence,
                                  item.description,
                                  code,
                                  returned,
                                  Val(item.unitPrice),
                                  double(item.amount),
                                  double(item.tax),
                                  toStock ? QStringLiteral("1") : QString(""),
                                  QString(""),
                                  QString(""),
                                  QString(""),
                                  QString(""),
                                  allowance.reason,
                                  request.agreedBy,
                                  request.agreedAt.simplified(),
                                  i == 0 ? QStringLiteral("1") : QString("")};
        insert.add(values);
        if (toStock) backToStock.append({code, returned});
    }
    insert.finish();
    ChangeStock(db, backToStock);
    QString error;
    // Staged before the commit, so a file that cannot be written ends in a refusal with no rows or
    // stock changes committed.
    const QString staged =
        StageMessageFile(UploadHomeOf(settings), till, QString::fromUtf16(Mig::kAllowanceMessage),
                         allowance.number, G0401Xml(allowance), &error);
    if (staged.isEmpty()) return error;
    // The commit happens while this log text is being built, so the call cannot be dropped or made
    // conditional as mere logging.
    log.write(QStringLiteral("折讓--開立折讓單 %1 (發票 %2, 金額 %3, 稅額 %4) ")
                      .arg(allowance.number, source->invoice.number)
                      .arg(allowance.amount())
                      .arg(allowance.taxAmount()) +
                  CommitThenDeliver(transaction, staged),
              true);
    *issued = allowance;
    return {};
}

// Undoes the stock side of IssueAllowance and marks the rows instead of deleting them; from then
// on ReadAllowanceSource no longer counts them.
QString VoidAllowance(Db& db, const QString& number, const QString& reason,
                      const EInvoiceSettingsRecord& settings, const QString& sellerId,
                      const QString& till, const QDateTime& now, ActivityLog& log) {
    QString refusal = CancelReasonRefusal(reason);
    if (!refusal.isEmpty()) return refusal;
    Transaction transaction(db);
    QString date, businessNumber;
    QList<std::pair<double, double>> returned;  // stock row, the units it gives up again
    bool any = false;
    {
        // The rows are locked as they are read, so of two tills voiding the same allowance the
        // later one finds it voided and the stock is taken out once. The block ends the reader
        // before the updates.
        RowReader rows(
            db,
            QStringLiteral(
                "SELECT 折讓日期,客戶統編,狀態,編號,數量,退回庫存 FROM 折讓 WHERE 折讓單號=?") +
                RowLock(db.engine()),
            {number});
        while (rows.next()) {
            if (rows.text(2) == VoidStatus())
                return QStringLiteral("折讓單 ") + number + QStringLiteral(" 已經作廢");
            any = true;
            date = rows.text(0);
            businessNumber = rows.text(1);
            // Negated, so that the ChangeStock used for issuing reverses it: 3 units put back
            // become -3.
            if (rows.text(5) == u"1") returned.append({rows.number(3), -rows.number(4)});
        }
    }
    if (!any) return QStringLiteral("找不到折讓單 ") + number;
    QList<qint64> stock;
    for (const auto& [code, units] : returned) stock << static_cast<qint64>(code);
    LockRowsInOrder(db, QStringLiteral("留抵"), stock);
    ChangeStock(db, returned);
    // Updates by number, so all lines of the allowance carry the same void data;
    // StoredAllowanceVoid relies on this when it reads a single row.
    db.exec(QStringLiteral("UPDATE 折讓 SET 狀態=?,作廢日期=?,作廢時間=?,作廢原因=? WHERE "
                           "折讓單號=?"),
            {VoidStatus(), RocDate(now.date()), TimeText(now.time()), reason.trimmed(), number});
    const EInvoiceVoid cancel{
        number, RealRocDate(date).value_or(QDate()), BuyerIdOf(businessNumber), sellerId, now,
        reason};
    QString error;
    const QString staged = StageMessageFile(UploadHomeOf(settings), till,
                                            QString::fromUtf16(Mig::kAllowanceVoidMessage), number,
                                            G0501Xml(cancel), &error);
    if (staged.isEmpty()) return error;
    // As in IssueAllowance, the commit takes place inside this argument.
    log.write(QStringLiteral("折讓--作廢折讓單 ") + number + u' ' +
                  CommitThenDeliver(transaction, staged),
              true);
    return {};
}

std::optional<EInvoiceAllowance> StoredAllowance(Db& db, const QString& number,
                                                 const AppSettingsRecord& company,
                                                 const EInvoiceSettingsRecord& settings) {
    // The fields are read by position below, so the column order and the count of 14 must change
    // together with those indexes. The order by 流水號 restores the lines as they were inserted.
    const QList<QStringList> rows =
        TextRows(db,
                 QStringLiteral("SELECT 折讓日期,開立時間,字軌,發票八碼,發票日期,序號,品名,數量,"
                                "單價,金額,稅金,折讓原因,同意方式,同意時間 FROM 折讓 "
                                "WHERE 折讓單號=? ORDER BY 流水號"),
                 {number}, 14);
    if (rows.isEmpty()) return std::nullopt;
    const QStringList& first = rows.first();
    const std::optional<QDate> day = RealRocDate(first.at(0));
    const std::optional<QDate> invoiceDay = RealRocDate(first.at(4));
    if (!day || !invoiceDay) return std::nullopt;
    QString refusal;
    // The key's year and period are worked out from the invoice date kept in the row. Seller,
    // buyer and tax type come from the invoice and the settings passed in, so an invoice voided
    // since then gives no allowance.
    const std::optional<AllowanceSource> source = ReadAllowanceSource(
        db, {RocYear(*invoiceDay), PeriodOfMonth(invoiceDay->month()), first.at(2), first.at(3)},
        company, settings, &refusal);
    if (!source) return std::nullopt;
    EInvoiceAllowance allowance;
    allowance.number = number;
    allowance.issued = QDateTime(*day, QTime::fromString(first.at(1), QStringLiteral("HH:mm:ss")));
    allowance.seller = source->invoice.seller;
    allowance.buyer = source->invoice.buyer;
    allowance.tax = source->invoice.tax;
    allowance.reason = first.at(11);
    allowance.agreement = AgreementText(first.at(12), first.at(13));
    for (const QStringList& row : rows) {
        // A reduction without goods was one unit at the amount of the reduction.
        const double returned = Val(row.at(7));
        // Amounts and taxes are taken as stored, not worked out again, which preserves the
        // adjustment FitTotals made to the largest line.
        allowance.items.append({source->invoice.number, *invoiceDay, row.at(5).toInt(), row.at(6),
                                returned > 0 ? Decimal(returned) : QStringLiteral("1"),
                                Decimal(Val(row.at(8))), WholeVal(row.at(9)),
                                WholeVal(row.at(10))});
    }
    return allowance;
}

std::optional<EInvoiceVoid> StoredAllowanceVoid(Db& db, const QString& number,
                                                const QString& sellerId) {
    RowReader rows(
        db,
        QStringLiteral("SELECT 折讓日期,客戶統編,狀態,作廢日期,作廢時間,作廢原因 FROM 折讓 "
                       "WHERE 折讓單號=? LIMIT 1"),
        {number});
    // An allowance still in force has no void message, so it gives none, just like an unknown
    // number.
    if (!rows.next() || rows.text(2) != VoidStatus()) return std::nullopt;
    const std::optional<QDate> day = RealRocDate(rows.text(0));
    const std::optional<QDate> voided = RealRocDate(rows.text(3));
    if (!day || !voided) return std::nullopt;
    return EInvoiceVoid{
        number,
        *day,
        BuyerIdOf(rows.text(1)),
        sellerId,
        QDateTime(*voided, QTime::fromString(rows.text(4), QStringLiteral("HH:mm:ss"))),
        rows.text(5)};
}

bool PrintAllowanceSlip(SystemPrinter& printers, const EInvoiceAllowance& allowance,
                        const EInvoiceSettingsRecord& settings, QString* error) {
    // The slip is laid out for the paper of the same settings that go to the printer, so layout
    // and paper agree.
    return PrintProofAsSet(printers, settings, allowance.number + QStringLiteral(" 折讓證明單"),
                           AllowanceSlip(allowance, ProofPaperOf(settings)), error);
}
