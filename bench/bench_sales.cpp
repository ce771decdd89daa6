/*
 * Times two sales reports on the large database: a year's charts with their tables, and the export
 * of one period as a workbook and CSV bytes. Each action checks its result through Require, which
 * throws the DbError that main reports as a failure. RawYearChart sends the chart's reads through
 * a bare connection, and main runs it in turn with YearChart for comparison; the export has no
 * such counterpart. The registrars at the end put both actions in main's list before it starts.
 */
#include <QChart>
#include <QTemporaryDir>

#include "bench.h"
#include "core/context.h"
#include "db/database.h"
#include "raw.h"
#include "reports/accountantexport.h"
#include "reports/gui/saleschartwindow.h"
#include "reports/salesfigures.h"
#include "reports/salesrange.h"

namespace {

void Require(bool ok, const char* what) {
    if (!ok) throw DbError(QStringLiteral("bench: ") + QString::fromLatin1(what));
}

// Gives 114-01-01 to 114-12-31, both ends included. Comparing such dates as text works because the
// years built, 105 to 114, all have three digits.
SalesRange BenchYear() {
    const QString year = LargeDatabase().year;
    return SalesRange::OfDates(year + QStringLiteral("-01-01"), year + QStringLiteral("-12-31"));
}

// "顯示圖表" of a year by month: the figures read and summed, the four charts and tables made.
void YearChart(Context& context) {
    const SalesFigures figures = ReadSalesFigures(context.books(), BenchYear(), SalesBy::Month);
    // Built sales carry one date per period, so at most six months of a year have any. Twelve
    // entries therefore require the months without sales to be present too.
    Require(figures.byTime.size() == 12 && figures.total().invoices > 0, "no year's sales");
    for (int p = 0; p < SalesChartWindow::kPaneCount; ++p) {
        const auto pane = static_cast<SalesChartWindow::Pane>(p);
        // The caller owns the chart. Deleting it at once keeps charts from piling up over the
        // runs, and counts in the measured time.
        delete MakeSalesChart(pane, figures, SalesBy::Month);
        Require(!SalesTableRows(pane, figures).isEmpty(), "no table");
    }
}

void RawYearChart(Context& context) {
    const SalesRange year = BenchYear();
    RawConnection db(context.books());
    QString columns = QStringLiteral("發票日期, 客戶名稱, 客戶統編, 狀態, 未稅, 稅金");
    // arg replaces every %1, so n = 2 adds 品名2, 數量2 and 小計2. The six rounds bring the columns from
    // 6 to 24.
    for (int n = 1; n <= 6; ++n) columns += QStringLiteral(", 品名%1, 數量%1, 小計%1").arg(n);
    db.run(QStringLiteral("SELECT ") + columns +
               QStringLiteral(" FROM 銷項 WHERE 發票日期 >= ? AND 發票日期 <= ? AND 狀態 IN "
                              "(?, ?, ?, ?)"),
           {year.from, year.to, QStringLiteral("應稅"), QStringLiteral("零稅"),
            QStringLiteral("免稅"), QStringLiteral("作廢")});
    // The year's allowances, taken off its sales.
    RangeCondition where = RangeRows(year, QStringLiteral("折讓日期"), QStringLiteral("a."));
    db.run(
        QStringLiteral("SELECT a.折讓單號, a.折讓日期, a.字軌, a.發票八碼, s.客戶統編, s.客戶名稱, "
                       "s.狀態, a.金額, a.稅金, s.電子發票 FROM 折讓 a LEFT JOIN 銷項 s ON "
                       "s.字軌 = a.字軌 AND s.發票八碼 = a.發票八碼 AND s.發票日期 = a.發票日期 "
                       "WHERE ") +
            where.sql +
            QStringLiteral(" AND (a.狀態 IS NULL OR a.狀態 <> ?) ORDER BY a.折讓日期, "
                           "a.折讓單號, a.字軌, a.發票八碼, a.序號"),
        where.values << QStringLiteral("作廢"));
}

// "匯出 Excel 檔" of a period: the six tables read and written as a workbook, and the sales as
// a CSV file's bytes.
void PeriodExport(Context& context) {
    const SalesRange period = SalesRange::OfPeriod(LargeDatabase().year, LargeDatabase().period);
    const QList<ExportSheet> sheets = ReadExportSheets(context.books(), period);
    // value(0) gives an empty sheet when the list is empty, so this check fails with a message,
    // and at(0) below is reached only when a first sheet exists.
    Require(!sheets.value(0).rows.isEmpty(), "no period's sales");
    // A new folder for each run, removed with its workbook at the end; both count in the time.
    QTemporaryDir folder;
    Require(WriteWorkbook(folder.filePath(QStringLiteral("book.xlsx")), sheets).isEmpty(),
            "workbook not written");
    Require(!SheetCsvBytes(sheets.at(0)).isEmpty(), "no CSV");
}

const BenchRegistrar chart(
    {660, QStringLiteral("sales_chart_year"), {}, YearChart, 21, RawYearChart, 3});
const BenchRegistrar exports({670, QStringLiteral("export_period"), {}, PeriodExport, 11, {}, 3});

}  // namespace
