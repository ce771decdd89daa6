/*
 * Adds up one period's sales and purchases by tax kind and lays the result out as summary rows and
 * as an HTML page. SumPeriod makes the database pass: it fills the caller's row lists while it
 * sums, then takes the period's allowances off. SummaryRows formats those sums, and
 * PeriodPageLines only wraps the finished rows in markup, so a caller that passes the same rows to
 * screen and page shows the same figures on both. The sums stay in single precision until they are
 * formatted.
 */
#include "reports/amounts.h"

#include "common/numbers.h"
#include "db/database.h"
#include "reports/periodallowances.h"
#include "reports/reportpages.h"

namespace {

// The rows a reader of the period's table will give, for the progress: the server sent them
// already; SQLite counts them in the period's index.
int RowCount(Db& db, const RowReader& reader, const QString& table, const QVariantList& values) {
    if (const std::optional<int> known = reader.knownCount()) return *known;
    // The table name goes into the SQL text because a placeholder can only stand for a value; the
    // values must come in the order year, period.
    RowReader q(db,
                QStringLiteral("SELECT COUNT(*) FROM %1 WHERE 年度 = ? AND 月份 = ?").arg(table),
                values);
    return q.next() ? static_cast<int>(q.number(0)) : 0;
}

// Takes an allowance off the sums of its original's tax kind, as the tax return does; a kind
// that is none of the three takes nothing. The list shows it with negative amounts.
void TakeOff(const PeriodAllowance& a, float* taxable, float* tax, float* zero, float* exempt,
             QList<QStringList>* rows, bool withName) {
    // Narrowed to float before the subtraction, as the rows' amounts are before they are added, so
    // both sides of a sum are rounded alike.
    const auto untaxed = static_cast<float>(a.untaxed);
    if (a.taxKind == QStringLiteral("應稅")) {
        *taxable -= untaxed;
        *tax -= static_cast<float>(a.tax);
    } else if (a.taxKind == QStringLiteral("零稅")) {
        *zero -= untaxed;
    } else if (a.taxKind == QStringLiteral("免稅")) {
        *exempt -= untaxed;
    }
    // The row is listed even when its kind touched no sum. An allowance of 1000 with tax 50 on a
    // taxable invoice gets the negated amounts and the kind 應稅折讓. Sales show the party in the
    // second cell and carry the name as an eighth; purchases show the name in the second cell and
    // stop at seven.
    QStringList row{
        a.date,         withName ? a.party : a.partyName,  a.track, a.number, TextOf(-a.untaxed),
        TextOf(-a.tax), a.taxKind + QStringLiteral("折讓")};
    if (withName) row << a.partyName;
    *rows << row;
}

// Without a colour the row gets a default QColor, which is invalid and stands for the default text
// colour.
SummaryRow Row(const char16_t* kind, const char16_t* item, const QString& amount,
               const char16_t* taxItem, const QString& tax, const QColor& colour = {}) {
    return {{QString::fromUtf16(kind), QString::fromUtf16(item), amount,
             QString::fromUtf16(taxItem), tax},
            colour};
}

}  // namespace

// Rows are appended as they are read, so when a DbError cuts the walk short the caller's lists
// hold what was read up to then, while no sums are returned.
PeriodSums SumPeriod(const Books& books, const QString& year, const QString& period,
                     PeriodRows* rows, const AmountProgress& progress) {
    const QVariantList key{BoundText(year), BoundText(period)};
    PeriodSums s;
    rows->sales.clear();
    rows->purchases.clear();
    Db db(books);

    // Cells are taken by position, and the first eight go to the list unchanged, so the order of
    // this SELECT is also the order of the list's columns.
    RowReader sales(db,
                    QStringLiteral("SELECT 發票日期, 客戶統編, 字軌, 發票八碼, 未稅, "
                                   "稅金, 狀態, 客戶名稱 FROM 銷項 "
                                   "WHERE 年度 = ? AND 月份 = ? ORDER BY 字軌, 發票八碼"),
                    key);
    int total = RowCount(db, sales, QStringLiteral("銷項"), key);
    int done = 0;
    while (sales.next()) {
        const QString status = sales.text(6);
        const float untaxed = static_cast<float>(sales.number(4));
        // A sale whose status is none of the three tax kinds, such as a voided one, is neither
        // summed nor listed.
        bool listed = true;
        if (status == QStringLiteral("應稅")) {
            s.salesTaxable += untaxed;
            // Tax is added for taxable rows only; a tax amount stored on a zero-rated or exempt
            // row is listed but not summed.
            s.salesTax += static_cast<float>(sales.number(5));
        } else if (status == QStringLiteral("零稅")) {
            s.salesZero += untaxed;
        } else if (status == QStringLiteral("免稅")) {
            s.salesExempt += untaxed;
        } else {
            listed = false;
        }
        if (listed) rows->sales << sales.texts(8);
        // Skipped rows count as done too, since the total covers the whole period and the progress
        // would otherwise stop short of it.
        if (progress) progress(AmountTable::Sales, ++done, total);
    }
    // Allowances come after the walk, so they stand below the invoices in the list; they are not
    // part of the progress count.
    for (const PeriodAllowance& a : SaleAllowancesOf(db, year, period)) {
        TakeOff(a, &s.salesTaxable, &s.salesTax, &s.salesZero, &s.salesExempt, &rows->sales, true);
    }

    RowReader purchases(db,
                        QStringLiteral("SELECT 發票日期, 廠商, 字軌, 發票八碼, 未稅, 稅金, "
                                       "稅別 FROM 進項 WHERE 年度 = ? AND 月份 = ? "
                                       "ORDER BY 流水號"),
                        key);
    total = RowCount(db, purchases, QStringLiteral("進項"), key);
    done = 0;
    while (purchases.next()) {
        const QString kind = purchases.text(6);
        const float untaxed = static_cast<float>(purchases.number(4));
        if (kind == QStringLiteral("應稅")) {
            s.purchTaxable += untaxed;
            s.purchTax += static_cast<float>(purchases.number(5));
        } else if (kind == QStringLiteral("零稅")) {
            s.purchZero += untaxed;
        } else if (kind == QStringLiteral("免稅")) {
            s.purchExempt += untaxed;
        }
        // Unlike a sale, a purchase of some other tax kind is still listed, though it adds to no
        // sum.
        rows->purchases << purchases.texts(7);
        if (progress) progress(AmountTable::Purchases, ++done, total);
    }
    for (const PeriodAllowance& a : PurchaseAllowancesOf(db, year, period)) {
        TakeOff(a, &s.purchTaxable, &s.purchTax, &s.purchZero, &s.purchExempt, &rows->purchases,
                false);
    }
    return s;
}

QString SumFigure(float value) {
    return GroupedTwoDecimals(Val(GeneralNumber(value)));
}

// The differences are taken between the unformatted sums and skip the seven-digit step of
// SumFigure. They turn negative when purchases exceed sales.
QList<SummaryRow> SummaryRows(const PeriodSums& s) {
    const QColor blue(Qt::blue);
    const QColor red(Qt::red);
    const float salesSubtotal = s.salesSubtotal();
    const float purchSubtotal = s.purchSubtotal();
    const float difference = salesSubtotal - purchSubtotal;
    const float taxDifference = s.salesTax - s.purchTax;
    const QString none(QLatin1Char(' '));
    // The subtotal rows repeat the tax of the taxable row, as the other two kinds carry no tax
    // sum.
    return {
        Row(u"銷項", u"應稅銷項總額", SumFigure(s.salesTaxable), u"稅金", SumFigure(s.salesTax),
            blue),
        Row(u" ", u"零稅銷項總額", SumFigure(s.salesZero), u" ", none, blue),
        Row(u" ", u"免稅銷項總額", SumFigure(s.salesExempt), u" ", none, blue),
        Row(u" ", u"銷項小計", SumFigure(salesSubtotal), u"稅金小計", SumFigure(s.salesTax), blue),
        Row(u" ", u" ", none, u" ", none),
        Row(u"進項", u"應稅進項總額", SumFigure(s.purchTaxable), u"稅金", SumFigure(s.purchTax),
            red),
        Row(u" ", u"零稅進項總額", SumFigure(s.purchZero), u" ", none, red),
        Row(u" ", u"免稅進項總額", SumFigure(s.purchExempt), u" ", none, red),
        Row(u" ", u"進項小計", SumFigure(purchSubtotal), u"稅金小計", SumFigure(s.purchTax), red),
        Row(u" ", u" ", none, u" ", none),
        Row(u"差額", u"銷項減進項", GroupedTwoDecimals(difference), u"差額稅金",
            GroupedTwoDecimals(taxDifference)),
    };
}

// Year 115 and period 11-12 give 115-11-12.htm in the report folder, so calculating a period again
// leads to the same file.
QString PeriodPagePath(const QString& year, const QString& period) {
    return ReportFolder() + year + u'-' + period + QStringLiteral(".htm");
}

QStringList PeriodPageLines(const QString& companyName, const QString& year, const QString& period,
                            const QList<SummaryRow>& summary, const QString& todayRoc) {
    // The company name is free text, in which an ampersand or angle bracket would otherwise be
    // read as markup.
    const QString heading = companyName.toHtmlEscaped() + u' ' + year.toHtmlEscaped() +
                            QStringLiteral(" 年度 ") + period + QStringLiteral(" 月份 - ");
    QStringList lines{
        QStringLiteral("<html><head><title>") + heading + QStringLiteral("發票合計報告</title>"),
        QStringLiteral("<style type=text/css>"),
        QStringLiteral("span {font-family:Verdana; font-size:12px; style=line-height:150%;}"),
        QStringLiteral("</style>"),
        ContentLanguageLine(),
        QStringLiteral("</head>"),
        QStringLiteral("<body>"),
        QStringLiteral("<p align=center>"),
        QStringLiteral("<span>") + heading + QStringLiteral("發票統計報告</span>"),
        QStringLiteral("<table border=1 width=100% cellpadding=1 bordercolor=#111111 "
                       "style=border-collapse:collapse>")};
    // The loop writes five cells per row, the first centred and the others right-aligned; a row
    // with fewer cells gives empty ones, since value() returns an empty text past the end. The
    // row's colour is not used here.
    for (const SummaryRow& row : summary) {
        lines << QStringLiteral("<tr>")
              << QStringLiteral("<td align=center><span>") + row.cells.value(0) +
                     QStringLiteral("</span></td>");
        for (int c = 1; c < 5; ++c) {
            lines << QStringLiteral("<td align=right><span>") + row.cells.value(c) +
                         QStringLiteral("</span></td>");
        }
        lines << QStringLiteral("</tr>");
    }
    lines << QStringLiteral("</table>") << QStringLiteral("<span>製表日期: ") + todayRoc + u' '
          << QStringLiteral(
                 "<table border=0 width=100% cellpadding=4 bordercolor=#111111 "
                 "style=border-collapse:collapse>")
          << QStringLiteral("<tr>") << QStringLiteral("<td align=right>") << PrintButtonLine()
          << QStringLiteral("</td>") << QStringLiteral("</tr>") << QStringLiteral("</table>")
          << QStringLiteral("</body></html>");
    return lines;
}
