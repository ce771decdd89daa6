/*
 * Tests how the invoice screen looks up customers and stock items, and how a chosen row fills the
 * boxes. init() writes five customers and five stock rows into fresh books, and each test then
 * calls openScreen() with quick entry on or off before it touches a control. Most steps go through
 * enter(), which types into a box and presses Return to start the search. The outcome is read from
 * the hit lists, the code boxes, the focus and the log lines added since a noted position. The
 * seeded names, numbers and quantities are picked to separate close cases, so changing one can
 * alter the expected results of several tests.
 */
#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QtTest>
#include <memory>

#include "common/gui/messagebox.h"
#include "core/settings.h"
#include "db/database.h"
#include "fixture.h"
#include "invoicescreen_testkit.h"

namespace {

// The code is given explicitly, since the tests compare it with the code box and with the last
// column of the list.
void AddCustomer(Db& db, int code, const QString& name, const QString& number, double total) {
    db.exec(QStringLiteral("INSERT INTO 客戶 (流水號,客戶名稱,客戶統編,交易統計,"
                           "交易日期) VALUES (?,?,?,?,'114-01-01')"),
            {code, name, number, total});
}

// The quantity may be zero or negative, which is what marks a row as exhausted. The fixed date and
// supplier show up again in the expected row texts.
void AddStock(Db& db, int code, const QString& name, double quantity, double price) {
    db.exec(QStringLiteral("INSERT INTO 留抵 (流水號,品名,數量,單價,進貨日期,廠商) "
                           "VALUES (?,?,?,?,'115-10-01','供應商')"),
            {code, name, quantity, price});
}

QStringList Column(const ReportList* list, int column) {
    QStringList texts;
    for (int i = 0; i < list->rowCount(); ++i) texts << list->text(i, column);
    return texts;
}

// Returns the first value of the first row, or -1 if the query yields no row, so a missing result
// cannot pass for a count of 0.
int Count(const Books& books, const QString& sql) {
    Db db(books);
    QSqlQuery query = db.exec(sql);
    return query.next() ? query.value(0).toInt() : -1;
}

}  // namespace

class LookupsTest : public QObject {
    Q_OBJECT
  private:
    // The screen works on the folder's context, so the folder must outlive it. Declared in this
    // order, the members are also destroyed screen first.
    std::unique_ptr<TestAppFolder> app_;
    std::unique_ptr<InvoiceScreen> screen_;

    // Wraps the current screen by dereferencing it, so openScreen() has to come first.
    ScreenControls controls() { return ScreenControls{*screen_}; }
    // The quick entry setting is saved before the screen is built, so the screen starts with it.
    // The setting is stored as the text 1 or 0.
    void openScreen(bool quickEntry) {
        AppSettingsRecord changed = app_->context().settings();
        changed.QuickEntry = quickEntry ? QStringLiteral("1") : QStringLiteral("0");
        QCOMPARE(app_->context().saveSettings(changed), QString());
        screen_ = std::make_unique<InvoiceScreen>(app_->context());
        screen_->show();
        QVERIFY(QTest::qWaitForWindowActive(screen_.get()));
    }
    // The focus is set first because a test may come from another box, and Return is what starts
    // the search for this one.
    void enter(const char* box, const QString& text) {
        const ScreenControls c = controls();
        c.box(box)->setFocus();
        c.type(box, text);
        QTest::keyClick(c.box(box), Qt::Key_Return);
    }

  private Q_SLOTS:
    // Qt Test calls this before every data row as well as every plain test, so no row sees changes
    // made by an earlier one.
    void init() {
        const Engine engine = DataRowEngine();
        REQUIRE_ENGINE(engine);
        app_ = std::make_unique<TestAppFolder>(engine);
        Db db(app_->context().books());
        // The ten inserts form one transaction, and the tests rely on the commit at the end.
        Transaction transaction(db);
        AddCustomer(db, 1, QStringLiteral("大華公司"), "12345676", 100);
        AddCustomer(db, 2, QStringLiteral("大華商行"), "87654321", 20);
        AddCustomer(db, 3, QStringLiteral("O'Neil 100%茶"), "11223344", 5);
        // Differs from the row above by a 0 in place of the percent sign. If the sign worked as a
        // wildcard, the search for O'Neil 100% would find both rows instead of one.
        AddCustomer(db, 4, QStringLiteral("O'Neil 1000茶"), "99123499", 7);
        // The total of 0 leaves four customers with a total other than 0, which the reset test
        // counts.
        AddCustomer(db, 5, QStringLiteral("小明"), "55512345", 0);
        AddStock(db, 1, QStringLiteral("紙杯"), 10, 50);
        // Quantity exactly 0 is the border case: the row counts as exhausted, just like the
        // negative one below it.
        AddStock(db, 2, QStringLiteral("紙杯大"), 0, 60);
        AddStock(db, 3, QStringLiteral("保溫杯"), -2, 300);
        AddStock(db, 4, QStringLiteral("馬克杯"), 5, 180);
        AddStock(db, 5, QStringLiteral("杯墊"), 3, 20);
        transaction.commit();
    }
    void cleanup() {
        // The screen goes before the folder it works in.
        screen_.reset();
        app_.reset();
    }

    // ---- Customers

    void nameSearchWithTwoMatchesListsThemAndKeepsTheBoxes() {
        openScreen(true);
        const ScreenControls c = controls();
        enter("Text15", QStringLiteral("大華"));
        QCOMPARE(Column(c.list("ListView2"), 0), QStringList({"大華公司", "大華商行"}));
        // The columns are name, number, running total, date and code.
        QCOMPARE(c.list("ListView2")->rowTexts(1),
                 QStringList({"大華商行", "87654321", "20", "114-01-01", "2"}));
        QCOMPARE(c.lastLoggedMessage(), QStringLiteral("客戶--搜尋名稱[大華]共2筆"));
        QCOMPARE(c.text("Text15"), QStringLiteral("大華"));
        QVERIFY(c.text("Text16").isEmpty());
        // Code 0 means that no customer has been taken over; two hits leave the choice to the
        // operator.
        QCOMPARE(c.text("Text25"), QStringLiteral("0"));
        QCOMPARE(QApplication::focusWidget(), c.box("Text16"));

        // Picking one by double-click takes it over with its own log line.
        c.list("ListView2")->selectRow(1);
        const int before = c.logBoxLines().size();
        // The signal carries no row, so the row has to be selected beforehand.
        Q_EMIT c.list("ListView2")->rowDoubleClicked();
        QCOMPARE(c.loggedMessagesSince(before),
                 QStringList{QStringLiteral("客戶--引用大華商行=87654321(代碼2)")});
        QCOMPARE(c.text("Text15"), QStringLiteral("大華商行"));
        QCOMPARE(c.text("Text16"), QStringLiteral("87654321"));
        QCOMPARE(c.text("Text25"), QStringLiteral("2"));
        QCOMPARE(QApplication::focusWidget(), c.box("Text21"));
    }

    void numberSearchMatchesAFragmentAnywhere() {
        openScreen(true);
        const ScreenControls c = controls();
        enter("Text16", QStringLiteral("1234"));
        // The fragment stands at the start of 12345676, in the middle of 99123499 and at the end
        // of 55512345. The other two numbers do not contain it.
        QCOMPARE(Column(c.list("ListView2"), 1), QStringList({"12345676", "99123499", "55512345"}));
        QCOMPARE(c.lastLoggedMessage(), QStringLiteral("客戶--搜尋統編1234(共3筆)"));
        QCOMPARE(c.text("Text25"), QStringLiteral("0"));
        // After a number search quick entry moves on to the item name even with several hits,
        // whereas the name search above stops at the number box.
        QCOMPARE(QApplication::focusWidget(), c.box("Text21"));

        // Nothing found: an empty list, the count 0, the typed text kept.
        enter("Text16", QStringLiteral("000"));
        QCOMPARE(c.list("ListView2")->rowCount(), 0);
        QCOMPARE(c.lastLoggedMessage(), QStringLiteral("客戶--搜尋統編000(共0筆)"));
        QCOMPARE(c.text("Text16"), QStringLiteral("000"));
    }

    void aSingleMatchIsTakenOverWithOnlyTheSearchLine_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("code");
        QTest::newRow("plain") << "小明"
                               << "小明"
                               << "5";
        // A quote and a percent sign are the name's own characters, not SQL or a wildcard.
        QTest::newRow("quote and percent") << "O'Neil 100%"
                                           << "O'Neil 100%茶"
                                           << "3";
    }
    // A single hit fills the boxes at once, without a double-click. Comparing the whole list of
    // new log lines also proves that the separate line for taking over a customer is not written.
    void aSingleMatchIsTakenOverWithOnlyTheSearchLine() {
        QFETCH(QString, typed);
        QFETCH(QString, name);
        QFETCH(QString, code);
        openScreen(false);
        const ScreenControls c = controls();
        const int before = c.logBoxLines().size();
        enter("Text15", typed);
        QCOMPARE(c.loggedMessagesSince(before),
                 QStringList{QStringLiteral("客戶--搜尋名稱[") + typed + QStringLiteral("]共1筆")});
        QCOMPARE(c.text("Text15"), name);
        QCOMPARE(c.text("Text25"), code);
        QCOMPARE(QApplication::focusWidget(), c.box("Text21"));
    }

    void anEmptyBoxSearchesNothing() {
        openScreen(false);
        const ScreenControls c = controls();
        enter("Text15", QStringLiteral("大華"));
        const int before = c.logBoxLines().size();
        enter("Text15", QString());
        enter("Text16", QString());
        enter("Text21", QString());
        // Three Returns in empty boxes add no log line, and the two hits of the earlier search
        // stay listed.
        QCOMPARE(c.logBoxLines().size(), before);
        QCOMPARE(c.list("ListView2")->rowCount(), 2);
    }

    // A consumer sale after a lookup: the operator empties the name and the number (eight zeros
    // are typed, as a paper invoice needs one), the code box goes back to 0, and the print leaves
    // the customer as it was, to be found again by its name.
    void consumerSaleAfterALookupLeavesTheCustomer_data() {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<bool>("numberEmptied");
        // Each engine gets two rows. EngineRow() fills the engine column, so only the flag is
        // added here.
        for (const Engine e : TestEngines()) {
            EngineRow("both boxes emptied", e) << true;
            EngineRow("zeros typed over the number", e) << false;
        }
    }
    void consumerSaleAfterALookupLeavesTheCustomer() {
        QFETCH(bool, numberEmptied);
        QFile port(app_->port(QStringLiteral("LPT1")));
        QVERIFY(port.open(QIODevice::WriteOnly));
        AppSettingsRecord printer = app_->context().settings();
        printer.InvoicePrinter = QStringLiteral("LPT1");
        QCOMPARE(app_->context().saveSettings(printer), QString());
        // Read before the print, which moves on to the next number; the sale is looked up under
        // this one at the end.
        const QString number = app_->context().settings().CurrentNumber;
        InsertSale(app_->context(), number, QStringLiteral("空白"));
        openScreen(false);
        const ScreenControls c = controls();
        // The full name has a single match, so the customer is taken over with code 1.
        enter("Text15", QStringLiteral("大華公司"));
        QCOMPARE(c.text("Text25"), QStringLiteral("1"));

        // Key presses count as editing by the user. Qt emits textEdited for them but not for
        // setText(), so clearing the box in code would not be the same test.
        const auto selectAll = [&c](const char* box) {
            QTest::keyClick(c.box(box), Qt::Key_A, Qt::ControlModifier);
        };
        selectAll("Text15");
        QTest::keyClick(c.box("Text15"), Qt::Key_Backspace);
        // The number alone still names the customer.
        QCOMPARE(c.text("Text25"), QStringLiteral("1"));
        selectAll("Text16");
        if (numberEmptied) {
            QTest::keyClick(c.box("Text16"), Qt::Key_Backspace);
            QCOMPARE(c.text("Text25"), QStringLiteral("0"));
        }
        // If the number was not emptied, it is still selected, and the first zero replaces all of
        // it. Both ways end with eight zeros in the box.
        QTest::keyClicks(c.box("Text16"), "00000000");
        QCOMPARE(c.text("Text25"), QStringLiteral("0"));

        c.type("Text21", QStringLiteral("紙杯"));
        c.type("Text8", QStringLiteral("2"));
        c.type("Text9", QStringLiteral("10"));
        c.type("Text28", QStringLiteral("5"));
        c.button("Command3")->click();
        c.button("Command2")->click();
        // The step to the next number is logged as the last line, so the print ran through.
        QCOMPARE(c.lastLoggedMessage(), QStringLiteral("列印--往下增加一號"));

        Db db(app_->context().books());
        QSqlQuery customer =
            db.exec(QStringLiteral("SELECT 客戶名稱,客戶統編,交易統計 FROM 客戶 WHERE 流水號=1"));
        QVERIFY(customer.next());
        QCOMPARE(customer.value(0).toString(), QStringLiteral("大華公司"));
        QCOMPARE(customer.value(1).toString(), QStringLiteral("12345676"));
        // The total is still the seeded 100, so the sale was not added to this customer.
        QCOMPARE(customer.value(2).toDouble(), 100.0);
        // Still five customers: the eight zeros did not create a new one.
        QCOMPARE(Count(app_->context().books(), QStringLiteral("SELECT COUNT(*) FROM 客戶")), 5);
        QSqlQuery sale =
            db.exec(QStringLiteral("SELECT 客戶名稱,客戶統編,客戶編號 FROM 銷項 WHERE 發票八碼=?"),
                    {number});
        QVERIFY(sale.next());
        // toString() gives an empty string for an SQL null as well, so either form of a missing
        // name passes.
        QCOMPARE(sale.value(0).toString(), QString());
        QCOMPARE(sale.value(1).toString(), QStringLiteral("00000000"));
        QCOMPARE(sale.value(2).toInt(), 0);

        enter("Text15", QStringLiteral("大華公司"));
        QCOMPARE(c.text("Text25"), QStringLiteral("1"));
    }

    // Sorting is triggered by emitting the header's signal, and column 4, the code, tells which
    // row went where. Ascending by name the codes would run 1, 2, 5, 3, 4, with the percent sign
    // ahead of the 0; the first click gives the reverse.
    void headerClicksSortByText() {
        openScreen(false);
        const ScreenControls c = controls();
        ReportList* list = c.list("ListView2");
        enter("Text16", QStringLiteral("1"));  // all five, in the table's order
        QCOMPARE(Column(list, 4), QStringList({"1", "2", "3", "4", "5"}));
        // A fresh list: the first click on the first column sorts descending.
        list->header()->sectionClicked(0);
        // Chinese by strokes before Latin letters: 小明 after the two 大華.
        QCOMPARE(Column(list, 4), QStringList({"4", "3", "5", "2", "1"}));
        // The running total three times: ascending by text (100 before 20), descending,
        // ascending.
        list->header()->sectionClicked(2);
        // Texts are compared character by character, so 100 comes before 20 because 1 is less than
        // 2, and 5 comes after both.
        QCOMPARE(Column(list, 2), QStringList({"0", "100", "20", "5", "7"}));
        list->header()->sectionClicked(2);
        QCOMPARE(Column(list, 2), QStringList({"7", "5", "20", "100", "0"}));
        list->header()->sectionClicked(2);
        QCOMPARE(Column(list, 2), QStringList({"0", "100", "20", "5", "7"}));
        // A new search lists in the table's order again.
        enter("Text16", QStringLiteral("1"));
        // The sort belongs to the rows shown, not to the search, so new hits are not sorted by the
        // column clicked last.
        QCOMPARE(Column(list, 4), QStringList({"1", "2", "3", "4", "5"}));
    }

    void resettingTotalsAsksAndLeavesTheListAsItWas() {
        openScreen(false);
        const ScreenControls c = controls();
        enter("Text15", QStringLiteral("大華"));
        MessageBox::setNextAnswer(MessageBox::Answer::Cancel);
        c.button("Command16")->click();
        // Cancel changes nothing: the totals 100, 20, 5 and 7 are still there. The log line below,
        // still that of the search, confirms it.
        QCOMPARE(Count(app_->context().books(),
                       QStringLiteral("SELECT COUNT(*) FROM 客戶 WHERE 交易統計<>0")),
                 4);
        QCOMPARE(c.lastLoggedMessage(), QStringLiteral("客戶--搜尋名稱[大華]共2筆"));

        MessageBox::setNextAnswer(MessageBox::Answer::Ok);
        c.button("Command16")->click();
        const QList<MessageBox::Shown> shown = MessageBox::takeShown();
        // The recorded boxes were not taken after the Cancel round, so both questions are in the
        // list and last() is the confirmed one.
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown.last().title, QStringLiteral("警告"));
        QCOMPARE(shown.last().text,
                 QStringLiteral("這樣會將所有客戶的交易金額歸零, 確定要這樣做?"));
        QCOMPARE(Count(app_->context().books(),
                       QStringLiteral("SELECT COUNT(*) FROM 客戶 WHERE 交易統計<>0")),
                 0);
        QCOMPARE(c.lastLoggedMessage(), QStringLiteral("客戶--歷史交易金額歸零"));
        // The books now hold zeros, but the list keeps the totals it read at the search. It shows
        // the new values only after another search.
        QCOMPARE(Column(c.list("ListView2"), 2), QStringList({"100", "20"}));
    }

    // ---- Stock

    void stockSearchHidesExhaustedRowsOnlyWhenTicked() {
        openScreen(true);
        const ScreenControls c = controls();
        ReportList* list = c.list("ListView3");
        c.check("Check4")->setChecked(true);
        enter("Text21", QStringLiteral("杯"));
        // Stock hits come in name order and not in table order: these are codes 5, 1 and 4.
        QCOMPARE(Column(list, 0), QStringList({"杯墊", "紙杯", "馬克杯"}));
        // The code is in the last of the nine columns.
        QCOMPARE(list->rowTexts(1),
                 QStringList({"紙杯", "10", "50", "115-10-01", "供應商", "", "", "", "1"}));
        QCOMPARE(c.lastLoggedMessage(), QStringLiteral("商品--搜尋杯(共3筆)"));
        // Several rows in quick entry: on to the quantity, the name kept.
        QCOMPARE(c.text("Text21"), QStringLiteral("杯"));
        QCOMPARE(QApplication::focusWidget(), c.box("Text8"));

        c.check("Check4")->setChecked(false);
        enter("Text21", QStringLiteral("杯"));
        // With the box unticked the rows with -2 and 0 appear too, each at its place in the name
        // order.
        QCOMPARE(Column(list, 0), QStringList({"杯墊", "保溫杯", "紙杯", "紙杯大", "馬克杯"}));

        // Picking the row at exactly 0 warns and still takes it over.
        list->selectRow(3);
        const int before = c.logBoxLines().size();
        Q_EMIT list->rowDoubleClicked();
        // The warning covers exactly 0 as well as negative quantities, and comes after the line
        // for taking over the item.
        QCOMPARE(c.loggedMessagesSince(before),
                 QStringList({"商品--引用紙杯大(代碼2)", "商品--紙杯大留抵數量低於零(0)"}));
        QCOMPARE(c.text("Text21"), QStringLiteral("紙杯大"));
        QCOMPARE(c.text("Text20"), QStringLiteral("2"));
    }

    void aSingleStockRowIsTakenOver_data() {
        QTest::addColumn<bool>("hide");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("boxes");  // Text21, Text28, Text20, Text9
        QTest::newRow("in stock") << true << "馬克" << QStringList{"商品--搜尋馬克(共1筆)"}
                                  << QStringList{"馬克杯", "180", "4", "99"};
        // The quantity is -2, so the item is taken over with a warning, like a row picked by hand.
        QTest::newRow("exhausted, shown")
            << false << "保溫"
            << QStringList{"商品--搜尋保溫(共1筆)", "商品--保溫杯留抵數量低於零(-2)"}
            << QStringList{"保溫杯", "300", "3", "99"};
        // Not found: the typed name and the code box stay, so the item can still be typed.
        QTest::newRow("exhausted, hidden") << true << "保溫" << QStringList{"商品--搜尋保溫(共0筆)"}
                                           << QStringList{"保溫", "7", "0", "99"};
    }
    // Three boxes are filled beforehand to show which ones a hit changes. For the first row the
    // price goes from 7 to 180 and the code becomes 4, the quantity 3 is cleared, and the 99 in
    // Text9 stays.
    void aSingleStockRowIsTakenOver() {
        QFETCH(bool, hide);
        QFETCH(QString, typed);
        QFETCH(QStringList, lines);
        QFETCH(QStringList, boxes);
        openScreen(false);
        const ScreenControls c = controls();
        c.check("Check4")->setChecked(hide);
        c.type("Text8", QStringLiteral("3"));
        c.type("Text9", QStringLiteral("99"));
        c.type("Text28", QStringLiteral("7"));
        // Counted after the boxes are filled, so only lines caused by the search are compared.
        const int before = c.logBoxLines().size();
        enter("Text21", typed);
        QCOMPARE(c.loggedMessagesSince(before), lines);
        QCOMPARE(
            (QStringList{c.text("Text21"), c.text("Text28"), c.text("Text20"), c.text("Text9")}),
            boxes);
        // The expected code box decides: 0 means that nothing was taken over. In that case the
        // quantity stays 3 and the focus remains on the item name.
        const bool found = boxes.at(2) != u"0";
        QCOMPARE(c.text("Text8"), found ? QString() : QStringLiteral("3"));
        QCOMPARE(QApplication::focusWidget(), c.box(found ? "Text8" : "Text21"));
    }

    void deletingExhaustedStockKeepsPositiveRows() {
        openScreen(false);
        const ScreenControls c = controls();
        MessageBox::setNextAnswer(MessageBox::Answer::Cancel);
        c.button("Command17")->click();
        // All five rows are still there after Cancel.
        QCOMPARE(Count(app_->context().books(), QStringLiteral("SELECT COUNT(*) FROM 留抵")), 5);

        MessageBox::setNextAnswer(MessageBox::Answer::Ok);
        c.button("Command17")->click();
        QCOMPARE(MessageBox::takeShown().last().text,
                 QStringLiteral("這樣會將所有留抵數量低於零的商品刪除, 確定要這樣做?"));
        Db db(app_->context().books());
        QSqlQuery query = db.exec(QStringLiteral("SELECT 流水號 FROM 留抵 ORDER BY 流水號"));
        QList<int> left;
        while (query.next()) left << query.value(0).toInt();
        // Codes 2 and 3, with quantities 0 and -2, are gone. A quantity of exactly 0 is deleted
        // too, although the question speaks of less than zero.
        QCOMPARE(left, QList<int>({1, 4, 5}));
        QCOMPARE(c.lastLoggedMessage(), QStringLiteral("商品--留抵數量低於零刪除"));
    }
};

QTEST_MAIN(LookupsTest)
#include "test_lookups.moc"
