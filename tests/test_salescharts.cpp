/*
 * Checks sales figures at two levels: as numbers read from the books, and as bars, tables and a
 * PDF shown by a window. Each test builds its own TestAppFolder, puts invoices in it, then reads
 * them back through ReadSalesFigures or a SalesChartWindow. The numbers are held against a second
 * calculation over the same books (SumPeriod and CountBox) as well as against fixed amounts. The
 * window test walks one sequence of opening, refusal, redrawing and saving, so its steps depend on
 * those before them.
 */
#include <QBarSet>
#include <QChartView>
#include <QComboBox>
#include <QHorizontalBarSeries>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedBarSeries>
#include <QtTest>

#include "common/gui/filechooser.h"
#include "fixture.h"
#include "linuxtool.h"
#include "reports/amounts.h"
#include "reports/filing.h"
#include "reports/gui/saleschartwindow.h"
#include "reports/salesfigures.h"
#include "reports/salesrange.h"
#include "saleskit.h"

namespace {

// Two months, 115-11-01 to 115-12-31, which is why the tests by day expect 30 + 31 = 61 entries.
SalesRange Period() {
    return SalesRange::OfPeriod(QStringLiteral("115"), QStringLiteral("11-12"));
}

QStringList Labels(const QList<SalesLine>& lines) {
    QStringList labels;
    for (const SalesLine& line : lines) labels << line.label;
    return labels;
}

// The amount is a pointer to member, so one loop can add up whichever field of the lines a check
// needs.
double Sum(const QList<SalesLine>& lines, double SalesLine::*amount) {
    double sum = 0;
    for (const SalesLine& line : lines) sum += line.*amount;
    return sum;
}

// Reads set number `set` of the first series, stacked or horizontal, as both derive from
// QAbstractBarSeries. A chart with no bar series or too few sets gives an empty list, so the
// comparison fails with a message instead of the run crashing on a null pointer.
QList<qreal> BarValues(QChartView* view, int set) {
    const auto* series = qobject_cast<QAbstractBarSeries*>(view->chart()->series().value(0));
    if (!series) return {};
    QList<qreal> values;
    const QBarSet* bars = series->barSets().value(set);
    for (int i = 0; bars && i < bars->count(); ++i) values << bars->at(i);
    return values;
}

// `button` is the object name of a QPushButton below `window`; findChild gives null for another
// name or type, and mouseClick needs a real widget.
void Press(QWidget& window, const char* button) {
    QTest::mouseClick(window.findChild<QPushButton*>(QString::fromLatin1(button)), Qt::LeftButton);
}

// The "-" argument makes pdftotext write to standard output. A run that does not finish gives an
// empty text, on which the contains checks fail. Expected texts have to be in KC form too:
// full-width digits, for example, come back as plain ones.
QString PdfText(const QString& path) {
    const ToolRun p = RunTool(QStringLiteral("pdftotext"),
                              {QStringLiteral("-layout"), path, QStringLiteral("-")}, {}, 60000);
    if (!p.finished) return {};
    // The CJK face's glyphs of some characters read back as their radicals (⽉ for 月).
    return QString::fromUtf8(p.out).normalized(QString::NormalizationForm_KC);
}

}  // namespace

class SalesChartsTest : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    // The charts' figures of a period are the amount calculation's (sales less allowances, by
    // tax type) and the per-box sums' (the issued invoices, before allowances).
    void periodFiguresAreTheReportsFigures_data() { AddEngineRows(); }
    // Runs once for each row of the _data function, with `engine` taken from the row, so the same
    // amounts are demanded of each engine listed.
    void periodFiguresAreTheReportsFigures() {
        QFETCH_ENGINE();
        TestAppFolder app(engine);
        SalesBooks(app.context());
        const SalesFigures f = ReadSalesFigures(app.context().books(), Period(), SalesBy::Day);

        PeriodRows rows;
        const PeriodSums sums =
            SumPeriod(app.context().books(), QStringLiteral("115"), QStringLiteral("11-12"), &rows);
        QCOMPARE(f.byTaxType.size(), 3);
        // The period sums are floats and QCOMPARE wants one type on both sides, hence the
        // narrowing. The tax types stand in a fixed order: 0 taxable, 1 zero-rated, 2 exempt.
        QCOMPARE(static_cast<float>(f.byTaxType[0].netUntaxed()), sums.salesTaxable);
        QCOMPARE(static_cast<float>(f.byTaxType[0].netTax()), sums.salesTax);
        QCOMPARE(static_cast<float>(f.byTaxType[1].netUntaxed()), sums.salesZero);
        QCOMPARE(static_cast<float>(f.byTaxType[2].netUntaxed()), sums.salesExempt);
        // A fixed amount as well, since two calculations could agree on a wrong one: taxable sales
        // of 1,100 less allowances of 120.
        QCOMPARE(sums.salesTaxable, 980.0f);

        const BoxFigures box =
            CountBox(ReadBox(app.context().books(), QStringLiteral("115"), QStringLiteral("11-12"),
                             QStringLiteral("WW"), QStringLiteral("00000001"), 250));
        QCOMPARE(f.byTaxType[0].invoices, box.taxable);
        // Before allowances, so this is 1,100 and not the 980 above.
        QCOMPARE(f.byTaxType[0].untaxed, double(box.untaxedSum));
        QCOMPARE(f.byTaxType[0].tax, double(box.taxSum));
        QCOMPARE(f.byTaxType[1].untaxed, double(box.zeroSum));
        QCOMPARE(f.byTaxType[2].untaxed, double(box.exemptSum));
        QCOMPARE(f.voided, box.voided);

        // Every day of the period in order, the same sums as the tax types.
        QCOMPARE(f.byTime.size(), 61);
        // Days without sales have their line too, so an index is a day's distance from 115-11-01:
        // index 19 is the 20th.
        QCOMPARE(f.byTime.first().label, QStringLiteral("115-11-01"));
        QCOMPARE(f.byTime.last().label, QStringLiteral("115-12-31"));
        QCOMPARE(f.byTime.at(19).invoices, 2);  // 115-11-20; the void of the 21st is not there
        QCOMPARE(f.byTime.at(20).invoices, 0);
        // Untaxed sales before allowances, 1,100 + 300 + 200 over the three tax types.
        QCOMPARE(Sum(f.byTime, &SalesLine::untaxed), 1600.0);
        QCOMPARE(f.total().untaxed, 1600.0);
        QCOMPARE(f.total().invoices, 4);

        // Items from any slot, largest first; customers by business number, else by name.
        QCOMPARE(Labels(f.byItem), (QStringList{"保溫杯", "茶壺", "筆, 紅\"色\""}));
        // The three items, 800 + 700 + 100, make up the same 1,600 as the days.
        QCOMPARE(f.byItem.at(0).untaxed, 800.0);
        QCOMPARE(f.byItem.at(0).quantity, 3.0);
        QCOMPARE(f.byItem.at(1).untaxed, 700.0);
        QCOMPARE(Labels(f.byCustomer), (QStringList{"大華", "(未填客戶)", "小明"}));
        QCOMPARE(f.byCustomer.at(0).detail, QStringLiteral("12345676"));
        QCOMPARE(f.byCustomer.at(0).invoices, 2);
        QCOMPARE(f.byCustomer.at(0).untaxed, 1200.0);
        // Three items are fewer than kTopCount, so nothing is left over for the line of the
        // others.
        QCOMPARE(f.otherItems.invoices, 0);

        // By month, and the same days typed as dates: the same figures.
        const SalesFigures months =
            ReadSalesFigures(app.context().books(), Period(), SalesBy::Month);
        QCOMPARE(Labels(months.byTime), (QStringList{"115-11", "115-12"}));
        // The months split the total as 1,300 + 300, and the tax of 55 as 50 + 5.
        QCOMPARE(months.byTime.at(0).untaxed, 1300.0);
        QCOMPARE(months.byTime.at(1).tax, 5.0);
        const SalesFigures days = ReadSalesFigures(
            app.context().books(),
            SalesRange::OfDates(QStringLiteral("115-11-01"), QStringLiteral("115-12-31")),
            SalesBy::Month);
        QCOMPARE(days.byTaxType[0].netUntaxed(), f.byTaxType[0].netUntaxed());
        QCOMPARE(days.total().untaxed, f.total().untaxed);
    }

    // Days of two-digit years sort after those of three as texts: a range across them still
    // takes both, and a range of three-digit years none of the other.
    void dateRangesAcrossTheHundredthYear_data() { AddEngineRows(); }
    // The amounts 10, 20 and 40 add up differently for each choice of invoices, so a total tells
    // which of them were taken.
    void dateRangesAcrossTheHundredthYear() {
        QFETCH_ENGINE();
        TestAppFolder app(engine);
        InsertBlankBox(app.context(), 1, 3);
        Issue(app.context().books(), "00000001", QStringLiteral("應稅"), 10, 0,
              {{QStringLiteral("發票日期"), QStringLiteral("99-12-31")}});
        Issue(app.context().books(), "00000002", QStringLiteral("應稅"), 20, 0,
              {{QStringLiteral("發票日期"), QStringLiteral("100-01-01")}});
        Issue(app.context().books(), "00000003", QStringLiteral("應稅"), 40, 0,
              {{QStringLiteral("發票日期"), QStringLiteral("100-02-01")}});
        const auto total = [&app](const char* from, const char* to) {
            return ReadSalesFigures(
                       app.context().books(),
                       SalesRange::OfDates(QString::fromLatin1(from), QString::fromLatin1(to)),
                       SalesBy::Month)
                .total()
                .untaxed;
        };
        // As texts "99-12-01" is greater than "100-01-31", so a plain text comparison would find
        // nothing here. The right answer is 10 + 20.
        QCOMPARE(total("99-12-01", "100-01-31"), 30.0);
        QCOMPARE(total("100-01-01", "100-12-31"), 60.0);
        QCOMPARE(total("99-01-01", "99-12-31"), 10.0);
        // The last day belongs to the range: the invoice of 100-02-01 brings the total to 70.
        QCOMPARE(total("99-12-01", "100-02-01"), 70.0);
    }

    // Invoice i sells its own item to its own customer for i, so rank and amount follow from the
    // number: 25 is the largest, and 1 to 5 fall outside the top twenty.
    void itemsPastTheTopTwentyAreSummed() {
        TestAppFolder app;
        InsertBlankBox(app.context(), 1, 25);
        for (int i = 1; i <= 25; ++i) {
            Issue(app.context().books(), EightDigit(i), QStringLiteral("應稅"), i, 0,
                  {{QStringLiteral("品名1"), QStringLiteral("貨%1").arg(i, 2, 10, QChar(u'0'))},
                   {QStringLiteral("小計1"), i},
                   {QStringLiteral("客戶名稱"), QStringLiteral("客%1").arg(i)}});
        }
        const SalesFigures f = ReadSalesFigures(app.context().books(), Period(), SalesBy::Day);
        QCOMPARE(f.byItem.size(), kTopCount);
        QCOMPARE(f.byItem.first().label, QStringLiteral("貨25"));
        QCOMPARE(f.byItem.last().label, QStringLiteral("貨06"));
        // Items 1 to 5 are left over: five invoices, 1 + 2 + 3 + 4 + 5 = 15.
        QCOMPARE(f.otherItems.invoices, 5);
        QCOMPARE(f.otherItems.untaxed, 15.0);
        QCOMPARE(f.byCustomer.size(), kTopCount);
        // Nothing is lost between the top customers and the rest: 1 + 2 + ... + 25 = 325.
        QCOMPARE(f.otherCustomers.untaxed + Sum(f.byCustomer, &SalesLine::untaxed), 325.0);
    }

    // Through the window: the bars and the tables hold the figures, a bad range is refused in
    // words, and the PDF file holds the charts' tables.
    void windowShowsChartsTablesAndPdf() {
        TestAppFolder app;
        SalesBooks(app.context());
        SalesChartWindow window(app.context(), nullptr);
        window.show();
        QCOMPARE(window.objectName(), QStringLiteral("SalesChartWindow"));
        auto* from = window.findChild<QLineEdit*>(QStringLiteral("TextFrom"));
        // The date fields start with the first of the current month up to today, which is
        // 115-12-15 in the test folder.
        QCOMPARE(from->text(), QStringLiteral("115-12-01"));
        QCOMPARE(window.findChild<QLineEdit*>(QStringLiteral("TextTo"))->text(),
                 QStringLiteral("115-12-15"));

        // The window opens on the current period, by day.
        QCOMPARE(BarValues(window.findChild<QChartView*>(QStringLiteral("ChartByTime")), 0).size(),
                 61);
        QCOMPARE(ShownTexts(), QStringList());

        // Only the start is changed, to one day past the end of 115-12-15, the smallest step that
        // turns the range round.
        window.findChild<QRadioButton*>(QStringLiteral("OptionDates"))->setChecked(true);
        from->setText(QStringLiteral("115-12-16"));
        Press(window, "ShowCharts");
        QCOMPARE(ShownTexts(), QStringList{QStringLiteral("結束日期早於起始日期")});

        window.findChild<QRadioButton*>(QStringLiteral("OptionPeriod"))->setChecked(true);
        window.findChild<QComboBox*>(QStringLiteral("ComboGrouping"))->setCurrentIndex(1);
        Press(window, "ShowCharts");
        // ShownTexts hands over the messages and forgets them, so an empty list here means no new
        // one since the refusal.
        QCOMPARE(ShownTexts(), QStringList());
        auto* time = window.findChild<QChartView*>(QStringLiteral("ChartByTime"));
        QVERIFY(qobject_cast<QStackedBarSeries*>(time->chart()->series().value(0)));
        // In the stacked chart set 0 is the untaxed amount and set 1 the tax, one bar for each
        // month.
        QCOMPARE(BarValues(time, 0), (QList<qreal>{1300, 300}));
        QCOMPARE(BarValues(time, 1), (QList<qreal>{50, 5}));
        // The largest item is the top bar, the last of a horizontal series.
        auto* items = window.findChild<QChartView*>(QStringLiteral("ChartByItem"));
        QVERIFY(qobject_cast<QHorizontalBarSeries*>(items->chart()->series().value(0)));
        QCOMPARE(BarValues(items, 0), (QList<qreal>{100, 700, 800}));
        QCOMPARE(BarValues(window.findChild<QChartView*>(QStringLiteral("ChartByTax")), 0),
                 (QList<qreal>{980, 300, 200}));

        ReportList* months = window.findChild<ReportList*>(QStringLiteral("ListByTime"));
        // Two months and the line of the total.
        QCOMPARE(months->rowCount(), 3);
        QCOMPARE(months->rowTexts(2), (QStringList{"合計", "4", "1,600.00", "55.00", "1,655.00"}));
        ReportList* taxes = window.findChild<ReportList*>(QStringLiteral("ListByTax"));
        // Sales, allowances and what remains, each untaxed and tax: 1,100 - 120 = 980 and 55 - 6 =
        // 49.
        QCOMPARE(taxes->rowTexts(0), (QStringList{"應稅", "2", "1,100.00", "55.00", "120.00",
                                                  "6.00", "980.00", "49.00"}));
        QCOMPARE(taxes->rowTexts(4).mid(0, 2), (QStringList{"作廢", "1"}));
        ReportList* customers = window.findChild<ReportList*>(QStringLiteral("ListByCustomer"));
        QCOMPARE(customers->rowTexts(0).mid(0, 4), (QStringList{"1", "大華", "12345676", "2"}));
        // Two entries fit the two drawings of the period, on opening and by month; the refused
        // range adds none.
        QCOMPARE(LogCount(app.logLines(), QStringLiteral("圖表--銷售圖表 (115-11-12)")), 2);

        QString offered;
        const QString pdf = app.file("圖表.pdf");
        // Stands in for the file dialog. The function refers to local variables of this test, so
        // it must be taken away again once the button has been pressed.
        FileChooser::setAnswer([&](FileChooser::Kind, const QString& suggested) {
            offered = suggested;
            return pdf;
        });
        Press(window, "SavePdf");
        FileChooser::setAnswer({});
        QCOMPARE(offered, QStringLiteral("銷售圖表_115-11-12.pdf"));
        QCOMPARE(ShownTexts().value(0),
                 QStringLiteral("已另存 PDF 檔: ") + QDir::toNativeSeparators(pdf));
        const QString text = PdfText(pdf);
        QVERIFY2(text.contains(QStringLiteral("銷售圖表 115-11-12 每月銷售")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("1,655.00")));
        QVERIFY(text.contains(QStringLiteral("980.00")));
        QVERIFY(text.contains(QStringLiteral("保溫杯")));
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so the .moc file has to be included after it.
QTEST_MAIN(SalesChartsTest)
#include "test_salescharts.moc"
