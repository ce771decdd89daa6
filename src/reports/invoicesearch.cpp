/*
 * Builds one SELECT on 銷項 from the search criteria, runs it and returns the matching rows as lists
 * of texts. The SQL text and the list of bound values grow side by side, so a placeholder and its
 * value must be added together and in the same order. The last cell of each row is then replaced
 * by the upload text of an e-invoice, or emptied.
 */
#include "reports/invoicesearch.h"

#include "db/database.h"
#include "db/dialect.h"
#include "einvoice/uploadwatcher.h"

QList<QStringList> SearchInvoices(const SearchCriteria& c) {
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
    Db db;
    // Returns the condition's SQL and, as a side effect, appends its values, so calls must follow
    // the order in which the conditions stand in the statement.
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
            // AND binds tighter than OR: without the parentheses a match on 品名2 would bypass the
            // year, period and track filters.
            sql += QStringLiteral(" AND (") + conditions.join(QStringLiteral(" OR ")) + u')';
            break;
        }
        case SearchCriteria::By::BusinessNumber:
            sql += QStringLiteral(" AND ") + contains(QStringLiteral("客戶統編"));
            break;
        case SearchCriteria::By::Number:
            sql += QStringLiteral(" AND ") + contains(QStringLiteral("發票八碼"));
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
        // The reference points into the same list, so the mark is tested before this assignment
        // overwrites it.
        upload = upload == u"1"
                     ? LatestInvoiceUploadText(cells.at(kHitTrack).toUpper() + cells.at(kHitNumber))
                     : QString();
        hits << cells;
    }
    return hits;
}
