/*
 * Runs the invoice search against small sample books, both by calling SearchInvoices directly and
 * through the search window. Each test opens its own TestAppFolder and fills the books, then
 * either builds a SearchCriteria by hand or drives a Form, which sets the options, types the text
 * and presses the search button. Results are compared as lists of invoice numbers in their listed
 * order, so a wrong sort fails as surely as a wrong match. The expected numbers, dates and totals
 * all come from the sample rows, so a change to those rows has to be carried through the tests.
 */
#include <QApplication>
#include <QCheckBox>
#include <QRadioButton>
#include <QtTest>

#include "core/settings.h"
#include "einvoice/uploadstatus.h"
#include "fixture.h"
#include "reportkit.h"
#include "reports/gui/searchwindow.h"
#include "reports/invoicesearch.h"

namespace {

// Two years of the same track: 115 11-12 and 114 11-12.
void SampleBooks(const Context& context) {
    const Books& books = context.books();
    // The five numbers must exist before Issue fills 1, 3 and 4. Numbers 2 and 5 stay blank, and
    // searches without a narrowing text still count them.
    InsertBlankBox(context, 1, 5);
    // No date is given here or for 00000004, so both take the one Issue supplies. The range tests
    // rely on it being 115-11-20 or later.
    Issue(books, "00000001", QStringLiteral("應稅"), 100, 5,
          {{QStringLiteral("品名1"), QStringLiteral("保溫杯")}});
    // The item sits in the sixth slot, so a search that stopped at an earlier slot would miss it.
    Issue(books, "00000003", QStringLiteral("應稅"), 200, 10,
          {{QStringLiteral("品名6"), QStringLiteral("大保溫杯")},
           {QStringLiteral("發票日期"), QStringLiteral("115-11-02")},
           {QStringLiteral("客戶統編"), QStringLiteral("12345676")}});
    // A void invoice stays searchable: the open-ended date range finds it. The item searches pass
    // it over because 杯子 does not contain 保溫.
    Issue(books, "00000004", QStringLiteral("作廢"), 0, 0,
          {{QStringLiteral("品名3"), QStringLiteral("杯子")}});
    // This row lies outside the box and in the other year, so it drops out once the year is
    // ticked.
    InsertSale(context, QStringLiteral("00001234"), QStringLiteral("應稅"),
               {{QStringLiteral("年度"), QStringLiteral("114")},
                {QStringLiteral("品名2"), QStringLiteral("保溫杯")},
                {QStringLiteral("發票日期"), QStringLiteral("114-11-20")}});
}

// Names and keeping codes on two of the sample invoices.
void NamesAndCodes(const Books& books) {
    // Call this after SampleBooks, because an UPDATE for a number that is not there yet changes
    // nothing.
    Db db(books);
    for (const auto& [number, column, value] :
         {std::tuple{"00000001", "客戶名稱", "大華文具"},
          std::tuple{"00000001", "載具號碼", "/ABC+123"},
          std::tuple{"00000003", "客戶名稱", "小華"}, std::tuple{"00000003", "愛心碼", "8585"}}) {
        // A column name cannot be a bound parameter, so it goes into the statement text, while the
        // value and the number are bound.
        db.exec(QStringLiteral("UPDATE 銷項 SET %1 = ? WHERE 發票八碼 = ?")
                    .arg(QString::fromUtf8(column)),
                {QString::fromUtf8(value), QString::fromLatin1(number)});
    }
}

// A search window with shortcuts for the tests. Members are built in declaration order: the
// window's constructor takes uploads and c takes the window, so this order must stay.
struct Form {
    explicit Form(Context& context) : window(context, uploads) {}

    const UploadReading uploads;
    SearchWindow window;
    Controls<SearchWindow> c{window};

    // Sets the year tick on every call, so one from an earlier search does not carry over; the
    // date and amount ranges are left as they are. The option must be the object name of a radio
    // button in the window, since findChild gives null for an unknown name.
    void search(const char* option, const char* box, const QString& text, bool year = false) {
        window.findChild<QCheckBox*>(QStringLiteral("Check1"))->setChecked(year);
        window.findChild<QRadioButton*>(QString::fromLatin1(option))->setChecked(true);
        c.box(box)->setText(text);
        c.click("Command1");
    }
    // Reads the rows from top to bottom and keeps duplicates, so comparing the result checks the
    // order too.
    QStringList numbers() {
        QStringList n;
        for (int i = 0; i < hits()->rowCount(); ++i) n << hits()->text(i, kHitNumber);
        return n;
    }
    ReportList* hits() { return c.list("ListView1"); }
    // Year, period, track and number of the invoice whose items are shown, which need not be the
    // selected row.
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
        SampleBooks(app.context());
        Form form(app.context());
        form.window.show();
        // Keyboard focus is given only in an active window, so the focus checks below would fail
        // without this wait.
        QVERIFY(QTest::qWaitForWindowActive(&form.window));
        // The item name, the default criterion, has the caret; Enter searches.
        QCOMPARE(QApplication::focusWidget(), form.c.box("Text24"));
        form.c.box("Text24")->setText(QStringLiteral("保溫"));
        QTest::keyClick(form.c.box("Text24"), Qt::Key_Return);
        // Oldest first: 114-11-20, then 115-11-02, then the invoice that took its date from Issue.
        QCOMPARE(form.numbers(), (QStringList{"00001234", "00000003", "00000001"}));
        QVERIFY(form.window.isVisible());

        // In the hits, arrows move and Enter shows the items, as a double-click does.
        form.hits()->setFocus();
        // Down moves from the first hit to the second, 00000003.
        QTest::keyClick(form.hits(), Qt::Key_Down);
        QTest::keyClick(form.hits(), Qt::Key_Return);
        QCOMPARE(form.identity(), (QStringList{"115", "11-12", "WW", "00000003"}));
        QCOMPARE(form.c.list("ListView2")->rowCount(), 1);
        QCOMPARE(form.c.list("ListView2")->text(0, 0), QStringLiteral("大保溫杯"));
        // The search itself had already shown the first hit, yet there is one line: showing a hit
        // automatically is not logged as a viewing.
        QCOMPARE(LogCount(app.logLines(), QStringLiteral("搜尋--查看單張明細")), 1);
        QVERIFY(form.window.isVisible());
    }

    void searchesByEachCriterion() {
        TestAppFolder app;
        SampleBooks(app.context());
        Form form(app.context());
        // Before any search the read-outs already name an invoice, and its number is not among the
        // sample rows.
        QCOMPARE(form.identity(), (QStringList{"115", "11-12", "WW", "12345678"}));
        QCOMPARE(form.c.text("Text5"), QStringLiteral("115"));

        // Any of the six slots; with the year ticked only that year's invoices; date order.
        form.search("Option2", "Text24", QStringLiteral("保溫"), true);
        QCOMPARE(form.numbers(), (QStringList{"00000003", "00000001"}));
        QCOMPARE(form.identity(), (QStringList{"115", "11-12", "WW", "00000003"}));
        // The total includes the tax: 200 + 10.
        QCOMPARE(form.hits()->text(0, kHitTotal), QStringLiteral("210"));
        QVERIFY(form.hits()->isColumnHidden(kHitYear) && form.hits()->isColumnHidden(kHitSerial));
        QVERIFY(!form.hits()->row(0)->icon(0).isNull());
        // The year argument falls back to false, which unticks the box and brings in the 114
        // invoice, at the top because it is the oldest.
        form.search("Option2", "Text24", QStringLiteral("保溫"));
        QCOMPARE(form.numbers(), (QStringList{"00001234", "00000003", "00000001"}));
        // An empty text finds every row, blank ones too.
        form.search("Option2", "Text24", QString(), true);
        // Three issued and two blank numbers of the 115 box; the 114 invoice is held back by the
        // year.
        QCOMPARE(form.hits()->rowCount(), 5);
        // The customer number 12345676 on 00000003 contains 123 too, so a single hit shows that
        // this option looks at the invoice number and not at the customer.
        form.search("Option4", "Text8", QStringLiteral("123"));
        QCOMPARE(form.numbers(), QStringList{"00001234"});
        // Found inside 12345676; no sample invoice number contains 3456.
        form.search("Option3", "Text7", QStringLiteral("3456"));
        QCOMPARE(form.numbers(), QStringList{"00000003"});
        QCOMPARE(LogCount(app.logLines(), QStringLiteral("搜尋--搜尋發票")), 5);

        // No hits: the read-outs stay, nothing is logged. A quote in the text is only text.
        form.search("Option2", "Text24", QStringLiteral("x' OR '1'='1"));
        // Pasted into the SQL, this text would make the condition true for every row.
        QCOMPARE(form.hits()->rowCount(), 0);
        QCOMPARE(form.identity(), (QStringList{"115", "11-12", "WW", "00000003"}));
        QCOMPARE(LogCount(app.logLines(), QStringLiteral("搜尋--搜尋發票")), 5);
    }

    // Qt Test calls the _data slot first and then runs the test once per row, here once per
    // engine.
    void itemsAreFoundInAnySlotInDateOrder_data() { AddEngineRows(); }
    void itemsAreFoundInAnySlotInDateOrder() {
        QFETCH_ENGINE();
        TestAppFolder app(engine);
        SampleBooks(app.context());
        // Shares its date with 00000003 but is issued after it, to settle how a tie is ordered.
        Issue(app.context().books(), "00000002", QStringLiteral("應稅"), 50, 3,
              {{QStringLiteral("品名1"), QStringLiteral("筆")},
               {QStringLiteral("品名4"), QStringLiteral("保溫瓶")},
               {QStringLiteral("發票日期"), QStringLiteral("115-11-02")}});
        SearchCriteria criteria;
        criteria.text = QStringLiteral("保溫");
        QStringList numbers;
        for (const QStringList& hit : SearchInvoices(app.context().books(), criteria, {}))
            numbers << hit.at(kHitNumber);
        // The matches lie in slots 2, 4, 6 and 1. On the shared date 115-11-02 the lower number
        // comes first, although it was issued last.
        QCOMPARE(numbers, (QStringList{"00001234", "00000002", "00000003", "00000001"}));
    }

    void trackCriterionIsUsedAsTyped_data() { AddEngineRows(); }
    void trackCriterionIsUsedAsTyped() {
        QFETCH_ENGINE();
        TestAppFolder app(engine);
        SampleBooks(app.context());
        SearchCriteria criteria;
        criteria.byTrack = true;
        criteria.track = QStringLiteral("ww");
        criteria.byPeriod = true;
        criteria.period = QStringLiteral("11-12");
        // Lower-case ww matches the rows held as WW. Six are the five of the box and the 114
        // invoice, since no year is asked for.
        QCOMPARE(SearchInvoices(app.context().books(), criteria, {}).size(), 6);
        criteria.track = QStringLiteral("AB");
        // The period still fits all six rows, so it is the track that rules them out.
        QCOMPARE(SearchInvoices(app.context().books(), criteria, {}).size(), 0);
    }

    // Customer name and keeping code are one more text criterion each; dates and the total with
    // tax narrow any of them, an empty bound leaving its side open.
    void furtherCriteriaNarrowTheSearch_data() {
        // Values are streamed in the order of these columns. The criterion travels as an int and
        // is cast back in the test.
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<int>("by");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("dates");
        QTest::addColumn<QStringList>("amounts");
        QTest::addColumn<QStringList>("numbers");
        using By = SearchCriteria::By;
        for (Engine engine : TestEngines()) {
            EngineRow("customer name", engine)
                << int(By::CustomerName) << QStringLiteral("華") << QStringList() << QStringList()
                << QStringList{"00000003", "00000001"};
            EngineRow("carrier, either case", engine)
                << int(By::KeepingCode) << QStringLiteral("/abc") << QStringList() << QStringList()
                << QStringList{"00000001"};
            EngineRow("donation code", engine)
                << int(By::KeepingCode) << QStringLiteral("858") << QStringList() << QStringList()
                << QStringList{"00000003"};
            // Equal bounds still find that day, so both ends of the range count.
            EngineRow("one day", engine)
                << int(By::ItemName) << QString() << QStringList{"115-11-02", "115-11-02"}
                << QStringList() << QStringList{"00000003"};
            // Blank numbers have no date, so no range holds them.
            EngineRow("dates open at the start", engine)
                << int(By::ItemName) << QString() << QStringList{"", "115-11-19"} << QStringList()
                << QStringList{"00001234", "00000003"};
            EngineRow("dates open at the end", engine)
                << int(By::ItemName) << QString() << QStringList{"115-11-03", ""} << QStringList()
                << QStringList{"00000001", "00000004"};
            // The bounds are the exact totals of the two hits, 100 + 5 and 200 + 10, so both ends
            // count here as well.
            EngineRow("total with tax", engine)
                << int(By::ItemName) << QString() << QStringList() << QStringList{"105", "210"}
                << QStringList{"00000003", "00000001"};
            // The name alone fits two invoices; 00000001 with its 105 falls below 200.
            EngineRow("name within dates and total", engine)
                << int(By::CustomerName) << QStringLiteral("華")
                << QStringList{"115-11-01", "115-11-30"} << QStringList{"200", ""}
                << QStringList{"00000003"};
        }
    }
    void furtherCriteriaNarrowTheSearch() {
        QFETCH_ENGINE();
        QFETCH(int, by);
        QFETCH(QString, text);
        QFETCH(QStringList, dates);
        QFETCH(QStringList, amounts);
        QFETCH(QStringList, numbers);
        TestAppFolder app(engine);
        SampleBooks(app.context());
        NamesAndCodes(app.context().books());
        SearchCriteria criteria;
        criteria.by = static_cast<SearchCriteria::By>(by);
        criteria.text = text;
        // An empty list leaves the range off. value() gives an empty string past the end of a
        // list, where at() would assert.
        criteria.byDates = !dates.isEmpty();
        criteria.dateFrom = dates.value(0);
        criteria.dateTo = dates.value(1);
        criteria.byAmount = !amounts.isEmpty();
        criteria.amountFrom = amounts.value(0);
        criteria.amountTo = amounts.value(1);
        // An empty message means the criteria are accepted, so a malformed bound in the data fails
        // here and not as a puzzling list of hits.
        QCOMPARE(CheckSearchCriteria(criteria).text, QString());
        QStringList found;
        for (const QStringList& hit : SearchInvoices(app.context().books(), criteria, {}))
            found << hit.at(kHitNumber);
        QCOMPARE(found, numbers);
    }

    // In the window: the further criteria, and a bound that is no date or number refused in
    // words with its box marked (it takes the focus), the hits left as they were; an unticked
    // range is not read.
    void windowSearchesByFurtherCriteria() {
        TestAppFolder app;
        SampleBooks(app.context());
        NamesAndCodes(app.context().books());
        Form form(app.context());
        form.window.show();
        QVERIFY(QTest::qWaitForWindowActive(&form.window));
        form.search("OptionCustomerName", "TextCustomerName", QStringLiteral("大華"));
        QCOMPARE(form.numbers(), QStringList{"00000001"});
        QCOMPARE(form.identity(), (QStringList{"115", "11-12", "WW", "00000001"}));

        auto* dates = form.window.findChild<QCheckBox*>(QStringLiteral("CheckDateRange"));
        auto* amounts = form.window.findChild<QCheckBox*>(QStringLiteral("CheckAmountRange"));
        // Both bad bounds are typed while their ranges are unticked, so the next search has to go
        // through.
        form.c.box("TextDateFrom")->setText(QStringLiteral("115-13-01"));
        form.c.box("TextAmountTo")->setText(QStringLiteral("十元"));
        form.search("OptionKeeping", "TextKeepingCode", QStringLiteral("8585"));
        QCOMPARE(form.numbers(), QStringList{"00000003"});

        const struct {
            QCheckBox* tick;
            const char* box;
            QString message;
        } refusals[] = {
            {dates, "TextDateFrom",
             QStringLiteral("起始日期不正確, 請輸入民國日期, 例如 115-11-01")},
            {amounts, "TextAmountTo", QStringLiteral("金額上限不是數字")},
        };
        for (const auto& r : refusals) {
            // Both ticks are cleared first, so that one range is read per round; the other box
            // still holds its bad text.
            dates->setChecked(false);
            amounts->setChecked(false);
            r.tick->setChecked(true);
            form.c.click("Command1");
            QCOMPARE(ShownTexts(), QStringList{r.message});
            QCOMPARE(QApplication::focusWidget(), form.c.box(r.box));
            // Still the hit of the search for 8585.
            QCOMPARE(form.numbers(), QStringList{"00000003"});
        }
        amounts->setChecked(false);
        dates->setChecked(true);
        // Each date is valid by itself; it is their order that is refused.
        form.c.box("TextDateFrom")->setText(QStringLiteral("115-11-20"));
        form.c.box("TextDateTo")->setText(QStringLiteral("115-11-19"));
        form.c.click("Command1");
        QCOMPARE(ShownTexts(), QStringList{QStringLiteral("結束日期早於起始日期")});
        // With the end open again the range runs from 115-11-20, which drops 00000003 of 115-11-02
        // although its name matches.
        form.c.box("TextDateTo")->clear();
        form.search("OptionCustomerName", "TextCustomerName", QStringLiteral("華"));
        QCOMPARE(form.numbers(), QStringList{"00000001"});
        // The accepted searches were 大華, 8585 and 華; the three refusals in between added no line.
        QCOMPARE(LogCount(app.logLines(), QStringLiteral("搜尋--搜尋發票")), 3);
    }

    void fetchTakesTheInvoiceShownInTheReadOuts() {
        TestAppFolder app;
        SampleBooks(app.context());
        Form form(app.context());
        form.search("Option2", "Text24", QStringLiteral("保溫"));
        // Another row selected without showing its items: the read-outs still name the first hit.
        form.hits()->selectRow(2);
        form.c.click("Command2");
        // The year is written along with the number, which matters because this hit lies outside
        // the current year 115.
        QCOMPARE(ReadSettingsFile().CurrentYear, QStringLiteral("114"));
        QCOMPARE(ReadSettingsFile().CurrentNumber, QStringLiteral("00001234"));
        QCOMPARE(form.window.result(), int(QDialog::Accepted));
        QCOMPARE(LogCount(app.logLines(), QStringLiteral("搜尋--提取發票")), 1);

        Form again(app.context());
        again.search("Option2", "Text24", QStringLiteral("保溫"));
        again.hits()->selectRow(1);
        // Showing the items moves the read-outs to the selected row, so the fetch below takes
        // 00000003 this time.
        again.c.click("Command3");
        QCOMPARE(again.identity(), (QStringList{"115", "11-12", "WW", "00000003"}));
        QCOMPARE(again.c.list("ListView2")->rowTexts(0),
                 (QStringList{"大保溫杯", "0", "0", "0", "0"}));
        QCOMPARE(LogCount(app.logLines(), QStringLiteral("搜尋--查看單張明細")), 1);
        again.c.click("Command2");
        QCOMPARE(ReadSettingsFile().CurrentNumber, QStringLiteral("00000003"));

        Form empty(app.context());
        // One empty read-out is enough for the fetch to be refused.
        empty.c.box("Text3")->clear();
        empty.c.click("Command2");
        QCOMPARE(ShownTexts(), QStringList{QStringLiteral("請先顯示明細")});
    }
};

// The test class is declared in this .cpp, so its generated moc code has to be included here,
// after the class.
QTEST_MAIN(InvoiceSearchTest)
#include "test_invoicesearch.moc"
