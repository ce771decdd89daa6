/*
 * Checks the bounds typed for a sales invoice search, then turns the ticked criteria into one
 * parameterised SELECT and returns its rows as text cells. CheckSearchCriteria has to let the
 * criteria through first, because SearchInvoices converts the bounds without testing them again.
 * While the SQL text grows, a parallel list collects the bound values, so the two must be extended
 * together and in the same order. Each row read then has its last cell turned from an e-invoice
 * mark into an upload status.
 */
#include "reports/invoicesearch.h"

#include "common/numbers.h"
#include "common/roc.h"
#include "db/database.h"
#include "db/dialect.h"
#include "einvoice/uploadstatus.h"
#include "reports/salesrange.h"

namespace {

// The open ends of a date range: the first and the last day of the years the program takes.
constexpr char16_t kFirstDay[] = u"90-01-01";
constexpr char16_t kLastDay[] = u"200-12-31";

}  // namespace

// Bounds whose box is not ticked are not looked at, so a leftover typing error there does not
// block the search. The first failure returns; falling through gives an empty text, which means no
// refusal.
SearchRefusal CheckSearchCriteria(const SearchCriteria& c) {
    if (c.byDates) {
        const QString example = QStringLiteral(", 請輸入民國日期, 例如 115-11-01");
        if (!c.dateFrom.isEmpty() && !RealRocDate(c.dateFrom))
            return {QStringLiteral("起始日期不正確") + example, SearchBox::DateFrom};
        if (!c.dateTo.isEmpty() && !RealRocDate(c.dateTo))
            return {QStringLiteral("結束日期不正確") + example, SearchBox::DateTo};
        // Both dates have parsed by this point, so both results can be dereferenced. They are
        // compared as parsed dates because plain text would put 100-01-01 before 99-12-31. Equal
        // dates pass and mean one day.
        if (!c.dateFrom.isEmpty() && !c.dateTo.isEmpty() &&
            *RealRocDate(c.dateTo) < *RealRocDate(c.dateFrom))
            return {QStringLiteral("結束日期早於起始日期"), SearchBox::DateTo};
    }
    if (c.byAmount) {
        if (!c.amountFrom.isEmpty() && !IsNumber(c.amountFrom))
            return {QStringLiteral("金額下限不是數字"), SearchBox::AmountFrom};
        if (!c.amountTo.isEmpty() && !IsNumber(c.amountTo))
            return {QStringLiteral("金額上限不是數字"), SearchBox::AmountTo};
        if (!c.amountFrom.isEmpty() && !c.amountTo.isEmpty() && Val(c.amountTo) < Val(c.amountFrom))
            return {QStringLiteral("金額上限小於下限"), SearchBox::AmountTo};
    }
    return {};
}

QList<QStringList> SearchInvoices(const Books& books, const SearchCriteria& c,
                                  const UploadReading& uploads) {
    // The columns stand in the order of SearchColumn, by which the cells are addressed later. The
    // fixed condition on 流水號 gives the statement its WHERE, so each criterion below can simply
    // start with AND.
    QString sql = QStringLiteral(
        "SELECT 發票日期, 年度, 月份, 字軌, 發票八碼, 客戶名稱, 客戶統編, 未稅, "
        "稅金, 含稅, 狀態, 流水號, 電子發票 FROM 銷項 WHERE 流水號 > 0");
    QVariantList values;
    if (c.byYear) {
        sql += QStringLiteral(" AND 年度 = ?");
        values << BoundText(c.year);
    }
    if (c.byPeriod) {
        sql += QStringLiteral(" AND 月份 = ?");
        values << BoundText(c.period);
    }
    if (c.byTrack) {
        sql += QStringLiteral(" AND 字軌 = ?");
        values << BoundText(c.track);
    }
    if (c.byDates) {
        const RangeCondition dates = RangeRows(
            SalesRange::OfDates(c.dateFrom.isEmpty() ? QString::fromUtf16(kFirstDay) : c.dateFrom,
                                c.dateTo.isEmpty() ? QString::fromUtf16(kLastDay) : c.dateTo),
            QStringLiteral("發票日期"));
        sql += QStringLiteral(" AND ") + dates.sql;
        values << dates.values;
    }
    if (c.byAmount && !c.amountFrom.isEmpty()) {
        sql += QStringLiteral(" AND 含稅 >= ?");
        values << Val(c.amountFrom);
    }
    if (c.byAmount && !c.amountTo.isEmpty()) {
        sql += QStringLiteral(" AND 含稅 <= ?");
        values << Val(c.amountTo);
    }
    Db db(books);
    // Making a condition also appends its values to the list, so one that is made must go into the
    // SQL too, or placeholders and values no longer match.
    const auto contains = [&](const QString& column, Filled filled = Filled::Mostly) {
        const BoundCondition condition =
            Contains(db.engine(), column, c.text, Wildcards::Match, filled);
        values << condition.values;
        return condition.sql;
    };
    switch (c.by) {
        case SearchCriteria::By::ItemName: {
            QStringList conditions;
            // An invoice fills its first item line; the later ones are mostly empty.
            for (int n = 1; n <= 6; ++n) {
                conditions << contains(QStringLiteral("品名%1").arg(n),
                                       n == 1 ? Filled::Mostly : Filled::Seldom);
            }
            // AND binds tighter than OR: without the parentheses a match in 品名2 would bring up
            // invoices of any year, whatever the other criteria say.
            sql += QStringLiteral(" AND (") + conditions.join(QStringLiteral(" OR ")) + u')';
            break;
        }
        case SearchCriteria::By::BusinessNumber:
            sql += QStringLiteral(" AND ") + contains(QStringLiteral("客戶統編"));
            break;
        case SearchCriteria::By::Number:
            sql += QStringLiteral(" AND ") + contains(QStringLiteral("發票八碼"));
            break;
        case SearchCriteria::By::CustomerName:
            sql += QStringLiteral(" AND ") + contains(QStringLiteral("客戶名稱"));
            break;
        case SearchCriteria::By::KeepingCode:
            // Only a consumer's e-invoice has either, so both are mostly empty.
            sql += QStringLiteral(" AND (") + contains(QStringLiteral("載具號碼"), Filled::Seldom) +
                   QStringLiteral(" OR ") + contains(QStringLiteral("愛心碼"), Filled::Seldom) +
                   u')';
            break;
    }
    sql += QStringLiteral(" ORDER BY ") + DigitOrder(db.engine(), QStringLiteral("發票日期")) +
           u',' + DigitOrder(db.engine(), QStringLiteral("發票八碼"));
    RowReader rows(db, sql, values);
    QList<QStringList> hits;
    while (rows.next()) {
        // The e-invoice mark is read into the upload cell, which then takes the upload's text:
        // the row's list is made once at its full size.
        QStringList cells = rows.texts(kHitUpload + 1);
        QString& upload = cells[kHitUpload];
        // The key is the upper-case track followed by the number, so ab and 12345678 look up
        // AB12345678. A row not marked 1 gets an empty cell.
        upload = upload == u"1" ? InvoiceUploadText(
                                      uploads, cells.at(kHitTrack).toUpper() + cells.at(kHitNumber))
                                : QString();
        hits << cells;
    }
    return hits;
}
