/*
 * Tests the queue of invoices kept in the table 待印: what may be stored, how a row comes back to
 * the screen and how it is deleted. Rows get there through the screen's Command4 or straight
 * through the database; the tests list the latter with Command12 before Command11 fetches or
 * Command13 deletes the selected one. QueueRows reads the table itself, so what was stored can be
 * compared with what the screen shows. Slots filled by AddEngineRows or TestEngines repeat their
 * test for the database engines, each time with a new folder and screen from init.
 */
#include <QtTest>
#include <memory>

#include "common/gui/messagebox.h"
#include "core/settings.h"
#include "db/database.h"
#include "db/schema.h"
#include "fixture.h"
#include "invoicescreen_testkit.h"
#include "issuing/pendingqueue.h"

namespace {

// The fifth value stays empty because the amount is worked out again on fetching: 3 × 95.24 comes
// back as 285.72.
InvoiceItemRow Item(const QString& name, const QString& quantity, const QString& price) {
    return {name, quantity, price, QStringLiteral("1"), QString(), QStringLiteral("0")};
}

// Name and business number pass the storing checks, so a test changes just the part it wants
// refused. The item count is not limited here, which lets refusals ask for 0 or 7.
PendingInvoice Parked(int items) {
    PendingInvoice invoice{
        QStringLiteral("大華公司"), QStringLiteral("12345676"), QStringLiteral("0"), {}, {}};
    for (int i = 0; i < items; ++i) invoice.items << Item(QStringLiteral("杯"), "1", "10");
    return invoice;
}

// Uses a connection of its own, so it sees what was really stored and not what the list shows. The
// values come in the order of PendingColumns and as text, so numbers can be compared with plain
// strings.
QList<QStringList> QueueRows(const Books& books) {
    Db db(books);
    QSqlQuery query = db.exec(
        QStringLiteral("SELECT %1 FROM 待印 ORDER BY 流水號").arg(ColumnList(PendingColumns())));
    QList<QStringList> rows;
    while (query.next()) {
        QStringList row;
        for (int c = 0; c < PendingColumns().size(); ++c) row << TextOf(query.value(c));
        rows << row;
    }
    return rows;
}

}  // namespace

class PendingQueueTest : public QObject {
    Q_OBJECT
  private:
    // The screen works on the context of app_, so it has to be destroyed first. Declaring it
    // second gives that order, and cleanup keeps to it by hand.
    std::unique_ptr<TestAppFolder> app_;
    std::unique_ptr<InvoiceScreen> screen_;

    ScreenControls controls() { return ScreenControls{*screen_}; }
    void park(const PendingInvoice& invoice) {
        Db db(app_->context().books());
        StorePending(db, invoice);
    }
    // Fills the boxes and calls AddInvoiceItem directly instead of clicking a button. Text28 is
    // fixed at 8, which is the 8 in the item rows expected further down.
    void addItem(const QString& name, const QString& quantity, const QString& price,
                 const QString& code = QStringLiteral("0")) {
        const ScreenControls c = controls();
        c.type("Text21", name);
        c.type("Text8", quantity);
        c.type("Text9", price);
        c.type("Text28", QStringLiteral("8"));
        c.type("Text20", code);
        screen_->AddInvoiceItem();
    }

  private Q_SLOTS:
    // QtTest calls this before each row of each test. Tests without an engine column, such as
    // refusals, pass through as well, so DataRowEngine has to cope with them.
    void init() {
        const Engine engine = DataRowEngine();
        REQUIRE_ENGINE(engine);
        app_ = std::make_unique<TestAppFolder>(engine);
        screen_ = std::make_unique<InvoiceScreen>(app_->context());
    }
    void cleanup() {
        screen_.reset();
        app_.reset();
    }

    // The rows fix the order of the checks as well as their limits: items, then name, then number.
    // The first row lacks everything and reports the items; the 35-byte name has no number either
    // and reports the name.
    void refusals_data() {
        QTest::addColumn<int>("items");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("message");
        QTest::newRow("no items") << 0 << ""
                                  << ""
                                  << "待印--存入時至少要有一個項目";
        QTest::newRow("seven items") << 7 << "大華公司"
                                     << "12345676"
                                     << "待印--存入時最多六個項目(畫面上7項)";
        QTest::newRow("35-byte name") << 1 << QString(35, u'a') << ""
                                      << "待印--存入的客戶名稱最大34字元(畫面上35字元)";
        QTest::newRow("seven digits") << 1 << "大華公司"
                                      << "1234567"
                                      << "待印--存入的統編必須8個數字(畫面上7字元)";
        // Six items and this name are both just within their limits, as 華 counts double: 17 × 2 =
        // 34. That leaves the number as the first thing found wrong.
        QTest::newRow("no business number") << 6 << QString(17, u'華') << ""
                                            << "待印--存入的統編必須8個數字(畫面上0字元)";
    }
    void refusals() {
        QFETCH(int, items);
        QFETCH(QString, name);
        QFETCH(QString, number);
        QFETCH(QString, message);
        PendingInvoice invoice = Parked(items);
        invoice.customerName = name;
        invoice.businessNumber = number;
        QCOMPARE(PendingStoreRefusal(invoice).message, message);
    }

    void aRefusedStoreLogsAndWritesNothing_data() { AddEngineRows(); }
    // The business number is one digit short from the start, but the first click complains about
    // the missing item, and the second one gets to the number. The table stays empty and the item
    // stays on screen, so the entry can be corrected.
    void aRefusedStoreLogsAndWritesNothing() {
        const ScreenControls c = controls();
        c.type("Text15", QStringLiteral("大華公司"));
        c.type("Text16", QStringLiteral("1234567"));
        c.button("Command4")->click();
        QCOMPARE(c.lastLoggedMessage(), QStringLiteral("待印--存入時至少要有一個項目"));
        addItem(QStringLiteral("杯"), "1", "10");
        c.button("Command4")->click();
        QCOMPARE(c.lastLoggedMessage(), QStringLiteral("待印--存入的統編必須8個數字(畫面上7字元)"));
        QVERIFY(QueueRows(app_->context().books()).isEmpty());
        QCOMPARE(c.items()->rowCount(), 1);
    }

    void threeItemsAreStoredAndFetchedBack_data() { AddEngineRows(); }
    void threeItemsAreStoredAndFetchedBack() {
        const ScreenControls c = controls();
        c.type("Text15", QStringLiteral("大華公司"));
        c.type("Text16", QStringLiteral("12345676"));
        c.box("Text25")->setText(QStringLiteral("12"));
        addItem(QStringLiteral("紙杯"), "2", "12.5", QStringLiteral("17"));
        addItem(QStringLiteral("馬克杯"), "1", "250");
        addItem(QStringLiteral("原子筆"), "10", "9.9");
        const int before = c.logBoxLines().size();
        c.button("Command4")->click();

        QCOMPARE(c.loggedMessagesSince(before), QStringList{QStringLiteral("待印--存入一筆")});
        // A stored row has three header values and six places of five values, 33 in all. An unused
        // place holds an empty name and four zeros, so three items leave three such groups. The
        // amounts are not stored.
        const QStringList zeros{"", "0", "0", "0", "0"};
        const QStringList stored =
            QStringList{"大華公司", "12345676", "12",     "紙杯", "2",   "12.5",
                        "8",        "17",       "馬克杯", "1",    "250", "8",
                        "0",        "原子筆",   "10",     "9.9",  "8",   "0"} +
            zeros + zeros + zeros;
        QCOMPARE(QueueRows(app_->context().books()), QList<QStringList>{stored});
        ReportList* queue = c.list("ListView4");
        QCOMPARE(queue->rowCount(), 1);
        QCOMPARE(queue->text(0, 0), QStringLiteral("大華公司"));
        QCOMPARE(queue->text(0, 3), QStringLiteral("紙杯"));
        // The parked entries leave the screen: it shows the current number again.
        QCOMPARE(c.items()->rowCount(), 0);
        QVERIFY(c.text("Text15").isEmpty());
        QCOMPARE(c.text("Text25"), QStringLiteral("0"));

        // Fetching also takes the row out of the queue, so list and table end up empty. The
        // amounts are calculated again, 2 × 12.5 = 25 and 10 × 9.9 = 99, and Text3 is the sum 25 +
        // 250 + 99 = 374.
        c.button("Command11")->click();
        QVERIFY(MessageBox::takeShown().isEmpty());  // no items on screen: no question
        QCOMPARE(c.items()->rowCount(), 3);
        QCOMPARE(c.items()->rowTexts(0), QStringList({"紙杯", "2", "12.5", "8", "25", "17"}));
        QCOMPARE(c.items()->rowTexts(2), QStringList({"原子筆", "10", "9.9", "8", "99", "0"}));
        QCOMPARE(c.text("Text15"), QStringLiteral("大華公司"));
        QCOMPARE(c.text("Text16"), QStringLiteral("12345676"));
        QCOMPARE(c.text("Text25"), QStringLiteral("12"));
        QCOMPARE(c.text("Text7"), QStringLiteral("3 / 6"));
        QCOMPARE(c.text("Text3"), QStringLiteral("374"));
        QCOMPARE(c.lastLoggedMessage(), QStringLiteral("待印--取回一筆"));
        QCOMPARE(queue->rowCount(), 0);
        QVERIFY(QueueRows(app_->context().books()).isEmpty());
    }

    // Prices kept from the screen are net already; prices typed into an imported file, or in a
    // row without the mark (older books), are back-calculated.
    void fetchAppliesTheRuleBoxes_data() {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("backCalculate");
        QTest::addColumn<bool>("forceInteger");
        QTest::addColumn<QStringList>("row");
        // Back-calculating divides by 1.05: 95.24 / 1.05 gives 90.7 when rounded to two decimals,
        // and 3 × 90.7 = 272.1. The whole-price row turns 95.24 into 95, and 3 × 95 = 285.
        const QStringList asStored{"杯", "3", "95.24", "1", "285.72", "0"};
        const QStringList dividedOnce{"杯", "3", "90.7", "1", "272.1", "0"};
        for (const Engine e : TestEngines()) {
            EngineRow("as stored", e) << "screen" << false << false << asStored;
            EngineRow("screen prices under back-calculation", e)
                << "screen" << true << false << asStored;
            EngineRow("imported prices divided", e) << "file" << true << false << dividedOnce;
            EngineRow("imported prices as typed", e) << "file" << false << false << asStored;
            EngineRow("unmarked prices divided", e) << "unmarked" << true << false << dividedOnce;
            EngineRow("whole price", e)
                << "screen" << false << true << QStringList{"杯", "3", "95", "1", "285", "0"};
        }
    }
    void fetchAppliesTheRuleBoxes() {
        QFETCH(QString, source);
        QFETCH(bool, backCalculate);
        QFETCH(bool, forceInteger);
        QFETCH(QStringList, row);
        // The branches store the same item and differ in how the row is written, which is what
        // tells net prices from typed ones on fetching.
        if (source == u"screen") {
            PendingInvoice invoice = Parked(0);
            invoice.items << Item(QStringLiteral("杯"), "3", "95.24");
            park(invoice);
        } else if (source == u"file") {
            PendingRow typed{QStringLiteral("大華公司"), QStringLiteral("12345676"), 0, {}};
            typed.items[0] = {QStringLiteral("杯"), 3, 95.24, 1, 0};
            InsertPendingRows(app_->context().books(), {typed});
        } else {
            // Written with the PendingColumns alone, so the mark stays unset. The values follow
            // the order of those columns, and nulls fill the rest until each placeholder has its
            // value.
            QVariantList values{QStringLiteral("大華公司"),
                                QStringLiteral("12345676"),
                                0.0,
                                QStringLiteral("杯"),
                                3.0,
                                95.24,
                                1.0,
                                0.0};
            while (values.size() < PendingColumns().size()) values << QVariant();
            Db db(app_->context().books());
            db.exec(QStringLiteral("INSERT INTO 待印 (%1) VALUES (%2)")
                        .arg(ColumnList(PendingColumns()), Placeholders(values.size())),
                    values);
        }
        const ScreenControls c = controls();
        c.button("Command12")->click();
        QCOMPARE(c.lastLoggedMessage(), QStringLiteral("待印--列出1筆"));
        // Set after listing and before fetching, so it is the fetch that applies the rules. It
        // must leave both boxes as they were set.
        c.check("Check3")->setChecked(backCalculate);
        c.check("Check5")->setChecked(forceInteger);
        c.button("Command11")->click();
        QCOMPARE(c.items()->rowTexts(0), row);
        QCOMPARE(c.check("Check3")->isChecked(), backCalculate);
        QCOMPARE(c.check("Check5")->isChecked(), forceInteger);
    }

    void fetchOverItemsAsksFirst() {
        park(Parked(2));
        const ScreenControls c = controls();
        c.button("Command12")->click();
        addItem(QStringLiteral("碗"), "1", "10");
        // The answer has to be in place before the click, because the question comes up during it.
        // Cancel keeps 碗 on screen and the row in the queue; Ok replaces 碗 with the two fetched
        // items.
        MessageBox::setNextAnswer(MessageBox::Answer::Cancel);
        c.button("Command11")->click();
        const QList<MessageBox::Shown> shown = MessageBox::takeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().title, QStringLiteral("警告"));
        QCOMPARE(shown.first().text, QStringLiteral("這樣會失去畫面上原有的發票資料, 確定嗎?"));
        QCOMPARE(c.items()->text(0, 0), QStringLiteral("碗"));
        QCOMPARE(QueueRows(app_->context().books()).size(), 1);

        MessageBox::setNextAnswer(MessageBox::Answer::Ok);
        c.button("Command11")->click();
        QCOMPARE(c.items()->rowCount(), 2);
        QCOMPARE(c.items()->text(0, 0), QStringLiteral("杯"));
    }

    void fetchingARowAlreadyGoneEmptiesTheItems_data() { AddEngineRows(); }
    // The list still shows both rows when the first is deleted behind it. Answering Ok clears 碗
    // but brings nothing in its place: no items, a total of 0, and the fetch is logged all the
    // same. The list is then read again and keeps the other row.
    void fetchingARowAlreadyGoneEmptiesTheItems() {
        park(Parked(1));
        park(Parked(2));
        const ScreenControls c = controls();
        c.button("Command12")->click();
        QCOMPARE(c.lastLoggedMessage(), QStringLiteral("待印--列出2筆"));
        {
            Db db(app_->context().books());
            // Relies on a fresh table numbering its rows from 1, so this hits the row parked
            // first.
            db.exec(QStringLiteral("DELETE FROM 待印 WHERE 流水號=1"));
        }
        addItem(QStringLiteral("碗"), "1", "10");
        MessageBox::setNextAnswer(MessageBox::Answer::Ok);
        c.list("ListView4")->selectRow(0);
        c.button("Command11")->click();
        QCOMPARE(c.items()->rowCount(), 0);
        QCOMPARE(c.text("Text3"), QStringLiteral("0"));
        QCOMPARE(c.lastLoggedMessage(), QStringLiteral("待印--取回一筆"));
        QCOMPARE(c.list("ListView4")->rowCount(), 1);
        QCOMPARE(c.list("ListView4")->selectedRow(), 0);
        QCOMPARE(QueueRows(app_->context().books()).size(), 1);
    }

    void deletingAsksThenRemovesTheRow_data() { AddEngineRows(); }
    void deletingAsksThenRemovesTheRow() {
        PendingInvoice first = Parked(1);
        first.customerName = QStringLiteral("小明");
        first.businessNumber = QString();
        park(first);
        park(Parked(1));
        const ScreenControls c = controls();
        c.button("Command13")->click();  // nothing listed yet: nothing happens
        QVERIFY(MessageBox::takeShown().isEmpty());
        c.button("Command12")->click();
        const int before = c.logBoxLines().size();
        // No row is picked by hand, so listing must have selected the first one, 小明. Its missing
        // business number shows as empty brackets, and Cancel changes neither log nor table.
        MessageBox::setNextAnswer(MessageBox::Answer::Cancel);
        c.button("Command13")->click();
        QCOMPARE(MessageBox::takeShown().first().text,
                 QStringLiteral("確定要刪除 [小明] [] 這筆待印發票嗎?"));
        QCOMPARE(c.logBoxLines().size(), before);
        QCOMPARE(QueueRows(app_->context().books()).size(), 2);

        MessageBox::setNextAnswer(MessageBox::Answer::Ok);
        c.button("Command13")->click();
        QCOMPARE(c.lastLoggedMessage(), QStringLiteral("待印--刪除一筆"));
        QCOMPARE(QueueRows(app_->context().books()).size(), 1);
        // The second row is the one left. It moves up to index 0 and is selected, so the buttons
        // have a row to work on again.
        QCOMPARE(QueueRows(app_->context().books()).first().first(), QStringLiteral("大華公司"));
        QCOMPARE(c.list("ListView4")->rowCount(), 1);
        QCOMPARE(c.list("ListView4")->selectedRow(), 0);
    }

    void theImportButtonWaitsForItsWindow() {
        QVERIFY(!controls().button("Command19")->isEnabled());
    }
};

// The moc output has to follow the class, because Q_OBJECT is used in a .cpp and not in a header.
QTEST_MAIN(PendingQueueTest)
#include "test_pendingqueue.moc"
