/*
 * Fills a database with sales, purchases and allowances, has the amounts window total one period,
 * and checks what comes out. The rows must be stored before the button is clicked, since the click
 * reads them and then fills the sales list, the purchase list and the summary, and writes an HTML
 * page and a log line. Each window test works in its own application folder, so nothing carries
 * over between them. The two summing tests run once for each engine row, so the same figures are
 * expected from each engine.
 */
#include <QComboBox>
#include <QLabel>
#include <QtTest>

#include "core/settings.h"
#include "fixture.h"
#include "purchases/purchaseallowance.h"
#include "reportkit.h"
#include "reports/amounts.h"
#include "reports/gui/amountwindow.h"
#include "reports/reportpages.h"

namespace {

// Supplier, invoice date, series and year are fixed, and the total is always untaxed plus tax. The
// date stays 115-11-03 even when another period is passed, so such a row shows that rows are
// picked by the stored period and not by their date.
void InsertPurchase(const Books& books, const QString& number, const QString& kind, double untaxed,
                    double tax, const QString& period = QStringLiteral("11-12")) {
    Db db(books);
    db.exec(QStringLiteral("INSERT INTO 進項 (廠商, 發票日期, 字軌, 發票八碼, 年度, "
                           "月份, 稅別, 未稅, 稅金, 含稅) VALUES (?,?,?,?,?,?,?,?,?,?)"),
            {QStringLiteral("大同行"), QStringLiteral("115-11-03"), QStringLiteral("QA"), number,
             QStringLiteral("115"), period, kind, untaxed, tax, untaxed + tax});
}

QStringList Cells(ReportList* list, int row) {
    return list->rowTexts(row);
}

}  // namespace

class AmountsTest : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    // 12345678 is below 2^24, so a float holds it exactly. The change to 12,345,680 therefore
    // comes from formatting with seven significant digits, while the seven digits of 1234567 pass
    // unchanged.
    void sumsShowSevenSignificantDigits_data() {
        QTest::addColumn<float>("sum");
        QTest::addColumn<QString>("figure");
        QTest::newRow("zero") << 0.0f << "0.00";
        QTest::newRow("grouped") << 1234567.0f << "1,234,567.00";
        QTest::newRow("eight digits") << 12345678.0f << "12,345,680.00";
        QTest::newRow("fraction") << 1234.5f << "1,234.50";
    }
    void sumsShowSevenSignificantDigits() {
        QFETCH(float, sum);
        QFETCH(QString, figure);
        QCOMPARE(SumFigure(sum), figure);
    }

    void periodIsSummedListedAndPaged_data() { AddEngineRows(); }
    void periodIsSummedListedAndPaged() {
        QFETCH_ENGINE();
        TestAppFolder app(engine);
        AppSettingsRecord settings = app.context().settings();
        // The angle brackets are there for the page: they must come out as &lt; and &gt; in the
        // title and the heading. An empty string from the save means it succeeded.
        settings.MyCompanyName = QStringLiteral("好<好>");
        QCOMPARE(app.context().saveSettings(settings), QString());
        InsertBlankBox(app.context(), 1, 250);
        Issue(app.context().books(), "00000001", QStringLiteral("應稅"), 1000, 50,
              {{QStringLiteral("客戶統編"), QStringLiteral("12345676")},
               {QStringLiteral("客戶名稱"), QStringLiteral("大華")}});
        Issue(app.context().books(), "00000002", QStringLiteral("零稅"), 300, 0);
        Issue(app.context().books(), "00000003", QStringLiteral("免稅"), 200, 0);
        // A voided sale must show up nowhere: the list keeps three rows and the sales subtotal
        // stays 1000 + 300 + 200 = 1,500.
        Issue(app.context().books(), "00000004", QStringLiteral("作廢"), 999, 49);
        InsertPurchase(app.context().books(), "00000011", QStringLiteral("應稅"), 2000, 100);
        InsertPurchase(app.context().books(), "00000012", QStringLiteral("零稅"), 10, 0);
        // This tax type is listed but not summed. The purchase list has it as its third row, yet
        // the subtotal is 2000 + 10 = 2,010 and the tax stays 100.
        InsertPurchase(app.context().books(), "00000013", QStringLiteral("其他"), 5000, 250);
        // Belongs to the period before, so it must be missing from both the list and the sums.
        InsertPurchase(app.context().books(), "00000014", QStringLiteral("應稅"), 7, 1,
                       QStringLiteral("09-10"));

        AmountWindow window(app.context());
        Controls<AmountWindow> c{window};
        window.findChild<QComboBox*>(QStringLiteral("Combo2"))
            ->setCurrentText(QStringLiteral("11-12"));
        // Only the period was chosen above; the window has filled in the year by itself.
        QCOMPARE(c.text("Text2"), QStringLiteral("115"));
        c.click("Command1");
        QCOMPARE(ShownTexts(), QStringList());

        ReportList* sales = c.list("ListView1");
        QCOMPARE(sales->rowCount(), 3);
        QCOMPARE(Cells(sales, 0),
                 (QStringList{"115-11-20", "12345676", "WW", "00000001", "1000", "50", "應稅"}));
        // The cell shows the customer's tax number, and the name is reachable only through its
        // tooltip.
        QCOMPARE(sales->row(0)->toolTip(1), QStringLiteral("大華"));
        QCOMPARE(window.findChild<QLabel*>(QStringLiteral("Label46"))->text(),
                 QStringLiteral("250/250"));
        ReportList* purchases = c.list("ListView2");
        QCOMPARE(purchases->rowCount(), 3);
        QCOMPARE(purchases->text(2, 6), QStringLiteral("其他"));
        QCOMPARE(window.findChild<QLabel*>(QStringLiteral("Label16"))->text(),
                 QStringLiteral("3/3"));
        QCOMPARE(window.findChild<QLabel*>(QStringLiteral("Label25"))->text(),
                 QStringLiteral(" 100%"));

        ReportList* summary = c.list("ListView3");
        QCOMPARE(summary->rowCount(), 11);
        // Cells without a figure hold one space, not an empty string. The last row is sales less
        // purchases: 1,500 - 2,010 = -510 for the amounts and 50 - 100 = -50 for the tax.
        const QList<QStringList> expected{{"銷項", "應稅銷項總額", "1,000.00", "稅金", "50.00"},
                                          {" ", "零稅銷項總額", "300.00", " ", " "},
                                          {" ", "免稅銷項總額", "200.00", " ", " "},
                                          {" ", "銷項小計", "1,500.00", "稅金小計", "50.00"},
                                          {" ", " ", " ", " ", " "},
                                          {"進項", "應稅進項總額", "2,000.00", "稅金", "100.00"},
                                          {" ", "零稅進項總額", "10.00", " ", " "},
                                          {" ", "免稅進項總額", "0.00", " ", " "},
                                          {" ", "進項小計", "2,010.00", "稅金小計", "100.00"},
                                          {" ", " ", " ", " ", " "},
                                          {"差額", "銷項減進項", "-510.00", "差額稅金", "-50.00"}};
        for (int r = 0; r < 11; ++r) QCOMPARE(Cells(summary, r), expected.at(r));
        QCOMPARE(summary->row(0)->foreground(4).color(), QColor(Qt::blue));
        QCOMPARE(summary->row(8)->foreground(0).color(), QColor(Qt::red));
        // No brush means the row was given no colour of its own, so it is drawn in the default
        // text colour.
        QCOMPARE(summary->row(10)->foreground(2).style(), Qt::NoBrush);

        // The file is named after the year and the period, so another period does not overwrite
        // this page.
        const QStringList page = TestAppFolder::readLines(app.file("HTM/115-11-12.htm"));
        QCOMPARE(page.at(0), QStringLiteral("<html><head><title>好&lt;好&gt; 115 年度 11-12 月份 - "
                                            "發票合計報告</title>"));
        QCOMPARE(page.at(8),
                 QStringLiteral("<span>好&lt;好&gt; 115 年度 11-12 月份 - 發票統計報告</span>"));
        QCOMPARE(page.mid(10, 6), (QStringList{"<tr>", "<td align=center><span>銷項</span></td>",
                                               "<td align=right><span>應稅銷項總額</span></td>",
                                               "<td align=right><span>1,000.00</span></td>",
                                               "<td align=right><span>稅金</span></td>",
                                               "<td align=right><span>50.00</span></td>"}));
        // Ten lines come before the table rows, each of the 11 rows takes seven (the opening tag,
        // five cells and a closing line), and ten lines follow: 97 in all. A change to the page
        // layout must be carried into these offsets.
        QCOMPARE(page.size(), 10 + 11 * 7 + 10);
        // Index 88 is the second line after the table rows. The date is a constant, so the test
        // depends on the program's date being fixed.
        QCOMPARE(page.at(10 + 77 + 1), QStringLiteral("<span>製表日期: 115-12-15 "));
        QCOMPARE(page.last(), QStringLiteral("</body></html>"));
        QCOMPARE(LogCount(app.logLines(), QStringLiteral("計算--合計金額")), 1);

        // A period without rows lists nothing and shows zeros.
        window.findChild<QComboBox*>(QStringLiteral("Combo2"))
            ->setCurrentText(QStringLiteral("01-02"));
        // The same window is used again, so the rows of the first run have to be cleared and not
        // added to.
        c.click("Command1");
        QCOMPARE(sales->rowCount(), 0);
        QCOMPARE(summary->text(10, 2), QStringLiteral("0.00"));
        QVERIFY(QFile::exists(app.file("HTM/115-01-02.htm")));
    }

    // Sales less sales allowances and purchases less purchase allowances, as the tax return has
    // them: an allowance comes off the sums of its original's tax type in the period of its own
    // date, and is listed with negative amounts; a voided one counts for nothing.
    void allowancesComeOffTheSums_data() { AddEngineRows(); }
    void allowancesComeOffTheSums() {
        QFETCH_ENGINE();
        TestAppFolder app(engine);
        InsertBlankBox(app.context(), 1, 2);
        Issue(app.context().books(), "00000001", QStringLiteral("應稅"), 1000, 50,
              {{QStringLiteral("客戶統編"), QStringLiteral("12345676")},
               {QStringLiteral("客戶名稱"), QStringLiteral("大華")}});
        Issue(app.context().books(), "00000002", QStringLiteral("免稅"), 200, 0);
        // Neither the customer nor the tax type is stored with the allowance. Both must be found
        // through the series, number and date of the original sale, so these have to match what
        // was issued above.
        const auto allowanceLine = [&app](const QString& id, const QString& number, double amount,
                                          double tax, const QString& status) {
            Db db(app.context().books());
            db.exec(
                QStringLiteral("INSERT INTO 折讓 (折讓單號, 折讓日期, 年度, 月份, 字軌, "
                               "發票八碼, 發票日期, 金額, 稅金, 狀態) "
                               "VALUES (?,?,?,?,?,?,?,?,?,?)"),
                {id, QStringLiteral("115-12-02"), QStringLiteral("115"), QStringLiteral("11-12"),
                 QStringLiteral("WW"), number, QStringLiteral("115-11-20"), amount, tax, status});
        };
        allowanceLine("AL1", "00000001", 60, 3, "");
        // Two lines under one allowance number become one list row: 60 + 40 = 100 and 3 + 2 = 5,
        // shown as -100 and -5.
        allowanceLine("AL1", "00000001", 40, 2, "");
        allowanceLine("AL2", "00000002", 50, 0, "");
        allowanceLine("AL3", "00000001", 500, 25, QStringLiteral("作廢"));
        InsertPurchase(app.context().books(), "00000011", QStringLiteral("應稅"), 2000, 100);
        QString purchase;
        {
            // The block closes the query and its connection before the allowance is stored in the
            // same books. The highest serial number is that of the purchase just inserted.
            Db db(app.context().books());
            QSqlQuery last = db.exec(QStringLiteral("SELECT MAX(流水號) FROM 進項"));
            QVERIFY(last.next());
            purchase = TextOf(last.value(0));
        }
        QCOMPARE(StorePurchaseAllowance(app.context().books(), purchase, {"115-12-05", "300", "15"})
                     .outcome,
                 AllowanceStoreOutcome::Stored);

        AmountWindow window(app.context());
        Controls<AmountWindow> c{window};
        window.findChild<QComboBox*>(QStringLiteral("Combo2"))
            ->setCurrentText(QStringLiteral("11-12"));
        c.click("Command1");
        QCOMPARE(ShownTexts(), QStringList());
        ReportList* sales = c.list("ListView1");
        QCOMPARE(sales->rowCount(), 4);
        // Allowances follow the sales. The row has the allowance's own date but the number of the
        // original invoice.
        QCOMPARE(Cells(sales, 2), (QStringList{"115-12-02", "12345676", "WW", "00000001", "-100",
                                               "-5", "應稅折讓"}));
        QCOMPARE(sales->row(2)->toolTip(1), QStringLiteral("大華"));
        QCOMPARE(Cells(sales, 3).mid(4), (QStringList{"-50", "0", "免稅折讓"}));
        ReportList* purchases = c.list("ListView2");
        QCOMPARE(purchases->rowCount(), 2);
        QCOMPARE(Cells(purchases, 1),
                 (QStringList{"115-12-05", "大同行", "QA", "00000011", "-300", "-15", "應稅折讓"}));
        ReportList* summary = c.list("ListView3");
        // 1000 - 100 = 900 and 50 - 5 = 45; the voided AL3 would have taken off another 500 and
        // 25.
        QCOMPARE(Cells(summary, 0),
                 (QStringList{"銷項", "應稅銷項總額", "900.00", "稅金", "45.00"}));
        QCOMPARE(Cells(summary, 2), (QStringList{" ", "免稅銷項總額", "150.00", " ", " "}));
        QCOMPARE(Cells(summary, 5),
                 (QStringList{"進項", "應稅進項總額", "1,700.00", "稅金", "85.00"}));
        // Amounts: 900 + 150 - 1,700 = -650. Tax: 45 - 85 = -40.
        QCOMPARE(Cells(summary, 10),
                 (QStringList{"差額", "銷項減進項", "-650.00", "差額稅金", "-40.00"}));
    }

    // The year is checked before anything else happens: one message appears, the summary stays
    // empty and no calculation is logged.
    void yearOutOfRangeIsRefused() {
        TestAppFolder app;
        AmountWindow window(app.context());
        Controls<AmountWindow> c{window};
        c.box("Text2")->setText(QStringLiteral("89"));
        c.click("Command1");
        QCOMPARE(ShownTexts(), QStringList{QStringLiteral("年度不正確")});
        QCOMPARE(c.list("ListView3")->rowCount(), 0);
        QCOMPARE(LogCount(app.logLines(), QStringLiteral("計算--合計金額")), 0);
    }
};

// The test class is declared in this source file, so its moc output has to be included here as
// well; without it the program does not link.
QTEST_MAIN(AmountsTest)
#include "test_amounts.moc"
