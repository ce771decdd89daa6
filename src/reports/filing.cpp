/*
 * Reads a run of stored invoices of one track and condenses it into counts, sums and a line of
 * statistics. The rows of ReadBox go to StatisticsRow, which has CountBox sort them by status and
 * then writes the figures as text cells; StatisticsTotals later adds those cells up again by
 * column. The cell order in StatisticsRow and the two column constants therefore have to change
 * together. ReadInvoiceItems stands apart and fetches the item slots of a single row by its
 * serial.
 */
#include "reports/filing.h"

#include <cmath>
#include <limits>

#include "common/numbers.h"
#include "common/roc.h"
#include "db/database.h"
#include "db/schema.h"

namespace {

// First cell of the five counts and of the sums in a statistics line.
constexpr int kFirstCountColumn = 4;
// Five status counts, the number of rows and four sums, in cells 4 to 13 of the line.
constexpr int kTotalColumns = 10;

}  // namespace

std::int32_t AddRounded(std::int32_t sum, double value) {
    // nearbyint rounds halves to even in the default rounding mode.
    const double rounded = std::nearbyint(static_cast<double>(sum) + value);
    // Sums beyond 32 bits do not occur in a shop's boxes; they stop at the limit.
    constexpr double low = std::numeric_limits<std::int32_t>::min();
    constexpr double high = std::numeric_limits<std::int32_t>::max();
    // Written as a negated comparison so that a NaN, which fails every comparison, also ends here;
    // converting it to an integer below would be undefined.
    if (!(rounded >= low)) return std::numeric_limits<std::int32_t>::min();
    if (rounded > high) return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(rounded);
}

// The checks run in the order of the arguments and the first failure is the one reported. A
// lower-case track is refused, not converted.
QString BoxInputRefusal(const QString& year, const QString& track, const QString& firstNumber) {
    if (!IsValidYearText(year)) return QStringLiteral("年度不正確");
    if (!IsValidTrack(track) || track != track.toUpper()) return QStringLiteral("字軌不正確");
    if (!IsEightDigitNumber(firstNumber)) return QStringLiteral("發票八碼不正確");
    return {};
}

QList<BoxRow> ReadBox(const Books& books, const QString& year, const QString& period,
                      const QString& track, const QString& firstNumber, int count) {
    Db db(books);
    // The limit counts stored rows, not numbers: where numbers are absent from the table, the rows
    // reach further than firstNumber + count - 1.
    RowReader q(
        db,
        QStringLiteral("SELECT 發票日期, 字軌, 發票八碼, 客戶統編, "
                       "客戶名稱, 未稅, 稅金, 狀態, 流水號 "
                       "FROM 銷項 WHERE 發票八碼 >= ? AND 年度 = ? AND "
                       "月份 = ? AND 字軌 = ? ORDER BY 發票八碼 LIMIT ?"),
        {BoundText(firstNumber), BoundText(year), BoundText(period), BoundText(track), count});
    QList<BoxRow> rows;
    rows.reserve(count);
    while (q.next()) {
        BoxRow row;
        row.date = q.text(0);
        row.track = q.text(1);
        row.number = q.text(2);
        row.buyer = q.text(3);
        row.buyerName = q.text(4);
        row.status = q.text(7);
        const bool voided = row.status == QStringLiteral("作廢");
        row.amount = voided ? QStringLiteral("0") : q.text(5);
        row.tax = voided ? QStringLiteral("0") : q.text(6);
        row.serial = q.text(8);
        rows << std::move(row);
    }
    return rows;
}

// A row of some other status raises only the row count, so the five status counts can add up to
// less than it. Tax is summed for taxable rows alone.
BoxFigures CountBox(const QList<BoxRow>& rows) {
    BoxFigures f;
    for (const BoxRow& row : rows) {
        ++f.rows;
        if (row.status == QStringLiteral("應稅")) {
            ++f.taxable;
            f.untaxedSum = AddRounded(f.untaxedSum, Val(row.amount));
            f.taxSum = AddRounded(f.taxSum, Val(row.tax));
        } else if (row.status == QStringLiteral("免稅")) {
            ++f.exempt;
            f.exemptSum = AddRounded(f.exemptSum, Val(row.amount));
        } else if (row.status == QStringLiteral("零稅")) {
            ++f.zeroRated;
            f.zeroSum = AddRounded(f.zeroSum, Val(row.amount));
        } else if (row.status == QStringLiteral("作廢")) {
            ++f.voided;
        } else if (row.status == QStringLiteral("空白")) {
            ++f.blank;
        }
    }
    return f;
}

QStringList StatisticsRow(const QString& year, const QString& period, const QString& track,
                          const QString& firstNumber, const QList<BoxRow>& rows) {
    const BoxFigures f = CountBox(rows);
    // The last number is that of the last row read. For a box without rows it is empty, and the
    // fourth cell holds the track alone.
    const QString last = rows.isEmpty() ? QString() : rows.last().number;
    QStringList line{year, period, track + firstNumber, track + last};
    // The counts and sums are widened to one type so that a single list can hold both. Exempt
    // comes before zero-rated in the counts and in the sums.
    for (std::int64_t n :
         {std::int64_t{f.taxable}, std::int64_t{f.exempt}, std::int64_t{f.zeroRated},
          std::int64_t{f.voided}, std::int64_t{f.blank}, std::int64_t{f.rows},
          std::int64_t{f.untaxedSum}, std::int64_t{f.exemptSum}, std::int64_t{f.zeroSum},
          std::int64_t{f.taxSum}}) {
        line << QString::number(n);
    }
    return line;
}

QList<std::int32_t> StatisticsTotals(const QList<QStringList>& statisticsRows) {
    QList<std::int32_t> totals(kTotalColumns, 0);
    for (const QStringList& line : statisticsRows) {
        for (int c = 0; c < kTotalColumns; ++c) {
            // value() yields an empty text for a cell the line does not have, so a short line
            // causes no access past its end.
            totals[c] = AddRounded(totals[c], Val(line.value(kFirstCountColumn + c)));
        }
    }
    return totals;
}

InvoiceItems ReadInvoiceItems(const Books& books, const QString& serial) {
    // Each of the six slots: the item's name, then the cells shown beside it.
    static const QStringList cells{QStringLiteral("品名"), QStringLiteral("數量"),
                                   QStringLiteral("單價"), QStringLiteral("成本"),
                                   QStringLiteral("小計"), QStringLiteral("編號")};
    // Builds the 36 column names once, slot by slot: 品名1 to 編號1, then 品名2 and so on. The loop over
    // the values below relies on this grouping.
    static const QStringList columns = [] {
        QStringList all;
        for (int n = 1; n <= 6; ++n) {
            for (const QString& cell : cells) all << cell + QString::number(n);
        }
        return all;
    }();
    Db db(books);
    RowReader row(db,
                  QStringLiteral("SELECT %1 FROM 銷項 WHERE 流水號 = ?").arg(ColumnList(columns)),
                  {WholeVal(serial)});
    InvoiceItems result;
    // found stays false here, which tells a missing row from one that exists but has no filled
    // slots.
    if (!row.next()) return result;
    result.found = true;
    const QStringList values = row.texts(int(columns.size()));
    for (qsizetype first = 0; first < values.size(); first += cells.size()) {
        const QStringList item = values.mid(first, cells.size());
        // The name decides whether a slot is filled: one without a name is dropped whatever its
        // other cells hold, and later slots move up.
        if (!item.first().isEmpty()) result.items << item;
    }
    return result;
}
