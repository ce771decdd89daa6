/*
 * Checks the invoice search on one small set of books, partly through the controls of SearchWindow
 * and partly by calling SearchInvoices with criteria. SampleBooks needs a TestAppFolder to exist
 * and must run before a search, since it fills the books that are read. Form then works the window
 * as an operator would and reads back the hits, the read-outs and the items. Counted log lines
 * show which steps really ran.
 */
#include <QApplication>
#include <QCheckBox>
#include <QRadioButton>
#include <QtTest>

#include "core/settings.h"
#include "fixture.h"
#include "reportkit.h"
#include "reports/invoicesearch.h"
#include "reports/searchwindow.h"

namespace {

// Two years of the same track: 115 11-12 and 114 11-12.
void SampleBooks() {
    // Five blank rows for 115, numbers 00000001 to 00000005. The Issue calls below fill three of
    // them and add none, which is why a search of that year with an empty text finds 5 rows.
    InsertBlankBox(1, 5);
    Issue("00000001", QStringLiteral("應稅"), 100, 5,
          {{QStringLiteral("品名1"), QStringLiteral("保溫杯")}});
    // The last slot, and the text in the middle of the name, so a hit here needs a search that
    // reaches slot 6 and matches parts of a name. 200 + 10 gives the 210 checked as the total.
    Issue("00000003", QStringLiteral("應稅"), 200, 10,
          {{QStringLiteral("品名6"), QStringLiteral("大保溫杯")},
           {QStringLiteral("發票日期"), QStringLiteral("115-11-02")},
           {QStringLiteral("客戶統編"), QStringLiteral("12345676")}});
    Issue("00000004", QStringLiteral("作廢"), 0, 0,
          {{QStringLiteral("品名3"), QStringLiteral("杯子")}});
    // A sixth row, from the year before; the year tick drops it and date order puts it first.
    InsertSale(QStringLiteral("00001234"), QStringLiteral("應稅"),
               {{QStringLiteral("年度"), QStringLiteral("114")},
                {QStringLiteral("品名2"), QStringLiteral("保溫杯")},
                {QStringLiteral("發票日期"), QStringLiteral("114-11-20")}});
}

struct Form {
    SearchWindow window;
    Controls<SearchWindow> c{window};

    // Works the real controls, so the window's own handling runs. Leaving out year unticks Check1,
    // and the tick of an earlier search does not carry over. The option must name a radio button
    // of the window, as the pointer found is used directly.
    void search(const char* option, const char* box, const QString& text, bool year = false) {
        window.findChild<QCheckBox*>(QStringLiteral("Check1"))->setChecked(year);
        window.findChild<QRadioButton*>(QString::fromLatin1(option))->setChecked(true);
        c.box(box)->setText(text);
        c.click("Command1");
    }
    // Reads the rows from top to bottom, so comparing the result checks the order of the hits as
    // well as their choice.
    QStringList numbers() {
        QStringList n;
        for (int i = 0; i < hits()->rowCount(); ++i) n << hits()->text(i, kHitNumber);
        return n;
    }
    ReportList* hits() { return c.list("ListView1"); }
    QStringList identity() {
        return {c.text("Text1"), c.text("Text2"), c.text("Text3"), c.text("Text4")};
    }
};

}  // namespace

class InvoiceSearchTest : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void keyboardSearchesAndShowsAHit() {
        TestAppFolder app;
        SampleBooks();
        Form form;
        form.window.show();
        QVERIFY(QTest::qWaitForWindowActive(&form.window));
        // The item name, the default criterion, has the caret; Enter searches.
        QCOMPARE(QApplication::focusWidget(), form.c.box("Text24"));
        form.c.box("Text24")->setText(QStringLiteral("保溫"));
        QTest::keyClick(form.c.box("Text24"), Qt::Key_Return);
        QCOMPARE(form.numbers(), (QStringList{"00001234", "00000003", "00000001"}));
        QVERIFY(form.window.isVisible());

        // In the hits, arrows move and Enter shows the items, as a double-click does.
        form.hits()->setFocus();
        // The first hit, 00001234, is already selected after the search, so one Down reaches
        // 00000003.
        QTest::keyClick(form.hits(), Qt::Key_Down);
        QTest::keyClick(form.hits(), Qt::Key_Return);
        QCOMPARE(form.identity(), (QStringList{"115", "11-12", "WW", "00000003"}));
        QCOMPARE(form.c.list("ListView2")->rowCount(), 1);
        QCOMPARE(form.c.list("ListView2")->text(0, 0), QStringLiteral("大保溫杯"));
        // The search had already shown its first hit without this log line; the one counted comes
        // from Enter.
        QCOMPARE(LogCount(app.logLines(), QStringLiteral("搜尋--查看單張明細")), 1);
        QVERIFY(form.window.isVisible());
    }

    void searchesByEachCriterion() {
        TestAppFolder app;
        SampleBooks();
        Form form;
        QCOMPARE(form.identity(), (QStringList{"115", "11-12", "WW", "12345678"}));
        QCOMPARE(form.c.text("Text5"), QStringLiteral("115"));

        // Any of the six slots; with the year ticked only that year's invoices; date order.
        form.search("Option2", "Text24", QStringLiteral("保溫"), true);
        QCOMPARE(form.numbers(), (QStringList{"00000003", "00000001"}));
        QCOMPARE(form.identity(), (QStringList{"115", "11-12", "WW", "00000003"}));
        QCOMPARE(form.hits()->text(0, kHitTotal), QStringLiteral("210"));
        QVERIFY(form.hits()->isColumnHidden(kHitYear) && form.hits()->isColumnHidden(kHitSerial));
        QVERIFY(!form.hits()->row(0)->icon(0).isNull());
        form.search("Option2", "Text24", QStringLiteral("保溫"));
        QCOMPARE(form.numbers(), (QStringList{"00001234", "00000003", "00000001"}));
        // An empty text finds every row, blank ones too.
        form.search("Option2", "Text24", QString(), true);
        QCOMPARE(form.hits()->rowCount(), 5);
        // The customer number 12345676 of 00000003 also holds 123, so the single hit shows that
        // this option looks at the invoice number.
        form.search("Option4", "Text8", QStringLiteral("123"));
        QCOMPARE(form.numbers(), QStringList{"00001234"});
        form.search("Option3", "Text7", QStringLiteral("3456"));
        QCOMPARE(form.numbers(), QStringList{"00000003"});
        QCOMPARE(LogCount(app.logLines(), QStringLiteral("搜尋--搜尋發票")), 5);

        // No hits: the read-outs stay, nothing is logged. A quote in the text is only text.
        form.search("Option2", "Text24", QStringLiteral("x' OR '1'='1"));
        QCOMPARE(form.hits()->rowCount(), 0);
        QCOMPARE(form.identity(), (QStringList{"115", "11-12", "WW", "00000003"}));
        QCOMPARE(LogCount(app.logLines(), QStringLiteral("搜尋--搜尋發票")), 5);
    }

    void itemsAreFoundInAnySlotInDateOrder_data() { AddEngineRows(); }
    void itemsAreFoundInAnySlotInDateOrder() {
        QFETCH_ENGINE();
        TestAppFolder app(engine);
        SampleBooks();
        // Issued last but with the date of 00000003, so the expected order also settles equal
        // dates: the lower number comes first.
        Issue("00000002", QStringLiteral("應稅"), 50, 3,
              {{QStringLiteral("品名1"), QStringLiteral("筆")},
               {QStringLiteral("品名4"), QStringLiteral("保溫瓶")},
               {QStringLiteral("發票日期"), QStringLiteral("115-11-02")}});
        SearchCriteria criteria;
        criteria.text = QStringLiteral("保溫");
        QStringList numbers;
        for (const QStringList& hit : SearchInvoices(criteria)) numbers << hit.at(kHitNumber);
        QCOMPARE(numbers, (QStringList{"00001234", "00000002", "00000003", "00000001"}));
    }

    void trackCriterionIsUsedAsTyped_data() { AddEngineRows(); }
    void trackCriterionIsUsedAsTyped() {
        QFETCH_ENGINE();
        TestAppFolder app(engine);
        SampleBooks();
        SearchCriteria criteria;
        criteria.byTrack = true;
        // Lower case still finds the six rows of track WW; AB then finds none.
        criteria.track = QStringLiteral("ww");
        criteria.byPeriod = true;
        criteria.period = QStringLiteral("11-12");
        QCOMPARE(SearchInvoices(criteria).size(), 6);
        criteria.track = QStringLiteral("AB");
        QCOMPARE(SearchInvoices(criteria).size(), 0);
    }

    void fetchTakesTheInvoiceShownInTheReadOuts() {
        TestAppFolder app;
        SampleBooks();
        Form form;
        form.search("Option2", "Text24", QStringLiteral("保溫"));
        // Another row selected without showing its items: the read-outs still name the first hit.
        form.hits()->selectRow(2);
        // The fetch goes by the read-outs, so 114 and 00001234 are stored although the selected
        // row is 00000001.
        form.c.click("Command2");
        LoadSettings();
        QCOMPARE(AppSettings().CurrentYear, QStringLiteral("114"));
        QCOMPARE(AppSettings().CurrentNumber, QStringLiteral("00001234"));
        QCOMPARE(form.window.result(), int(QDialog::Accepted));
        QCOMPARE(LogCount(app.logLines(), QStringLiteral("搜尋--提取發票")), 1);

        Form again;
        again.search("Option2", "Text24", QStringLiteral("保溫"));
        again.hits()->selectRow(1);
        // Showing the items moves the read-outs to the selected row, and the fetch that follows
        // then takes 00000003.
        again.c.click("Command3");
        QCOMPARE(again.identity(), (QStringList{"115", "11-12", "WW", "00000003"}));
        QCOMPARE(again.c.list("ListView2")->rowTexts(0),
                 (QStringList{"大保溫杯", "0", "0", "0", "0"}));
        QCOMPARE(LogCount(app.logLines(), QStringLiteral("搜尋--查看單張明細")), 1);
        again.c.click("Command2");
        LoadSettings();
        QCOMPARE(AppSettings().CurrentNumber, QStringLiteral("00000003"));

        Form empty;
        // One empty read-out is enough to refuse the fetch, even with the year, period and number
        // still there.
        empty.c.box("Text3")->clear();
        empty.c.click("Command2");
        QCOMPARE(ShownTexts(), QStringList{QStringLiteral("請先顯示明細")});
    }
};

QTEST_MAIN(InvoiceSearchTest)
#include "test_invoicesearch.moc"
