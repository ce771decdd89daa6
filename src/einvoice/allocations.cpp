/*
 * Keeps the ranges of invoice numbers allotted to the shop and decides from them which numbers may
 * be used. ImportAllocations takes each downloaded file through ReadAllocationFile, which parses
 * and checks it, and StoreAllocations, which puts its ranges into the table 配號. The other
 * functions read that table for one year and period, so a range has to be imported before
 * AllocatedBoxRefusal or UnallocatedNumberRefusal accepts its numbers. Who took which booklets is
 * kept apart in 配號領用 and joined to the ranges in PeriodAllocationShares. Refusals are texts for
 * the operator, and an empty one means accepted.
 */
#include "einvoice/allocations.h"

#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>
#include <algorithm>

#include "common/numbers.h"
#include "common/roc.h"
#include "db/database.h"
#include "db/schema.h"
#include "einvoice/clientfolders.h"
#include "einvoice/migfields.h"

namespace {

// The unit of every range here. The messages below spell it out as 50, so they have to agree with
// this constant.
constexpr int kBooklet = Mig::E0501::kBookletSize;

QString RangeText(const Allocation& a) {
    return a.track + u' ' + a.first + u'-' + a.last;
}

QString AllocationText(const Allocation& a) {
    return QStringLiteral("%1年%2期 %3 (%4本)")
        .arg(a.year, a.period, RangeText(a))
        .arg(a.booklets());
}

// "11602" as ROC year and period; empty period when the text is no period's.
std::pair<QString, QString> YearAndPeriod(const QString& yearMonth) {
    // Only the even months 02 to 12 match, each closing a two-month period. "11602" gives year
    // "116" and index 2 / 2 - 1 = 0, "11612" gives index 5, and "11603" gives an empty pair. Going
    // through a number drops a leading zero, so "09902" is year "99".
    static const QRegularExpression form(QStringLiteral("^(\\d{3})(0[2468]|1[02])$"));
    const QRegularExpressionMatch match = form.match(yearMonth);
    if (!match.hasMatch()) return {};
    const QString year = QString::number(match.captured(1).toInt());
    return {year, Periods().at(match.captured(2).toInt() / 2 - 1)};
}

// Both ends must lie on booklet borders: 50 to 99 passes, since 50 and 99 + 1 are multiples of 50,
// and 50 to 98 does not. The last test is needed because 100 to 49 would pass the other two.
bool IsBookletRange(long long first, long long last) {
    return first % kBooklet == 0 && (last + 1) % kBooklet == 0 && last >= first;
}

// The refusal of one allocation read from a file, empty when it can be kept.
QString AllocationRefusal(const QMap<QString, QString>& fields, const QString& sellerBan,
                          Allocation* allocation) {
    namespace E = Mig::E0501;
    // A missing field and an empty one are refused alike, before anything is read from them, so
    // the later messages have a value to show.
    for (const char* name : {E::kBan, E::kInvoiceType, E::kYearMonth, E::kInvoiceTrack,
                             E::kInvoiceBeginNo, E::kInvoiceEndNo, E::kInvoiceBooklet}) {
        if (fields.value(QString::fromLatin1(name)).isEmpty()) {
            return QStringLiteral("配號檔不完整, 少了 ") + QString::fromLatin1(name);
        }
    }
    // The allocation is filled in before it is checked, so after a refusal it holds rejected
    // values and must not be used.
    Allocation& a = *allocation;
    a.ban = fields.value(QString::fromLatin1(E::kBan));
    a.invoiceType = fields.value(QString::fromLatin1(E::kInvoiceType));
    a.track = fields.value(QString::fromLatin1(E::kInvoiceTrack));
    a.first = fields.value(QString::fromLatin1(E::kInvoiceBeginNo));
    a.last = fields.value(QString::fromLatin1(E::kInvoiceEndNo));
    // A year and month that cannot be read leaves both empty; the test of the period below turns
    // that into a refusal.
    std::tie(a.year, a.period) = YearAndPeriod(fields.value(QString::fromLatin1(E::kYearMonth)));
    if (a.ban != sellerBan) {
        return QStringLiteral("這是統一編號 %1 的配號, 不是本店 (%2) 的").arg(a.ban, sellerBan);
    }
    if (a.invoiceType != QString::fromUtf16(Mig::kInvoiceTypeGeneral)) {
        return QStringLiteral("配號的發票類別是 %1, 本程式只開立一般稅額 (07) 的電子發票")
            .arg(a.invoiceType);
    }
    if (a.period.isEmpty()) {
        return QStringLiteral("配號的期別不正確 (") +
               fields.value(QString::fromLatin1(E::kYearMonth)) + u')';
    }
    // Small letters are refused rather than converted, because the lookups put the track they
    // search for in capitals and compare it with the stored one.
    if (!IsValidTrack(a.track) || a.track != a.track.toUpper()) {
        return QStringLiteral("配號的字軌不正確 (") + a.track + u')';
    }
    // Eight digits are required before the numbers are worked out. The fixed width also makes the
    // numbers sort the same as text and as values, which the range comparisons in the queries rely
    // on.
    if (!IsEightDigitNumber(a.first) || !IsEightDigitNumber(a.last) ||
        !IsBookletRange(WholeVal(a.first), WholeVal(a.last))) {
        return QStringLiteral("配號的號碼範圍不是完整的50張一本 (") + RangeText(a) + u')';
    }
    // Compared as text with the count worked out from the range: 00000000 to 00000149 is three
    // booklets, so "3" passes and "03" is refused.
    if (fields.value(QString::fromLatin1(E::kInvoiceBooklet)) != QString::number(a.booklets())) {
        return QStringLiteral("配號的本數 (%1) 與號碼範圍 %2 不符")
            .arg(fields.value(QString::fromLatin1(E::kInvoiceBooklet)), RangeText(a));
    }
    return {};
}

}  // namespace

int Allocation::booklets() const {
    // The range includes both ends, hence the + 1: 00000100 to 00000249 is 150 numbers, 3
    // booklets. The division drops a remainder, so the count is exact only for ranges that
    // IsBookletRange accepts.
    return static_cast<int>((WholeVal(last) - WholeVal(first) + 1) / kBooklet);
}

QList<Allocation> PeriodAllocations(Db& db, const QString& year, const QString& period,
                                    const QString& track) {
    QString sql =
        QStringLiteral("SELECT 字軌, 起號, 迄號, 發票類別 FROM 配號 WHERE 年度=? AND 月份=?");
    QVariantList values{year, period};
    // An empty track means all tracks of the period.
    if (!track.isEmpty()) {
        sql += QStringLiteral(" AND 字軌=?");
        values << track;
    }
    QList<Allocation> kept;
    // The order by track and first number is part of the result: PeriodAllocationShares joins
    // neighbours only when they follow each other.
    for (const QStringList& row :
         TextRows(db, sql + QStringLiteral(" ORDER BY 字軌, 起號"), values, 4)) {
        // The values follow the member order of Allocation, not the column order of the query. The
        // seller's number is not among the columns read, so ban stays empty.
        kept.append(
            {QString(), row.at(3), year, period, row.at(0).toUpper(), row.at(1), row.at(2)});
    }
    return kept;
}

QList<std::pair<QString, QString>> AllocatedPeriods(Db& db) {
    QList<std::pair<QString, QString>> periods;
    for (const QStringList& row :
         TextRows(db, QStringLiteral("SELECT DISTINCT 年度, 月份 FROM 配號"), {}, 2)) {
        periods.append({row.at(0), row.at(1)});
    }
    // Sorted here and not in the query so that years compare as numbers; as text "99" would come
    // after "116".
    std::sort(periods.begin(), periods.end(), [](const auto& a, const auto& b) {
        return std::pair(a.first.toInt(), a.second) < std::pair(b.first.toInt(), b.second);
    });
    return periods;
}

AllocationFile ReadAllocationFile(const QByteArray& xml, const QString& sellerBan) {
    const QString root = QString::fromLatin1(Mig::E0501::kRoot);
    QXmlStreamReader reader(xml);
    QList<QMap<QString, QString>> found;
    while (!reader.atEnd()) {
        reader.readNext();
        // The element is looked for at any depth, so a file may wrap it or hold several. Both the
        // name and the start of the namespace must fit.
        if (!reader.isStartElement() || reader.name() != root ||
            !reader.namespaceUri().startsWith(QString::fromUtf16(Mig::E0501::kNamespacePrefix))) {
            continue;
        }
        QMap<QString, QString> fields;
        // Reads the direct children until the element ends. A child that holds elements of its own
        // makes readElementText raise a reader error, and a name that occurs twice keeps its last
        // value.
        while (reader.readNextStartElement()) {
            const QString name = reader.name().toString();
            fields[name] = reader.readElementText().trimmed();
        }
        found.append(fields);
    }
    // Checked before the findings are used, so a file cut off halfway is refused even if complete
    // allocations came before the break.
    if (reader.hasError()) {
        return {{}, QStringLiteral("檔案損壞, 不是完整的XML (第%1行)").arg(reader.lineNumber())};
    }
    if (found.isEmpty()) return {{}, QStringLiteral("這個檔案不是配號檔 (E0501)")};
    AllocationFile file;
    for (const QMap<QString, QString>& fields : found) {
        Allocation allocation;
        if (const QString refusal = AllocationRefusal(fields, sellerBan, &allocation);
            !refusal.isEmpty()) {
            // One bad allocation refuses the file; those already accepted from it are not
            // returned.
            return {{}, refusal};
        }
        file.allocations.append(allocation);
    }
    return file;
}

QString StoreAllocations(Db& db, const QList<Allocation>& allocations, const QString& source,
                         const QString& day, QList<Allocation>* added) {
    QList<Allocation> fresh;
    // Covers all allocations of one file. The commit is reached only after each has passed, and a
    // refusal returns before it.
    Transaction transaction(db);
    for (const Allocation& a : allocations) {
        const QVariantList key{a.year, a.period, a.track};
        // The very same range is passed over, so importing a file again adds nothing. This must
        // come before the overlap test, which would otherwise refuse it.
        if (db.exists(QStringLiteral("SELECT 1 FROM 配號 WHERE 年度=? AND 月份=? AND 字軌=? AND "
                                     "起號=? AND 迄號=?"),
                      key + QVariantList{a.first, a.last})) {
            continue;
        }
        // Two ranges overlap when each begins no later than the other ends. With 100 to 199
        // stored, 150 to 249 is refused (100 <= 249 and 199 >= 150), while 200 to 249 passes
        // because 199 < 200. Rows inserted earlier in this loop count too, so a file that overlaps
        // itself is also refused.
        if (db.exists(QStringLiteral("SELECT 1 FROM 配號 WHERE 年度=? AND 月份=? AND 字軌=? AND "
                                     "起號<=? AND 迄號>=?"),
                      key + QVariantList{a.last, a.first})) {
            return QStringLiteral("配號 ") + AllocationText(a) +
                   QStringLiteral(" 與已匯入的配號重疊, 整個檔案沒有匯入");
        }
        // The order of the values must match AllocationColumns(): year, period, track, type,
        // first, last, source, day.
        db.change(
            QStringLiteral("INSERT INTO 配號 (%1) VALUES (%2)")
                .arg(ColumnList(AllocationColumns()), Placeholders(AllocationColumns().size())),
            key + QVariantList{a.invoiceType, a.first, a.last, source, day});
        fresh.append(a);
    }
    transaction.commit();
    // Set only after the commit; on a refusal the caller's list is left alone.
    if (added) *added = fresh;
    return {};
}

AllocationImport ImportAllocations(Db& db, const QString& verifiedFolder, const QString& sellerBan,
                                   const QString& day) {
    AllocationImport import;
    // Files stand on their own: a refused one is noted and the next is still tried. A file whose
    // ranges were all stored before appears in neither list.
    for (const DownloadedFile& file :
         ReadDownloadedFiles(verifiedFolder, QString::fromUtf16(Mig::kAllocationMessage))) {
        const QString& name = file.name;
        if (!file.error.isEmpty()) {
            import.refused << name + QStringLiteral(": ") + file.error;
            continue;
        }
        const AllocationFile read = ReadAllocationFile(file.bytes, sellerBan);
        QList<Allocation> added;
        QString refusal = read.refusal;
        if (refusal.isEmpty()) refusal = StoreAllocations(db, read.allocations, name, day, &added);
        if (!refusal.isEmpty()) {
            import.refused << name + QStringLiteral(": ") + refusal;
            continue;
        }
        for (const Allocation& a : added) import.added << AllocationText(a);
    }
    return import;
}

// Cuts the period's allocations into booklets, looks up each one's holder, and joins neighbours
// with the same holder and day back into one share.
QList<AllocationShare> PeriodAllocationShares(Db& db, const QString& year, const QString& period) {
    QMap<QString, std::pair<QString, QString>> holders;  // track + first number of each booklet
    for (const QStringList& row :
         TextRows(db,
                  QStringLiteral("SELECT 字軌, 起號, 迄號, 領用, 領用日期 FROM 配號領用 WHERE "
                                 "年度=? AND 月份=?"),
                  {year, period}, 5)) {
        // A recorded range is spread over its booklets, each keyed by track and first number, such
        // as "AB00000050". If two rows cover one booklet, the one read later replaces the other.
        for (long long n = WholeVal(row.at(1)); n <= WholeVal(row.at(2)); n += kBooklet) {
            holders[row.at(0).toUpper() + EightDigit(n)] = {row.at(3), row.at(4)};
        }
    }
    QSet<QString> opened;
    for (const QStringList& row :
         TextRows(db,
                  QStringLiteral("SELECT DISTINCT 字軌, 發票八碼 FROM 銷項 WHERE 年度=? AND "
                                 "月份=? AND 電子發票=?"),
                  {year, period, QStringLiteral("1")}, 2)) {
        // Whole-number division rounds an invoice number down to the start of its booklet: 123 /
        // 50 * 50 = 100, giving "00000100", the same form as the holder keys.
        opened << row.at(0).toUpper() + EightDigit(WholeVal(row.at(1)) / kBooklet * kBooklet);
    }
    QList<AllocationShare> shares;
    for (const Allocation& a : PeriodAllocations(db, year, period)) {
        for (long long n = WholeVal(a.first); n <= WholeVal(a.last); n += kBooklet) {
            const QString key = a.track + EightDigit(n);
            std::pair<QString, QString> held = holders.value(key);
            // Invoices were issued from this booklet but no holder is recorded, so it is shown as
            // unknown. A booklet with neither keeps an empty holder.
            if (held.first.isEmpty() && opened.contains(key)) held.first = QStringLiteral("(不明)");
            // Fetched anew on each pass, because append may move the list's items and leave an
            // older pointer dangling.
            AllocationShare* last = shares.isEmpty() ? nullptr : &shares.last();
            // Extends the last share only when track, number, holder and day all carry on.
            // Booklets 0 to 49 and 50 to 99 with one holder and day become 0 to 99 with a count of
            // 2, even when they come from two allocations.
            if (last && last->track == a.track && WholeVal(last->last) + 1 == n &&
                last->holder == held.first && last->day == held.second) {
                last->last = EightDigit(n + kBooklet - 1);
                ++last->booklets;
                continue;
            }
            shares.append(
                {a.track, EightDigit(n), EightDigit(n + kBooklet - 1), 1, held.first, held.second});
        }
    }
    return shares;
}

QString AllocatedBoxRefusal(Db& db, const QString& year, const QString& period,
                            const QString& track, long long first, int count) {
    const long long last = first + count - 1;
    if (count <= 0 || !IsBookletRange(first, last)) {
        return QStringLiteral(
            "電子發票的號碼是50張一本配發的: 首張號碼的末兩位必須是00或50, "
            "張數必須是50的倍數");
    }
    long long next = first;
    bool moved = true;
    const QList<Allocation> kept = PeriodAllocations(db, year, period, track.toUpper());
    // next is the lowest number not yet known to be covered. An allocation that contains it moves
    // it past that allocation's end, and the passes repeat until one moves nothing. For a box of
    // 100 to 299 with 100 to 199 and 200 to 299 kept, next goes 100, 200, 300 and the box is
    // covered. Allocations that only touch each other can thus supply one box together.
    while (next <= last && moved) {
        moved = false;
        for (const Allocation& a : kept) {
            if (WholeVal(a.first) <= next && next <= WholeVal(a.last)) {
                next = WholeVal(a.last) + 1;
                moved = true;
            }
        }
    }
    // Otherwise next is the first number without an allocation, and the message names it.
    if (next > last) return {};
    QStringList ranges;
    for (const Allocation& a : kept) ranges << a.first + u'-' + a.last;
    return QStringLiteral(
               "號碼 %1 不在匯入的配號內 (%2年%3期 %4 字軌的配號: %5)。"
               "請先匯入上傳程式下載的配號檔")
        .arg(EightDigit(next), year, period, track.toUpper(),
             ranges.isEmpty() ? QStringLiteral("沒有") : ranges.join(QStringLiteral(", ")));
}

// The range should start at the first number of a booklet, because PeriodAllocationShares steps
// from there by 50 to form its keys; a start of 110 would give keys that match no booklet. The
// values must keep the order of AllocationHolderColumns().
void RecordBoxHolder(Db& db, const QString& year, const QString& period, const QString& track,
                     const QString& first, const QString& last, const QString& holder,
                     const QString& day) {
    db.change(QStringLiteral("INSERT INTO 配號領用 (%1) VALUES (%2)")
                  .arg(ColumnList(AllocationHolderColumns()),
                       Placeholders(AllocationHolderColumns().size())),
              {year, period, track.toUpper(), first, last, holder, day});
}

QString UnallocatedNumberRefusal(Db& db, const QString& year, const QString& period,
                                 const QString& track, const QString& number) {
    // The number is bound twice, so the test asks for a range that begins at or before it and ends
    // at or after it; both ends count as inside. It has to be in the same eight-digit form as the
    // stored ends.
    if (db.exists(QStringLiteral("SELECT 1 FROM 配號 WHERE 年度=? AND 月份=? AND 字軌=? AND "
                                 "起號<=? AND 迄號>=?"),
                  {year, period, track.toUpper(), number, number})) {
        return {};
    }
    return QStringLiteral(
        "電子發票--這個號碼不在匯入的配號內, 不能開立。請在電子發票設定的"
        "配號視窗匯入上傳程式下載的配號檔");
}
