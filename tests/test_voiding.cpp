/*
 * Checks that voiding an invoice marks its sale row and returns the sold quantities to stock
 * exactly once. The tests either call VoidInvoice directly or click the button on an
 * InvoiceScreen, then read stock and sale rows back through a new Db, so they see what was
 * committed rather than what the voiding call holds in progress. Each run starts from the same two
 * stock rows and two sale rows, built in init() and dropped in cleanup(), so no test depends on
 * another's result.
 */
#include <QSqlRecord>
#include <QtTest>
#include <memory>

#include "common/gui/messagebox.h"
#include "core/settings.h"
#include "db/database.h"
#include "fixture.h"
#include "invoicescreen_testkit.h"
#include "issuing/voiding.h"

namespace {

double StockQuantity(const Books& books, int code) {
    Db db(books);
    QSqlQuery query = db.exec(QStringLiteral("SELECT 數量 FROM 留抵 WHERE 流水號=?"), {code});
    // A missing stock row gives -999, which no expected quantity here equals, so it fails the
    // comparison instead of passing as zero stock.
    return query.next() ? query.value(0).toDouble() : -999;
}

// Returns the whole row keyed by column name, so a test can prove that nothing but the status
// changed. The lookup uses the number alone, not year, period or track, so sale numbers must stay
// unique within a test. With no row the map is empty and its status reads as an empty string,
// which the "no row" case in outcomes_data() relies on.
QVariantMap SaleColumns(const Books& books, const QString& number) {
    Db db(books);
    QSqlQuery query = db.exec(QStringLiteral("SELECT * FROM 銷項 WHERE 發票八碼=?"), {number});
    QVariantMap row;
    if (!query.next()) return row;
    const QSqlRecord record = query.record();
    for (int i = 0; i < record.count(); ++i) row.insert(record.fieldName(i), record.value(i));
    return row;
}

}  // namespace

// Qt Test runs init() before and cleanup() after each test function, and again for each data row.
// The helpers dereference app_, so they are valid only between those two calls.
class VoidingTest : public QObject {
    Q_OBJECT
  private:
    std::unique_ptr<TestAppFolder> app_;

    const Books& books() const { return app_->context().books(); }
    // Builds the key from the current settings, so it finds the rows from init() only while their
    // year, period and track match those settings.
    InvoiceKey keyOf(const QString& number) const {
        const AppSettingsRecord& s = app_->context().settings();
        return {s.CurrentYear, s.CurrentPeriod, s.CurrentTrack, number};
    }

  private Q_SLOTS:
    void init() {
        const Engine engine = DataRowEngine();
        REQUIRE_ENGINE(engine);
        app_ = std::make_unique<TestAppFolder>(engine);
        Db db(books());
        // Both rows start at 5 and inserting the sale does not lower them, so the expected results
        // are 5 + 2 = 7 for row 17 and 5 + 3 = 8 for row 18.
        for (int code : {17, 18}) {
            db.exec(QStringLiteral("INSERT INTO 留抵 (流水號,品名,數量,單價) "
                                   "VALUES (?,'紙杯',5,50)"),
                    {code});
        }
        // Sold 2 from stock row 17, 3 from row 18, and a typed item (code 0).
        InsertSale(app_->context(), QStringLiteral("12345678"), QStringLiteral("應稅"),
                   {{QStringLiteral("客戶名稱"), QStringLiteral("大華公司")},
                    {QStringLiteral("客戶編號"), 4},
                    {QStringLiteral("品名1"), QStringLiteral("紙杯")},
                    {QStringLiteral("數量1"), 2},
                    {QStringLiteral("編號1"), 17},
                    {QStringLiteral("品名2"), QStringLiteral("紙杯")},
                    {QStringLiteral("數量2"), 3},
                    {QStringLiteral("編號2"), 18},
                    {QStringLiteral("品名3"), QStringLiteral("手寫")},
                    {QStringLiteral("數量3"), 9},
                    {QStringLiteral("編號3"), 0},
                    {QStringLiteral("含稅"), 1050}},
                   &db);
        // The blank invoice has no item slots, so voiding it must leave the stock at 5.
        InsertSale(app_->context(), QStringLiteral("12345679"), QStringLiteral("空白"), {}, &db);
    }
    void cleanup() { app_.reset(); }

    void voidingAnIssuedInvoiceGivesTheStockBackOnce_data() { AddEngineRows(); }
    void voidingAnIssuedInvoiceGivesTheStockBackOnce() {
        InvoiceScreen screen(app_->context());
        const ScreenControls c{screen};
        const QVariantMap before = SaleColumns(books(), "12345678");
        const int start = c.logBoxLines().size();
        // The answer has to be set before the click, because the confirmation is asked while the
        // click is being handled.
        MessageBox::setNextAnswer(MessageBox::Answer::Ok);
        c.button("Command9")->click();

        const QList<MessageBox::Shown> shown = MessageBox::takeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().title, QStringLiteral("警告"));
        QCOMPARE(shown.first().text, QStringLiteral("確定要作廢畫面上的發票？而且無法復原"));
        QCOMPARE(StockQuantity(books(), 17), 7.0);
        QCOMPARE(StockQuantity(books(), 18), 8.0);
        // Comparing the full row with only the status replaced also catches a voiding that clears
        // the customer, items or totals.
        QVariantMap expected = before;
        expected[QStringLiteral("狀態")] = QStringLiteral("作廢");
        QCOMPARE(SaleColumns(books(), "12345678"), expected);
        QCOMPARE(c.loggedMessagesSince(start), QStringList{QStringLiteral("作廢--作廢發票")});
        QCOMPARE(c.text("Text32"), QStringLiteral("作廢"));
        QCOMPARE(c.text("Text15"), QStringLiteral("大華公司"));

        // The second voiding logs the same message as the first, so only the stock shows the
        // difference: row 17 must stay at 7 and not reach 9.
        MessageBox::setNextAnswer(MessageBox::Answer::Ok);
        c.button("Command9")->click();
        QCOMPARE(StockQuantity(books(), 17), 7.0);
        QCOMPARE(StockQuantity(books(), 18), 8.0);
        QCOMPARE(c.lastLoggedMessage(), QStringLiteral("作廢--作廢發票"));
    }

    void outcomes_data() {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<QString>("track");
        QTest::addColumn<QString>("number");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("status");
        const QString track = DefaultSettings().CurrentTrack;
        for (const Engine e : TestEngines()) {
            EngineRow("issued", e)
                << track << "12345678" << int(VoidOutcome::VoidedIssued) << "作廢";
            EngineRow("lower-case track", e)
                << track.toLower() << "12345678" << int(VoidOutcome::VoidedIssued) << "作廢";
            EngineRow("blank", e) << track << "12345679" << int(VoidOutcome::VoidedBlank) << "作廢";
            EngineRow("no row", e) << track << "12345680" << int(VoidOutcome::NotFound) << "";
        }
    }
    void outcomes() {
        QFETCH(QString, track);
        QFETCH(QString, number);
        QFETCH(int, outcome);
        QFETCH(QString, status);
        InvoiceKey key = keyOf(number);
        key.track = track;
        Db db(books());
        QCOMPARE(int(VoidInvoice(db, key)), outcome);
        QCOMPARE(SaleColumns(books(), number).value(QStringLiteral("狀態")).toString(), status);
        // Only an issued invoice returns stock, and its slot 1 took 2 from row 17, giving 7. The
        // blank and missing cases stay at 5.
        const double back = outcome == int(VoidOutcome::VoidedIssued) ? 2 : 0;
        QCOMPARE(StockQuantity(books(), 17), 5 + back);
        // Repeating the call must report AlreadyVoid and add nothing, while a number with no row
        // is still NotFound.
        QCOMPARE(int(VoidInvoice(db, key)),
                 outcome == int(VoidOutcome::NotFound) ? outcome : int(VoidOutcome::AlreadyVoid));
        QCOMPARE(StockQuantity(books(), 17), 5 + back);
    }

    // A slot whose quantity or stock code is missing gives nothing back; the other slots do.
    void aMissingQuantityOrCodeGivesNothingBack() {
        // Slot 1 has a code but no quantity, so row 17 stays at 5. Slot 2 has a quantity but no
        // code, so its 4 go nowhere. Slot 3 is complete and takes row 18 from 5 to 6.
        Db db(books());
        InsertSale(app_->context(), QStringLiteral("12345690"), QStringLiteral("應稅"),
                   {{QStringLiteral("品名1"), QStringLiteral("紙杯")},
                    {QStringLiteral("數量1"), QVariant()},
                    {QStringLiteral("編號1"), 17},
                    {QStringLiteral("品名2"), QStringLiteral("紙杯")},
                    {QStringLiteral("數量2"), 4},
                    {QStringLiteral("編號2"), QVariant()},
                    {QStringLiteral("品名3"), QStringLiteral("紙杯")},
                    {QStringLiteral("數量3"), 1},
                    {QStringLiteral("編號3"), 18}},
                   &db);
        QCOMPARE(VoidInvoice(db, keyOf(QStringLiteral("12345690"))), VoidOutcome::VoidedIssued);
        QCOMPARE(StockQuantity(books(), 17), 5.0);
        QCOMPARE(StockQuantity(books(), 18), 6.0);
        QCOMPARE(SaleColumns(books(), "12345690").value(QStringLiteral("狀態")).toString(),
                 QStringLiteral("作廢"));
    }

    void onTheScreen_data() {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("trackBox");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("status");
        QTest::newRow("blank number") << "12345679"
                                      << ""
                                      << "作廢--作廢發票"
                                      << "作廢";
        QTest::newRow("lower-case track box") << "12345678"
                                              << "ww"
                                              << "作廢--作廢發票"
                                              << "作廢";
        QTest::newRow("no row") << "12345680"
                                << ""
                                << "作廢--找不到發票無法作廢"
                                << "不存在";
    }
    void onTheScreen() {
        QFETCH(QString, number);
        QFETCH(QString, trackBox);
        QFETCH(QString, message);
        QFETCH(QString, status);
        AppSettingsRecord settings = app_->context().settings();
        settings.CurrentNumber = number;
        // The number is saved before the screen is constructed, so that the screen opens on it. An
        // empty string from saveSettings() means success.
        QCOMPARE(app_->context().saveSettings(settings), QString());
        InvoiceScreen screen(app_->context());
        const ScreenControls c{screen};
        // An empty trackBox leaves the track the screen opened with.
        if (!trackBox.isEmpty()) c.type("Text23", trackBox);
        MessageBox::setNextAnswer(MessageBox::Answer::Ok);
        c.button("Command9")->click();
        QCOMPARE(c.lastLoggedMessage(), message);
        QCOMPARE(c.text("Text32"), status);
        QCOMPARE(StockQuantity(books(), 17), number == u"12345678" ? 7.0 : 5.0);
    }

    void cancelWritesAndLogsNothing() {
        InvoiceScreen screen(app_->context());
        const ScreenControls c{screen};
        const QVariantMap before = SaleColumns(books(), "12345678");
        // Taken after the screen is built, so lines logged while opening it do not count as a
        // change.
        const QStringList logBefore = app_->logLines();
        MessageBox::setNextAnswer(MessageBox::Answer::Cancel);
        c.button("Command9")->click();
        QCOMPARE(MessageBox::takeShown().size(), 1);
        QCOMPARE(SaleColumns(books(), "12345678"), before);
        QCOMPARE(StockQuantity(books(), 17), 5.0);
        QCOMPARE(app_->logLines(), logBefore);
    }

    // A fault half-way leaves stock and status as they were; a caller's transaction takes the
    // voiding in and can undo it.
    void allOrNothing_data() { AddEngineRows(); }
    void allOrNothing() {
        QFETCH(Engine, engine);
        {
            Db db(books());
            // Stock row 18 refuses the quantity given back to it.
            db.exec(engine == Engine::File
                        ? QStringLiteral("CREATE TRIGGER no18 BEFORE UPDATE ON 留抵 WHEN "
                                         "OLD.流水號=18 BEGIN SELECT RAISE(ABORT,'locked'); END")
                        : QStringLiteral("ALTER TABLE 留抵 ADD CONSTRAINT no18 "
                                         "CHECK (流水號<>18 OR 數量<=5) NOT VALID"));
            QVERIFY_THROWS_EXCEPTION(DbError, VoidInvoice(db, keyOf("12345678")));
        }
        // Row 17 could accept its 2, so finding 5 here shows that the failure on row 18 undid the
        // whole voiding.
        QCOMPARE(StockQuantity(books(), 17), 5.0);
        QCOMPARE(SaleColumns(books(), "12345678").value(QStringLiteral("狀態")).toString(),
                 QStringLiteral("應稅"));
        {
            Db db(books());
            // The block is lifted before the outer transaction begins, so the rollback cannot
            // bring it back and the voiding can succeed.
            db.exec(engine == Engine::File
                        ? QStringLiteral("DROP TRIGGER no18")
                        : QStringLiteral("ALTER TABLE 留抵 DROP CONSTRAINT no18"));
            // This transaction is never committed, so leaving the scope rolls it back. It is
            // declared after db and therefore ends before the connection does. VoidInvoice must
            // not commit on its own inside it, or the checks below would find 7.
            Transaction outer(db);
            QCOMPARE(VoidInvoice(db, keyOf("12345678")), VoidOutcome::VoidedIssued);
            QCOMPARE(StockQuantity(books(), 17), 5.0);  // not yet visible to another connection
        }
        QCOMPARE(StockQuantity(books(), 17), 5.0);
        QCOMPARE(SaleColumns(books(), "12345678").value(QStringLiteral("狀態")).toString(),
                 QStringLiteral("應稅"));
    }
};

// The Q_OBJECT class is defined in a .cpp, so its moc output has to be included after the class
// definition.
QTEST_MAIN(VoidingTest)
#include "test_voiding.moc"
