/*
 * Turns one period's sales, purchases and allowances into a tax filing of fixed-width text records
 * and writes it to a folder. ReadMediaPeriod collects the rows from the books unchecked,
 * MakeMediaFile validates them and converts them to records, and WriteMediaFile stores the result.
 * All groups go into one list first and are laid out as text at the very end, when their serial
 * numbers are known. A refusal stops the build and leaves the file without records or name, so it
 * must be looked at before writing; warnings let the build go on.
 */
#include "reports/mediafile.h"

#include <QDir>
#include <algorithm>

#include "common/businessnumber.h"
#include "common/consumer.h"
#include "common/numbers.h"
#include "common/roc.h"
#include "common/textfile.h"
#include "core/settings.h"
#include "db/database.h"
#include "einvoice/blanknumbers.h"
#include "einvoice/einvoicesettings.h"
#include "purchases/purchasestore.h"

namespace {

// Field widths of a record, in the order they stand; together 81 characters.
constexpr int kFormatWidth = 2;
constexpr int kTaxRegistrationWidth = 9;
constexpr int kSerialWidth = 7;
constexpr int kYearWidth = 3;
constexpr int kMonthWidth = 2;
constexpr int kBuyerWidth = 8;  // buyer's number, or the last number of a run of blanks
constexpr int kSellerWidth = 8;
constexpr int kTrackWidth = 2;
constexpr int kNumberWidth = 8;
constexpr int kAmountWidth = 12;
constexpr int kTaxKindWidth = 1;
constexpr int kTaxWidth = 10;
constexpr int kDeductionWidth = 1;
constexpr int kReservedWidth = 5;
constexpr int kSpecialRateWidth = 1;
constexpr int kRunMarkWidth = 1;
constexpr int kCustomsWidth = 1;
constexpr int kRecordWidth = kFormatWidth + kTaxRegistrationWidth + kSerialWidth + kYearWidth +
                             kMonthWidth + kBuyerWidth + kSellerWidth + kTrackWidth + kNumberWidth +
                             kAmountWidth + kTaxKindWidth + kTaxWidth + kDeductionWidth +
                             kReservedWidth + kSpecialRateWidth + kRunMarkWidth + kCustomsWidth;
// A width changed on its own stops the build here; one field can grow only if another shrinks by
// as much.
static_assert(kRecordWidth == 81);

// Points the sources on the format do not agree on, each decided once here.
// One serial sequence runs over the whole file, sales first; one source numbers purchases apart.
constexpr bool kPurchasesRestartSerial = false;
// A purchase names the filer in the buyer field; one source leaves it blank.
constexpr bool kFilerAsPurchaseBuyer = true;
// Blank numbers are dated in the period's second month (one source).
constexpr int kBlankMonthOfPeriod = 2;
// Records are separated by CR LF, with none after the last.
constexpr bool kLineBreakAfterLast = false;

// Format codes: sales on triplicate paper and e-invoices (voids and blanks take the code of their
// kind), allowances on either; purchases by voucher kind, allowances received on them.
const QString kPaperSaleCode = QStringLiteral("31");
const QString kEInvoiceSaleCode = QStringLiteral("35");
const QString kSaleAllowanceCode = QStringLiteral("33");
const QString kTriplicatePurchaseCode = QStringLiteral("21");
const QString kCashRegisterPurchaseCode = QStringLiteral("22");
const QString kEInvoicePurchaseCode = QStringLiteral("25");
const QString kTriplicateAllowanceCode = QStringLiteral("23");  // also on e-invoice purchases
const QString kCashRegisterAllowanceCode = QStringLiteral("24");

// Deduction code of a purchase: deductible goods and expenses.
const QString kDeductible = QStringLiteral("1");
// Set only on a record that covers several unused numbers, whose buyer field then holds the last
// of them.
const QString kRunMark = QStringLiteral("A");

// Pads with zeros on the left: 42 in a width of 7 becomes 0000042. The width is a minimum, so a
// longer value is not cut and would push every later field to the right; amounts therefore pass
// WholeAmount first, and a parsed year is kept below 1000.
QString Numeric(long long value, int width) {
    return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
}

// Pads with spaces on the right and, unlike Numeric, cuts what is too long, so the fields after it
// keep their places. An empty value gives a blank field.
QString Text(const QString& value, int width) {
    return value.leftJustified(width, QLatin1Char(' '), true);
}

// One record before it is laid out. The defaults matter: a void or unused number leaves amount and
// tax at 0 and the buyer empty, and Line writes those as zeros and spaces.
struct Record {
    MediaKind kind;
    bool eInvoice = false;
    QString voucher;
    int year = 0, month = 0;
    QString buyer, seller, track, number;
    long long amount = 0, tax = 0;
    QString taxKind, deduction, runMark, customs;
};

// The order of the terms is the record layout. The voucher and the e-invoice flag are not written
// themselves; they only help to choose the format code. The reserved and special rate fields are
// left blank in every record.
QString Line(const QString& registration, int serial, const Record& r) {
    return MediaFormatCode(r.kind, r.eInvoice, r.voucher) +
           Text(registration, kTaxRegistrationWidth) + Numeric(serial, kSerialWidth) +
           Numeric(r.year, kYearWidth) + Numeric(r.month, kMonthWidth) +
           Text(r.buyer, kBuyerWidth) + Text(r.seller, kSellerWidth) + Text(r.track, kTrackWidth) +
           Text(r.number, kNumberWidth) + Numeric(r.amount, kAmountWidth) +
           Text(r.taxKind, kTaxKindWidth) + Numeric(r.tax, kTaxWidth) +
           Text(r.deduction, kDeductionWidth) + Text(QString(), kReservedWidth) +
           Text(QString(), kSpecialRateWidth) + Text(r.runMark, kRunMarkWidth) +
           Text(r.customs, kCustomsWidth);
}

bool FitsWidth(long long value, int width) {
    return QString::number(value).size() <= width;
}

// A whole number of at most the field's digits, or -1.
long long WholeAmount(double value, int width) {
    // Written as a negated comparison so that NaN is turned down as well as negatives. The upper
    // limit keeps the cast to an integer within range. 1000 passes, 1250.5 gives -1.
    if (!(value >= 0) || value != std::floor(value) || value >= 1e15) return -1;
    const auto whole = static_cast<long long>(value);
    return FitsWidth(whole, width) ? whole : -1;
}
// Text that is not a number gives -1 as well, so callers need only one test for a negative result.
long long WholeAmount(const QString& text, int width) {
    return IsNumber(text) ? WholeAmount(Val(text), width) : -1;
}

// Year and month of an ROC date "yyy-MM-dd", or false when it is none.
bool YearMonth(const QString& date, int* year, int* month) {
    // The day is not examined. 115-11-01 gives 115 and 11, while 2026-11-01 fails because its year
    // would not fit three digits. A failed call may already have overwritten one or both outputs,
    // so callers set both again.
    const QStringList parts = date.split(u'-');
    if (parts.size() != 3) return false;
    bool yearOk = false, monthOk = false;
    *year = parts.at(0).toInt(&yearOk);
    *month = parts.at(1).toInt(&monthOk);
    return yearOk && monthOk && *year > 0 && *year < 1000 && *month >= 1 && *month <= 12;
}

// An empty result means the status is no tax kind. Callers must test for it: a sale is then
// skipped with a warning, while a purchase or an allowance refuses the whole file.
QString TaxKindCode(const QString& status) {
    if (status == QStringLiteral("應稅")) return QStringLiteral("1");
    if (status == QStringLiteral("零稅")) return QStringLiteral("2");
    if (status == QStringLiteral("免稅")) return QStringLiteral("3");
    return {};
}

QString VoucherName(const QString& track, const QString& number) {
    return track + number;
}

// A number that never carried an invoice. An e-invoice number voided before it was issued was
// never uploaded either, so it is reported as unused, not as void.
bool IsUnusedNumber(const MediaSale& sale) {
    // Paper has no random code to consult, so there the status alone decides.
    return sale.eInvoice ? IsUnusedEInvoiceNumber(sale.status, sale.randomCode)
                         : sale.status == QStringLiteral("空白");
}

bool IsCustomsMark(const QString& mark) {
    return mark == u"1" || mark == u"2";
}

// The buyer field of a sale's records: a business buyer's number, blank for a buyer without one
// and for a consumer's e-invoice.
QString BuyerField(const QString& buyer, bool eInvoice) {
    // The consumer test applies to e-invoices only; on paper any eight-digit number is kept.
    const bool consumer = eInvoice && IsConsumerNumber(buyer);
    return IsEightDigitNumber(buyer) && !consumer ? buyer : QString();
}

// The records of allowances; the refusal when one cannot be filed. `sale` chooses format 33 and
// the buyer's side, else 23/24 and the supplier's.
QString AllowanceRecords(const QList<PeriodAllowance>& allowances, bool sale, const MediaPeriod& p,
                         int fallbackYear, int fallbackMonth, QList<Record>* records,
                         QStringList* warnings) {
    const QString group = sale ? QStringLiteral("銷項折讓") : QStringLiteral("進項折讓");
    for (const PeriodAllowance& allowance : allowances) {
        // Used in messages only, to let the operator find the entry; a sales allowance also shows
        // its id.
        const QString name = (sale ? allowance.id + u' ' : QString()) + allowance.date + u' ' +
                             VoucherName(allowance.track, allowance.number);
        Record r;
        r.kind = sale ? MediaKind::SaleAllowance : MediaKind::PurchaseAllowance;
        r.voucher = allowance.voucher;
        // An unreadable date does not refuse the allowance: it is filed under the fallback month
        // that the caller works out from the period.
        if (!YearMonth(allowance.date, &r.year, &r.month)) {
            r.year = fallbackYear;
            r.month = fallbackMonth;
        }
        r.track = allowance.track.toUpper();
        r.number = allowance.number;
        r.taxKind = TaxKindCode(allowance.taxKind);
        // The tax kind comes from the original invoice, so an allowance whose invoice is missing
        // or void has no code and cannot be filed.
        if (r.taxKind.isEmpty()) {
            return QStringLiteral(
                       "%1 %2 的原發票不存在或不是開立的發票 (狀態 [%3]), 無法申報, "
                       "請先修正")
                .arg(group, name, allowance.taxKind);
        }
        // An allowance may state cents; the file holds whole dollars.
        r.amount = WholeAmount(FloorHalf(allowance.untaxed), kAmountWidth);
        r.tax = WholeAmount(allowance.tax, kTaxWidth);
        // Catches the -1 of WholeAmount before Numeric could print it into the record.
        if (r.amount < 0 || r.tax < 0) {
            return QStringLiteral("%1 %2 的金額或稅額不是 0 以上的整數, 或超過欄位長度, 請先修正")
                .arg(group, name);
        }
        // The filer is the seller on a sales allowance and the buyer on a purchase allowance; the
        // other party takes the opposite field.
        if (sale) {
            r.buyer = BuyerField(allowance.party, allowance.eInvoice);
            r.seller = p.businessNumber;
        } else {
            if (kFilerAsPurchaseBuyer) r.buyer = p.businessNumber;
            r.deduction = kDeductible;
            // A supplier without a usable number costs only a warning: the record is still added,
            // with a blank seller field.
            if (IsEightDigitNumber(allowance.party)) {
                r.seller = allowance.party;
            } else {
                *warnings << QStringLiteral("%1 %2 沒有廠商統編").arg(group, name);
            }
        }
        *records << r;
    }
    // Empty means that every allowance was added. After a refusal the list still holds the earlier
    // ones, which the caller drops by returning at once.
    return {};
}

}  // namespace

// Joining puts the line break between records only, so two records of 81 characters make 164
// bytes. Latin-1 gives one byte per character, which keeps the field positions valid as byte
// positions.
QByteArray MediaFile::bytes() const {
    QByteArray all = records.join(QStringLiteral("\r\n")).toLatin1();
    if (kLineBreakAfterLast && !records.isEmpty()) all += "\r\n";
    return all;
}

// The e-invoice flag counts for sales, voids and unused numbers, the voucher for purchases and
// their allowances. A void e-invoice gives 35, an unused paper number 31.
QString MediaFormatCode(MediaKind kind, bool eInvoice, const QString& voucher) {
    const VoucherKind purchaseKind = VoucherKindOf(voucher);
    switch (kind) {
        case MediaKind::Sale:
        case MediaKind::Void:
        case MediaKind::Blank:
            return eInvoice ? kEInvoiceSaleCode : kPaperSaleCode;
        case MediaKind::SaleAllowance:
            return kSaleAllowanceCode;
        case MediaKind::Purchase:
            switch (purchaseKind) {
                case VoucherKind::CashRegister:
                    return kCashRegisterPurchaseCode;
                case VoucherKind::EInvoice:
                    return kEInvoicePurchaseCode;
                // Leaves the inner switch only and reaches the return below it, which gives 21.
                case VoucherKind::Triplicate:
                    break;
            }
            return kTriplicatePurchaseCode;
        case MediaKind::PurchaseAllowance:
            return purchaseKind == VoucherKind::CashRegister ? kCashRegisterAllowanceCode
                                                             : kTriplicateAllowanceCode;
    }
    return {};
}

// Records come in a fixed order: sales, sales allowances, purchases, purchase allowances. The
// filer's own numbers are tested before any row, since they go into every record.
MediaFile MakeMediaFile(const MediaPeriod& p) {
    MediaFile file;
    // The length test is needed beside the digit test, because all_of is true for an empty text.
    // The range from 0 to 9 also keeps out digits of other scripts, which QChar::isDigit would
    // accept.
    const bool registrationOk = p.taxRegistration.size() == kTaxRegistrationWidth &&
                                std::all_of(p.taxRegistration.begin(), p.taxRegistration.end(),
                                            [](QChar c) { return c >= u'0' && c <= u'9'; });
    if (!registrationOk) {
        file.refusal =
            QStringLiteral("稅籍編號必須是 9 位數字, 請先在 [申報] 的 [關於我] 填寫並儲存");
        return file;
    }
    if (!IsEightDigitNumber(p.businessNumber) || !BusinessNumberIsValid(p.businessNumber)) {
        file.refusal = QStringLiteral("統編不正確, 請先在 [申報] 的 [關於我] 填寫並儲存");
        return file;
    }
    if (p.sales.isEmpty() && p.purchases.isEmpty() && p.saleAllowances.isEmpty() &&
        p.purchaseAllowances.isEmpty()) {
        file.refusal = QStringLiteral("這一期沒有任何發票資料");
        return file;
    }
    const int periodYear = static_cast<int>(WholeVal(p.year));
    // Positions in Periods() count from zero and each period spans two months: the first gives
    // month 2, the third month 6. The period must be one of that list. The result also dates rows
    // whose own date cannot be read.
    const int blankMonth = Periods().indexOf(p.period) * 2 + kBlankMonthOfPeriod;

    QList<MediaSale> sales = p.sales;
    // Tracks are put in upper case before sorting, so that ab and AB count as one track and their
    // numbers come to stand side by side.
    for (MediaSale& s : sales) s.track = s.track.toUpper();
    // The search for runs below looks only at the next entry, so it depends on this order. Numbers
    // are compared as text, which agrees with their numeric order while they have the same length.
    std::stable_sort(sales.begin(), sales.end(), [](const MediaSale& a, const MediaSale& b) {
        return a.track != b.track ? a.track < b.track : a.number < b.number;
    });
    QList<Record> records;
    for (qsizetype i = 0; i < sales.size(); ++i) {
        const MediaSale& s = sales.at(i);
        Record r;
        r.eInvoice = s.eInvoice;
        r.seller = p.businessNumber;
        r.track = s.track;
        r.number = s.number;
        // Must come before the status tests: an e-invoice number voided before issue would
        // otherwise be filed as void.
        if (IsUnusedNumber(s)) {
            // A run of consecutive unused numbers of one track and one format is one record.
            qsizetype last = i;
            // With AB00000010 to AB00000012 unused, the loop stops at the third; the record gets
            // number 00000010, buyer field 00000012 and the run mark. A gap, a used number,
            // another track or a switch between paper and e-invoice ends the run.
            while (last + 1 < sales.size() && IsUnusedNumber(sales.at(last + 1)) &&
                   sales.at(last + 1).track == s.track &&
                   sales.at(last + 1).eInvoice == s.eInvoice &&
                   WholeVal(sales.at(last + 1).number) == WholeVal(sales.at(last).number) + 1) {
                ++last;
            }
            r.kind = MediaKind::Blank;
            r.year = periodYear;
            r.month = blankMonth;
            r.taxKind = QStringLiteral("D");
            if (last > i) {
                r.buyer = sales.at(last).number;
                r.runMark = kRunMark;
            }
            // Skips the numbers the run has covered; without this each would start a shorter run
            // of its own. The counter below therefore counts records, not numbers.
            i = last;
            ++file.blanks;
            records << r;
            continue;
        }
        if (!YearMonth(s.date, &r.year, &r.month)) {
            r.year = periodYear;
            r.month = blankMonth;
        }
        // A void keeps its date and number but leaves before amounts and buyer are read, so a bad
        // amount on it cannot refuse the file.
        if (s.status == QStringLiteral("作廢")) {
            r.kind = MediaKind::Void;
            r.taxKind = QStringLiteral("F");
            ++file.voids;
            records << r;
            continue;
        }
        r.taxKind = TaxKindCode(s.status);
        if (r.taxKind.isEmpty()) {
            file.warnings << QStringLiteral("銷項 %1 的狀態 [%2] 無法申報, 沒有寫入")
                                 .arg(VoucherName(s.track, s.number), s.status);
            continue;
        }
        r.kind = MediaKind::Sale;
        r.amount = WholeAmount(s.untaxed, kAmountWidth);
        r.tax = WholeAmount(s.tax, kTaxWidth);
        // A consumer's e-invoice states the tax-included price: the untaxed amount and the tax
        // are worked out from it, and the buyer field stays blank.
        if (s.eInvoice && IsConsumerNumber(s.buyer)) {
            const long long total = WholeAmount(s.total, kAmountWidth);
            const TaxSplit split =
                SplitTaxIncluded(total, s.status == QStringLiteral("應稅") ? Val(s.rate) : 0);
            // A total that cannot be filed is passed on as -1 in place of the split, so the check
            // below refuses it like any other amount. Only a taxable sale is split at its rate;
            // others are split at 0.
            r.amount = total < 0 ? total : split.untaxed;
            r.tax = total < 0 ? total : split.tax;
        }
        if (r.amount < 0 || r.tax < 0) {
            file.refusal = QStringLiteral(
                               "銷項 %1 的金額或稅額不是 0 以上的整數, 或超過欄位長度, "
                               "請先修正")
                               .arg(VoucherName(s.track, s.number));
            return file;
        }
        r.buyer = BuyerField(s.buyer, s.eInvoice);
        // A zero-rated sale needs a customs mark, taken from the e-invoice settings or from the
        // value given for paper. If neither 1 nor 2 is found, the field stays blank and a warning
        // is added.
        if (s.status == QStringLiteral("零稅")) {
            r.customs = s.eInvoice ? p.eInvoiceCustomsMark : p.paperCustomsMark;
            if (!IsCustomsMark(r.customs)) {
                r.customs.clear();
                file.warnings << QStringLiteral("銷項 %1 是零稅率, 但沒有通關方式 (1 或 2)")
                                     .arg(VoucherName(s.track, s.number));
            }
        }
        ++file.sales;
        records << r;
    }
    // The allowances of this group are counted by how much the list grows.
    const qsizetype beforeSaleAllowances = records.size();
    if (const QString refusal = AllowanceRecords(p.saleAllowances, true, p, periodYear, blankMonth,
                                                 &records, &file.warnings);
        !refusal.isEmpty()) {
        file.refusal = refusal;
        return file;
    }
    file.saleAllowances = static_cast<int>(records.size() - beforeSaleAllowances);
    const int firstPurchase = static_cast<int>(records.size());
    // Purchases keep the order in which they were read; there is no sorting or joining into runs
    // as for sales.
    for (const MediaPurchase& pu : p.purchases) {
        Record r;
        r.kind = MediaKind::Purchase;
        r.voucher = pu.voucher;
        if (!YearMonth(pu.date, &r.year, &r.month)) {
            r.year = periodYear;
            r.month = blankMonth;
        }
        if (kFilerAsPurchaseBuyer) r.buyer = p.businessNumber;
        r.track = pu.track.toUpper();
        r.number = pu.number;
        r.taxKind = TaxKindCode(pu.taxKind);
        r.deduction = kDeductible;
        r.amount = WholeAmount(pu.untaxed, kAmountWidth);
        r.tax = WholeAmount(pu.tax, kTaxWidth);
        // A single purchase that cannot be filed refuses the whole file, whereas a sale with an
        // unknown status is merely left out.
        if (r.taxKind.isEmpty() || r.amount < 0 || r.tax < 0) {
            file.refusal = QStringLiteral("進項 %1 的稅別、金額或稅額無法申報, 請先修正")
                               .arg(VoucherName(pu.track, pu.number));
            return file;
        }
        if (IsEightDigitNumber(pu.supplierNumber)) {
            r.seller = pu.supplierNumber;
        } else {
            file.warnings
                << QStringLiteral("進項 %1 沒有廠商統編").arg(VoucherName(pu.track, pu.number));
        }
        ++file.purchases;
        records << r;
    }
    const qsizetype beforePurchaseAllowances = records.size();
    if (const QString refusal = AllowanceRecords(p.purchaseAllowances, false, p, periodYear,
                                                 blankMonth, &records, &file.warnings);
        !refusal.isEmpty()) {
        file.refusal = refusal;
        return file;
    }
    file.purchaseAllowances = static_cast<int>(records.size() - beforePurchaseAllowances);
    for (int i = 0; i < records.size(); ++i) {
        // Serials follow the position in the list, so skipped sales and joined runs leave no gaps.
        // After three earlier records the first purchase gets 4; with the restart switched on it
        // would get 1.
        const int serial =
            kPurchasesRestartSerial && i >= firstPurchase ? i - firstPurchase + 1 : i + 1;
        file.records << Line(p.taxRegistration, serial, records.at(i));
    }
    file.fileName = p.businessNumber + QStringLiteral(".TXT");
    return file;
}

// Gathers everything MakeMediaFile needs and judges nothing; amounts stay as text so that bad ones
// can be reported later.
MediaPeriod ReadMediaPeriod(const Books& books, const AppSettingsRecord& settings,
                            const EInvoiceSettingsRecord& eInvoice, const QString& year,
                            const QString& period, const QString& paperCustomsMark) {
    MediaPeriod p;
    p.taxRegistration = settings.MyTaxRegistration;
    p.businessNumber = settings.MyBusinessNumber;
    p.year = year;
    p.period = period;
    p.eInvoiceCustomsMark = eInvoice.ZeroTaxCustoms;
    p.paperCustomsMark = paperCustomsMark;
    Db db(books);
    const QVariantList key{BoundText(year), BoundText(period)};
    RowReader sales(db,
                    QStringLiteral("SELECT 發票日期, 字軌, 發票八碼, 客戶統編, 狀態, 未稅, 稅金, "
                                   "電子發票, 隨機碼, 含稅, 稅率 FROM 銷項 WHERE 年度 = ? AND "
                                   "月份 = ? ORDER BY 字軌, 發票八碼"),
                    key);
    while (sales.next()) {
        // The first seven columns fill the members by position, so the SELECT and this list must
        // change together. The remaining four are set by name.
        MediaSale sale{sales.text(0), sales.text(1), sales.text(2), sales.text(3),
                       sales.text(4), sales.text(5), sales.text(6)};
        sale.eInvoice = sales.text(7) == u"1";
        sale.randomCode = sales.text(8);
        sale.total = sales.text(9);
        sale.rate = sales.text(10);
        p.sales << sale;
    }
    RowReader purchases(db,
                        QStringLiteral("SELECT 發票日期, 字軌, 發票八碼, 廠商統編, 稅別, 未稅, "
                                       "稅金, 憑證種類 FROM 進項 WHERE 年度 = ? AND 月份 = ? "
                                       "ORDER BY 發票日期, 字軌, 發票八碼"),
                        key);
    while (purchases.next()) {
        // All eight columns go in by position, in the order of the SELECT.
        p.purchases << MediaPurchase{purchases.text(0), purchases.text(1), purchases.text(2),
                                     purchases.text(3), purchases.text(4), purchases.text(5),
                                     purchases.text(6), purchases.text(7)};
    }
    p.saleAllowances = SaleAllowancesOf(db, year, period);
    p.purchaseAllowances = PurchaseAllowancesOf(db, year, period);
    return p;
}

// Returns an empty text on success, otherwise a message with the path and the cause. Call it only
// for a file without a refusal, since a refused one has no file name.
QString WriteMediaFile(const QString& folder, const MediaFile& file) {
    const QString path = QDir(folder).filePath(file.fileName);
    QString error;
    if (ReplaceFile(path, file.bytes(), &error)) return {};
    return QStringLiteral("媒體申報檔無法寫入: ") + QDir::toNativeSeparators(path) + u'\n' + error;
}
