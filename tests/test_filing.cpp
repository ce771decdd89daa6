/*
 * Types a box of invoices into the filing window, clicks its buttons and checks what comes back in
 * the lists, the totals, the message boxes and the activity log. Form finds the controls by name,
 * so the tests go through the window as an operator would, while Issue and InsertBlankBox put the
 * rows into the books beforehand. Message boxes are answered ahead of time: setNextAnswer has to
 * come before the click that asks. Reading the shown messages empties their record, so each check
 * sees just those since the last one.
 */
#include <QComboBox>
#include <QtTest>

#include "core/settings.h"
#include "fixture.h"
#include "reportkit.h"
#include "reports/filing.h"
#include "reports/gui/filingwindow.h"

namespace {

// Expected when no invoice is found from the typed number on, as with 00000251 in a box that ends
// at 00000250.
const QString kNoRows =
    QStringLiteral("請檢查 [年度]、[月份] 及 [字軌] 及 [首張發票八碼] 是否輸入正確!");
// Expected when some invoices are found but fewer than a box of 250; what was found is still
// listed and counted.
const QString kShort = QStringLiteral("張數不足, 請檢查 [首張發票八碼] 是否輸入正確!");

struct Form {
    explicit Form(Context& context) : window(context) {}

    FilingWindow window;
    // Built from window, so it must stay declared after it: members are initialised in the order
    // of their declaration.
    Controls<FilingWindow> c{window};

    // The month pair is fixed at 11-12, which fits the 115-11-20 date the issued rows show. The
    // click runs the whole calculation, questions included, before it returns.
    void calculate(const QString& first, const QString& track = QStringLiteral("WW"),
                   const QString& year = QStringLiteral("115")) {
        c.box("Text2")->setText(year);
        window.findChild<QComboBox*>(QStringLiteral("Combo2"))
            ->setCurrentText(QStringLiteral("11-12"));
        c.box("Text4")->setText(track);
        c.box("Text5")->setText(first);
        c.click("Command4");
    }
    ReportList* box() { return c.list("ListView1"); }
    ReportList* statistics() { return c.list("ListView2"); }
    // Read in the order of the statistics columns from the fifth on, not in the order of the
    // control names, so that the result can be compared with a statistics row after mid(4).
    QStringList totals() {
        QStringList t;
        for (const char* n : {"Text12", "Text13", "Text6", "Text14", "Text15", "Text16", "Text17",
                              "Text19", "Text7", "Text18"}) {
            t << c.text(n);
        }
        return t;
    }
};

// A box of 250 from 00000001: three taxable, one exempt, one zero-rated, one void that holds
// amounts in its row, the rest blank.
void SampleBox(const Context& context) {
    const Books& books = context.books();
    InsertBlankBox(context, 1, 250);
    Issue(books, "00000001", QStringLiteral("應稅"), 1000, 50);
    // The halves are there to show the rounding. Taxes of 50, 10.5 and 15 add up to 75 when each
    // step is rounded, but 75.5 rounded once at the end would give 76.
    Issue(books, "00000002", QStringLiteral("應稅"), 200.5, 10.5);
    Issue(books, "00000003", QStringLiteral("應稅"), 300, 15);
    Issue(books, "00000004", QStringLiteral("免稅"), 400, 0);
    Issue(books, "00000005", QStringLiteral("零稅"), 700, 0);
    // The amounts would show in the sums if the void row were counted: as a taxable one it would
    // turn 1500 into 2499.
    Issue(books, "00000006", QStringLiteral("作廢"), 999, 49);
}

}  // namespace

class FilingTest : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void sumsRoundHalvesToEvenAfterEachAddition_data() {
        QTest::addColumn<QList<double>>("values");
        QTest::addColumn<int>("sum");
        QTest::newRow("half down to even") << QList<double>{0.5} << 0;
        QTest::newRow("half up to even") << QList<double>{1.5} << 2;
        // 0 + 2.5 rounds to 2, then 2 + 2.5 = 4.5 rounds to 4. Adding first and rounding once
        // would give 5.
        QTest::newRow("each step rounds") << QList<double>{2.5, 2.5} << 4;
        QTest::newRow("negative") << QList<double>{-1.5} << -2;
        // The sum is a 32-bit integer, so 2147483657 does not fit; it stays at the largest value
        // and does not wrap to a negative one.
        QTest::newRow("held at the limit") << QList<double>{2147483647.0, 10.0} << 2147483647;
    }
    void sumsRoundHalvesToEvenAfterEachAddition() {
        QFETCH(QList<double>, values);
        QFETCH(int, sum);
        std::int32_t s = 0;
        // The rounded result goes back in as the start of the next addition, which is why the
        // order and number of values matter.
        for (double v : values) s = AddRounded(s, v);
        QCOMPARE(s, sum);
    }

    void typedBoxIsCheckedInOrder_data() {
        QTest::addColumn<QString>("year");
        QTest::addColumn<QString>("track");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("message");
        const QString year = QStringLiteral("年度不正確");
        const QString track = QStringLiteral("字軌不正確");
        const QString number = QStringLiteral("發票八碼不正確");
        QTest::newRow("89") << "89"
                            << "WW"
                            << "00000001" << year;
        QTest::newRow("201") << "201"
                             << "WW"
                             << "00000001" << year;
        // Track and number are wrong here too, yet the year alone is reported: the first failure
        // ends the check.
        QTest::newRow("not a number") << "abc"
                                      << ""
                                      << "" << year;
        // 90 and the 200 of the next row are the outermost years accepted. Both get as far as the
        // track message, while 89 and 201 stop at the year.
        QTest::newRow("digit in track") << "90"
                                        << "A1"
                                        << "00000001" << track;
        QTest::newRow("three letters") << "200"
                                       << "ABC"
                                       << "00000001" << track;
        QTest::newRow("empty track") << "115"
                                     << ""
                                     << "00000001" << track;
        QTest::newRow("seven digits") << "115"
                                      << "WW"
                                      << "0000001" << number;
    }
    void typedBoxIsCheckedInOrder() {
        QFETCH(QString, year);
        QFETCH(QString, track);
        QFETCH(QString, first);
        QFETCH(QString, message);
        TestAppFolder app;
        Form form(app.context());
        form.calculate(first, track, year);
        QCOMPARE(ShownTexts(), QStringList{message});
        // A refused entry must stop before anything is counted or logged.
        QCOMPARE(form.statistics()->rowCount(), 0);
        QCOMPARE(LogCount(app.logLines(), QStringLiteral("申報--單盒計算")), 0);
    }

    void boxIsCountedAndSummed() {
        TestAppFolder app;
        SampleBox(app.context());
        Form form(app.context());
        // Typed in lower case on purpose; the window turns it into capitals and still finds the WW
        // rows.
        form.calculate(QStringLiteral("00000001"), QStringLiteral("ww"));
        QCOMPARE(form.c.text("Text4"), QStringLiteral("WW"));
        QCOMPARE(ShownTexts(), QStringList());
        QCOMPARE(form.box()->rowCount(), 250);
        QCOMPARE(form.box()->rowTexts(1).mid(0, 7),
                 (QStringList{"115-11-20", "WW", "00000002", "", "200.5", "10.5", "應稅"}));
        // The void row shows nothing of the amounts its row holds.
        QCOMPARE(form.box()->rowTexts(5).mid(4, 3), (QStringList{"0", "0", "作廢"}));
        QVERIFY(form.box()->isColumnHidden(7));
        QVERIFY(!form.box()->row(0)->icon(0).isNull());
        // 1000 + 200.5 gives 1200 (even), + 300 gives 1500; taxes 50 + 10.5 = 60, + 15 = 75.
        const QStringList line{"115", "11-12", "WW00000001", "WW00000250", "3",   "1",   "1",
                               "1",   "244",   "250",        "1500",       "400", "700", "75"};
        // After year, months, first and last number come the counts of taxable, exempt,
        // zero-rated, void and blank invoices and their total, 3 + 1 + 1 + 1 + 244 = 250, then the
        // three sales sums and the tax.
        QCOMPARE(form.statistics()->rowTexts(0), line);
        // With a single statistics line the totals equal that line without its four leading
        // columns.
        QCOMPARE(form.totals(), line.mid(4));
        QCOMPARE(LogCount(app.logLines(), QStringLiteral("申報--單盒計算")), 1);

        // The same box again asks first; Cancel changes nothing and logs nothing.
        MessageBox::setNextAnswer(MessageBox::Answer::Cancel);
        form.calculate(QStringLiteral("00000001"));
        QCOMPARE(ShownTexts(), QStringList{QStringLiteral("畫面上的發票記錄會被取代, 確定嗎?")});
        QCOMPARE(form.statistics()->rowCount(), 1);
        QCOMPARE(LogCount(app.logLines(), QStringLiteral("申報--單盒計算")), 1);

        MessageBox::setNextAnswer(MessageBox::Answer::Ok);
        form.calculate(QStringLiteral("00000001"));
        MessageBox::takeShown();
        // The invoice list is replaced but the statistics grow, so the same box counted twice
        // gives two lines and doubled totals, for example 2 x 244 = 488 blanks.
        QCOMPARE(form.statistics()->rowCount(), 2);
        QCOMPARE(form.totals(),
                 (QStringList{"6", "2", "2", "2", "488", "500", "3000", "800", "1400", "150"}));
        MessageBox::setNextAnswer(MessageBox::Answer::Ok);
        form.c.click("Command6");
        QCOMPARE(form.statistics()->rowCount(), 1);
        QCOMPARE(form.totals(), line.mid(4));
        MessageBox::setNextAnswer(MessageBox::Answer::Ok);
        form.c.click("Command6");
        // With the last line gone the totals read 0 and are not left empty.
        QCOMPARE(form.totals(), QStringList(10, QStringLiteral("0")));
        QCOMPARE(LogCount(app.logLines(), QStringLiteral("申報--刪除一盒")), 2);
        // An empty statistics list asks nothing.
        form.c.click("Command6");
        // Two questions for the two deletions; the third click added none.
        QCOMPARE(ShownTexts().size(), 2);
        // Deleting a statistics line leaves the listed invoices alone.
        QCOMPARE(form.box()->rowCount(), 250);
    }

    void shortAndEmptyBoxesSaySo() {
        TestAppFolder app;
        SampleBox(app.context());
        Form form(app.context());
        form.calculate(QStringLiteral("00000201"));
        QCOMPARE(ShownTexts(), QStringList{kShort});
        // From 201 to 250 there are 50 rows, all blank, so the blanks and the total are both 50
        // and the last number is the last one found.
        QCOMPARE(form.statistics()->rowTexts(0).mid(2, 8),
                 (QStringList{"WW00000201", "WW00000250", "0", "0", "0", "0", "50", "50"}));
        MessageBox::setNextAnswer(MessageBox::Answer::Ok);
        form.calculate(QStringLiteral("00000251"));
        QCOMPARE(ShownTexts(),
                 (QStringList{QStringLiteral("畫面上的發票記錄會被取代, 確定嗎?"), kNoRows}));
        // The failed search has emptied the invoice list, but the line and totals of the earlier
        // calculation stay.
        QCOMPARE(form.box()->rowCount(), 0);
        QCOMPARE(form.statistics()->rowCount(), 1);
        QCOMPARE(form.c.text("Text16"), QStringLiteral("50"));
    }

    void itemsOfTheSelectedInvoice() {
        TestAppFolder app;
        InsertBlankBox(app.context(), 1, 3);
        // An item counts when it has a name. Slots 1, 3 and 4 have one; slots 2 and 5 hold just a
        // quantity and must be skipped, which leaves three rows.
        Issue(app.context().books(), "00000002", QStringLiteral("應稅"), 100, 5,
              {{QStringLiteral("品名1"), QStringLiteral("紙杯")},
               {QStringLiteral("數量1"), 2},
               {QStringLiteral("單價1"), 12.5},
               {QStringLiteral("小計1"), 25},
               {QStringLiteral("品名3"), QStringLiteral("筆")},
               {QStringLiteral("數量2"), 9},
               {QStringLiteral("品名4"), QStringLiteral("墨")},
               {QStringLiteral("數量5"), 3}});
        Form form(app.context());
        form.c.click("Command5");  // nothing listed: nothing happens
        QCOMPARE(LogCount(app.logLines(), QStringLiteral("申報--查看發票明細")), 0);
        form.calculate(QStringLiteral("00000001"));
        // A box of three is short of 250, so its message is dropped here.
        MessageBox::takeShown();
        form.box()->selectRow(1);
        form.c.click("Command5");
        ReportList* items = form.c.list("ListView4");
        QCOMPARE(items->rowCount(), 3);
        // Fields that were not filled in show as 0.
        QCOMPARE(items->rowTexts(0), (QStringList{"紙杯", "2", "12.5", "0", "25", "0"}));
        // Slot 3 moves up to the second row, so list rows do not match slot numbers.
        QCOMPARE(items->text(1, 0), QStringLiteral("筆"));
        QCOMPARE(form.c.text("Text11"), QStringLiteral("115-11-20"));
        QCOMPARE(form.c.text("Text20"), QStringLiteral("WW-00000002"));
        QCOMPARE(LogCount(app.logLines(), QStringLiteral("申報--查看發票明細")), 1);
    }

    void companyDataIsSavedAsTyped() {
        TestAppFolder app;
        Form form(app.context());
        form.c.box("Text8")->setText(QStringLiteral("好好商行"));
        form.c.box("Text9")->setText(QString());
        form.c.box("Text1")->setText(QStringLiteral("12345676"));
        form.c.click("Command3");
        QCOMPARE(ShownTexts(), QStringList{QStringLiteral("關於我已存檔")});
        const AppSettingsRecord stored = ReadSettingsFile();
        QCOMPARE(stored.MyCompanyName, QStringLiteral("好好商行"));
        QCOMPARE(stored.MyBusinessNumber, QStringLiteral("12345676"));
        // Looks at the raw line, since it has to be in the file with nothing after the equals
        // sign; an emptied box is stored as empty.
        QVERIFY(TestAppFolder::readLines(SettingsFilePath()).contains(QStringLiteral("我的稅籍=")));
        QCOMPARE(LogCount(app.logLines(), QStringLiteral("申報--儲存關於我")), 1);

        // What the settings file cannot hold is refused by name, and nothing is saved.
        const QByteArray saved = [] {
            QFile file(SettingsFilePath());
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }();
        form.c.box("Text10")->setText(QStringLiteral("台北市😀路"));
        form.c.click("Command3");
        QCOMPARE(ShownTexts(), QStringList{QStringLiteral("地址有無法列印的字: 😀, 沒有存檔")});
        QFile file(SettingsFilePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Comparing the bytes shows that the valid fields were not saved either when one was
        // refused.
        QCOMPARE(file.readAll(), saved);
        QCOMPARE(LogCount(app.logLines(), QStringLiteral("申報--儲存關於我")), 1);
    }

    // The bottom row of totals once fell below the window's edge.
    void everyControlOfTheCalculationTabShowsWhole() {
        TestAppFolder app;
        Form form(app.context());
        form.window.show();
        // Positions are final only once the window is laid out and on screen.
        QVERIFY(QTest::qWaitForWindowExposed(&form.window));
        const QWidget* page = form.c.box("Text18")->parentWidget();
        for (const QWidget* child : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            // A child's geometry is relative to its parent, so it is mapped to the window for the
            // first check. The second is needed as well, since a control can lie inside the window
            // and still be cut off by its page.
            const QRect shown(child->mapTo(&form.window, QPoint(0, 0)), child->size());
            QVERIFY2(form.window.rect().contains(shown), qPrintable(child->objectName()));
            QVERIFY2(page->rect().contains(child->geometry()), qPrintable(child->objectName()));
        }
    }
};

QTEST_MAIN(FilingTest)
#include "test_filing.moc"
