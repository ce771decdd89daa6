/*
 * Tests allowances on purchase invoices, first through the store functions and then through the
 * windows that call them. Each test builds its own TestAppFolder, stores a purchase with
 * Purchase(), and uses the serial it returns to store, list or void allowances. An allowance may
 * not exceed what the purchase has left after its live allowances, and a voided one stays in the
 * table without counting. The window tests find controls by object name and then check the
 * database, the messages shown and the log.
 */
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTimer>
#include <QtTest>

#include "common/gui/messagebox.h"
#include "common/gui/reportlist.h"
#include "db/database.h"
#include "fixture.h"
#include "purchases/gui/purchaseallowancedialog.h"
#include "purchases/gui/purchaseentry.h"
#include "purchases/gui/purchasequery.h"
#include "purchases/purchaseallowance.h"
#include "purchases/purchasestore.h"
#include "reportkit.h"

namespace {

// Stores a taxable purchase of one item of the given untaxed amount, rate 0.05, as the entry
// window does; its serial.
QString Purchase(const Books& books, const QString& date, const QString& number,
                 const QString& amount, VoucherKind voucher = VoucherKind::Triplicate) {
    PurchaseInput input;
    input.supplier = QStringLiteral("大同行");
    input.supplierNumber = QStringLiteral("04595257");
    input.date = date;
    input.track = QStringLiteral("QA");
    input.number = number;
    // The quantity is 1, so the unit price and the line amount are the same figure.
    input.items << PurchaseItem{QStringLiteral("紙"), QStringLiteral("1"), amount, amount};
    input.rate = QStringLiteral("0.05");
    // The totals are computed and not typed in, so they agree with the item: 2000 at 0.05 gives
    // 100 tax and 2100 in all.
    const PurchaseTotals totals = ComputePurchaseTotals({amount}, TaxKind::Taxable, input.rate);
    input.untaxed = totals.untaxed;
    input.tax = totals.tax;
    input.total = totals.total;
    input.voucher = voucher;
    const StoreResult stored = StorePurchase(books, input);
    // QVERIFY cannot be used here, since it returns without a value and this function returns a
    // string. Stopping the run also keeps later checks from working on the wrong serial.
    if (stored.outcome != StoreOutcome::Stored) qFatal("purchase not stored");
    Db db(books);
    // The purchase was stored just before on books that only this test uses, so the highest serial
    // is the new one.
    QSqlQuery q = db.exec(QStringLiteral("SELECT MAX(流水號) FROM 進項"));
    q.next();
    return TextOf(q.value(0));
}

// Meant for COUNT(*) queries, which yield one row even on an empty table, so the result of next()
// is not checked.
int Count(const Books& books, const QString& sql) {
    Db db(books);
    QSqlQuery q = db.exec(sql);
    q.next();
    return q.value(0).toInt();
}

}  // namespace

class PurchaseAllowanceTest : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    // A purchase of 2000 + 100 tax dated 115-11-03 that already carries an allowance of
    // 1500 + 80 (and a voided one of 400 + 20, which takes nothing).
    void allowancesAreCheckedBeforeTheyAreStored_data() {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("untaxed");
        QTest::addColumn<QString>("tax");
        QTest::addColumn<QString>("refusal");
        const QString date = QStringLiteral("折讓日期不正確, 例如 115-03-07");
        const QString amount = QStringLiteral("折讓金額 (未稅) 必須是大於 0 的整數");
        const QString tax = QStringLiteral("折讓稅額必須是 0 以上的整數");
        // Exactly what is left is still accepted: 2000 - 1500 = 500 and 100 - 80 = 20.
        QTest::newRow("what is left") << "115-12-01"
                                      << "500"
                                      << "20" << QString();
        // An allowance may be dated on the day of the invoice itself, and a tax of 0 is allowed.
        QTest::newRow("no tax") << "115-11-03"
                                << "1"
                                << "0" << QString();
        QTest::newRow("month 13") << "115-13-01"
                                  << "10"
                                  << "0" << date;
        // This date, like the one in year 89, would also lie before the invoice. The expected
        // message shows that a date is checked for being valid before it is compared with the
        // invoice date.
        QTest::newRow("no such day") << "115-02-30"
                                     << "10"
                                     << "0" << date;
        QTest::newRow("year out of range") << "89-12-01"
                                           << "10"
                                           << "0" << date;
        QTest::newRow("before the invoice")
            << "115-11-02"
            << "10"
            << "0" << QStringLiteral("折讓日期不可早於發票日期 115-11-03");
        QTest::newRow("zero") << "115-12-01"
                              << "0"
                              << "0" << amount;
        QTest::newRow("negative") << "115-12-01"
                                  << "-10"
                                  << "0" << amount;
        QTest::newRow("cents") << "115-12-01"
                               << "10.5"
                               << "0" << amount;
        QTest::newRow("letters") << "115-12-01"
                                 << "十"
                                 << "0" << amount;
        // An empty tax is refused and not read as 0, although 0 itself is accepted.
        QTest::newRow("empty tax") << "115-12-01"
                                   << "10"
                                   << "" << tax;
        QTest::newRow("negative tax") << "115-12-01"
                                      << "10"
                                      << "-1" << tax;
        // One over the 500 left. The message names the highest amount that would still be
        // accepted.
        QTest::newRow("more than is left")
            << "115-12-01"
            << "501"
            << "20" << QStringLiteral("折讓金額超過這張發票的未稅金額減去已折讓的金額, 最多 500");
        // The amount fits exactly here, so the refusal shows that the tax has a limit of its own.
        QTest::newRow("more tax than is left")
            << "115-12-01"
            << "500"
            << "21" << QStringLiteral("折讓稅額超過這張發票的稅額減去已折讓的稅額, 最多 20");
    }
    void allowancesAreCheckedBeforeTheyAreStored() {
        QFETCH(QString, date);
        QFETCH(QString, untaxed);
        QFETCH(QString, tax);
        QFETCH(QString, refusal);
        TestAppFolder app;
        const QString serial = Purchase(app.context().books(), "115-11-03", "00000011", "2000");
        QCOMPARE(StorePurchaseAllowance(app.context().books(), serial, {"115-11-20", "1500", "80"})
                     .outcome,
                 AllowanceStoreOutcome::Stored);
        // Together with the first allowance this makes 1900 + 100, which still fits. It uses up
        // the tax, so the rows that expect 20 of tax to be left depend on the void that follows.
        QCOMPARE(StorePurchaseAllowance(app.context().books(), serial, {"115-11-21", "400", "20"})
                     .outcome,
                 AllowanceStoreOutcome::Stored);
        // The list is in the order of storing, so index 1 is the allowance of 400.
        QVERIFY(VoidPurchaseAllowance(
            app.context().books(), PurchaseAllowances(app.context().books(), serial).at(1).serial,
            "115-11-22"));
        // Voiding the same allowance a second time must report failure.
        QVERIFY(!VoidPurchaseAllowance(
            app.context().books(), PurchaseAllowances(app.context().books(), serial).at(1).serial,
            "115-11-22"));

        const AllowanceStoreResult result =
            StorePurchaseAllowance(app.context().books(), serial, {date, untaxed, tax});
        QCOMPARE(result.outcome, refusal.isEmpty() ? AllowanceStoreOutcome::Stored
                                                   : AllowanceStoreOutcome::Refused);
        // The message is compared only for a refusal; for a stored allowance the outcome alone
        // counts.
        QCOMPARE(result.outcome == AllowanceStoreOutcome::Refused ? result.message : QString(),
                 refusal);
        // The two allowances from the setup are both still rows, the voided one too, so a stored
        // third makes 3 and a refused one leaves 2.
        QCOMPARE(Count(app.context().books(), QStringLiteral("SELECT COUNT(*) FROM 進項折讓")),
                 refusal.isEmpty() ? 3 : 2);
    }

    void allowanceOnAPurchaseGoneIsRefused() {
        TestAppFolder app;
        // The serial is kept from before the deletion, as a window left open on the purchase would
        // hold it.
        const QString serial = Purchase(app.context().books(), "115-11-03", "00000011", "2000");
        QVERIFY(DeletePurchase(app.context().books(), serial).isEmpty());
        const AllowanceStoreResult result =
            StorePurchaseAllowance(app.context().books(), serial, {"115-12-01", "10", "0"});
        QCOMPARE(result.outcome, AllowanceStoreOutcome::Refused);
        QCOMPARE(result.message, QStringLiteral("這張進貨發票已經不存在"));
        QCOMPARE(Count(app.context().books(), QStringLiteral("SELECT COUNT(*) FROM 進項折讓")), 0);
    }

    // A purchase carrying a live allowance is not deleted (the allowance would be filed against
    // a purchase no longer in the books); once it is voided, both go.
    void purchaseWithAnAllowanceIsKeptUntilItIsVoided() {
        TestAppFolder app;
        const QString serial = Purchase(app.context().books(), "115-11-03", "00000011", "2000");
        QCOMPARE(StorePurchaseAllowance(app.context().books(), serial, {"115-11-20", "100", "5"})
                     .outcome,
                 AllowanceStoreOutcome::Stored);
        QCOMPARE(DeletePurchase(app.context().books(), serial),
                 QStringLiteral("這張進貨發票有折讓, 請先在 [折讓] 作廢它的折讓再刪除"));
        // The refused deletion must leave the purchase and also the stock row that storing it
        // created; removing just one of them would put the books and the stock out of step.
        QCOMPARE(Count(app.context().books(), QStringLiteral("SELECT COUNT(*) FROM 進項")), 1);
        QCOMPARE(Count(app.context().books(), QStringLiteral("SELECT COUNT(*) FROM 留抵")), 1);
        QVERIFY(VoidPurchaseAllowance(
            app.context().books(), PurchaseAllowances(app.context().books(), serial).at(0).serial,
            "115-11-21"));
        QCOMPARE(DeletePurchase(app.context().books(), serial), QString());
        QCOMPARE(Count(app.context().books(), QStringLiteral("SELECT COUNT(*) FROM 進項")), 0);
        QCOMPARE(Count(app.context().books(), QStringLiteral("SELECT COUNT(*) FROM 留抵")), 0);
        // The voided allowance is deleted along with its purchase, so no row is left pointing to a
        // serial that is gone.
        QCOMPARE(Count(app.context().books(), QStringLiteral("SELECT COUNT(*) FROM 進項折讓")), 0);
    }

    // The entry window stores the voucher kind chosen; the query lists it, old rows as 三聯式.
    void voucherKindIsStoredAndListed() {
        TestAppFolder app;
        {
            PurchaseEntryDialog entry(app.context());
            const Controls<QWidget> c{entry};
            auto* kind = entry.findChild<QComboBox*>(QStringLiteral("PurchaseVoucherKind"));
            // The window starts on 三聯式, so the kind has to be changed for the test to show that
            // the choice is really stored.
            QCOMPARE(kind->currentText(), QStringLiteral("三聯式"));
            QCOMPARE(kind->count(), 3);
            kind->setCurrentText(QStringLiteral("電子發票"));
            c.box("Text1")->setText("QA");
            c.box("Text2")->setText("00000011");
            c.box("Text6")->setText("paper");
            c.box("Text7")->setText("2");
            c.box("Text8")->setText("50");
            c.click("Command6");
            c.click("Command1");
            QCOMPARE(ShownTexts(), QStringList{QStringLiteral("進貨完成")});
        }
        {
            Db db(app.context().books());
            // Leaves out the voucher kind, as in a row written without one; the query must still
            // show a kind for it.
            db.exec(
                QStringLiteral("INSERT INTO 進項 (字軌, 發票八碼, 發票日期) VALUES (?,?,?)"),
                {QStringLiteral("QB"), QStringLiteral("00000012"), QStringLiteral("115-01-01")});
        }
        PurchaseQueryDialog query(app.context());
        const Controls<QWidget> q{query};
        // The single letter matches both tracks, QA and QB, so one search lists both purchases.
        q.box("Text8")->setText("Q");
        q.click("Command3");
        auto* list = q.list("ListView1");
        QCOMPARE(list->rowCount(), 2);
        QStringList kinds;
        // Joins track and voucher kind so that each kind is checked against its own purchase.
        // Sorting makes the check independent of the order of the list.
        for (int i = 0; i < list->rowCount(); ++i) kinds << list->text(i, 2) + list->text(i, 9);
        kinds.sort();
        QCOMPARE(kinds, (QStringList{"QA電子發票", "QB三聯式"}));
    }

    // From the purchase query: the button opens the window for the purchase shown, which
    // suggests the tax, stores, lists, refuses too much, and voids.
    void allowanceWindowEntersListsAndVoids() {
        TestAppFolder app;
        Purchase(app.context().books(), "115-11-03", "00000011", "2000", VoucherKind::EInvoice);
        PurchaseQueryDialog query(app.context());
        const Controls<QWidget> q{query};
        q.box("Text9")->setText("11");
        q.click("Command3");
        QStringList list, refusals;
        bool opened = false;
        // The allowance window is modal, so the click that opens it does not return until it
        // closes. The steps inside it are therefore queued first and run from the window's own
        // event loop.
        QTimer::singleShot(0, [&] {
            QWidget* dialog = QApplication::activeModalWidget();
            // The name is checked before any control is used. The result is kept in a variable
            // because the lambda can end early, and the test itself must then fail at
            // QVERIFY(opened).
            opened = dialog && dialog->objectName() == QStringLiteral("PurchaseAllowanceDialog");
            if (!opened) return;
            const Controls<QWidget> d{*dialog};
            d.box("PurchaseAllowanceDate")->setText("115-11-20");
            // Sent as key presses, as a user would type, so that the window reacts and suggests
            // the tax: 300 at 0.05 is 15.
            QTest::keyClicks(d.box("PurchaseAllowanceAmount"), "300");
            QCOMPARE(d.box("PurchaseAllowanceTax")->text(), QStringLiteral("15"));
            d.click("PurchaseAllowanceAdd");
            // The first allowance leaves 2000 - 300 = 1700, so 1800 must be refused with that
            // figure.
            QTest::keyClicks(d.box("PurchaseAllowanceAmount"), "1800");
            d.click("PurchaseAllowanceAdd");
            // Takes the messages so far, so that the question asked when voiding is the only one
            // left for the check at the end.
            refusals = ShownTexts();
            auto* allowances = d.list("PurchaseAllowanceList");
            allowances->selectRow(0);
            MessageBox::setNextAnswer(MessageBox::Answer::Ok);
            d.click("PurchaseAllowanceVoid");
            // Read after the void, so that the first four columns include the new state. The
            // refused 1800 must not appear as a second row.
            for (int i = 0; i < allowances->rowCount(); ++i) {
                list << allowances->rowTexts(i).mid(0, 4).join(u' ');
            }
            // Ends the modal loop; without it the click that opened the window would never return.
            dialog->close();
        });
        q.click("PurchaseAllowanceButton");
        QVERIFY(opened);
        QCOMPARE(refusals,
                 (QStringList{QStringLiteral("折讓已存入"),
                              QStringLiteral("折讓金額超過這張發票的未稅金額減去已折讓的金額, "
                                             "最多 1700")}));
        QCOMPARE(list, QStringList{QStringLiteral("115-11-20 300 15 作廢")});
        const QList<MessageBox::Shown> shown = MessageBox::takeShown();
        QCOMPARE(shown.size(), 1);
        QVERIFY(shown.at(0).question);
        // The period comes from the allowance date: 115-11-20 falls in year 115, months 11-12. The
        // void date was not typed in the test, so it is the one the window supplied. Track and
        // supplier number are copied from the purchase.
        QCOMPARE(Count(app.context().books(),
                       QStringLiteral("SELECT COUNT(*) FROM 進項折讓 WHERE 狀態 = '作廢' AND "
                                      "作廢日期 = '115-12-15' AND 年度 = '115' AND "
                                      "月份 = '11-12' AND 字軌 = 'QA' AND 廠商統編 = '04595257'")),
                 1);
        const QStringList log = app.logLines();
        // The two texts differ right after the dashes, so neither filter catches the other's line.
        // A count of 1 also shows that the refused attempt was not logged as an allowance.
        QVERIFY(log.filter(QStringLiteral("進項--折讓(QA00000011)")).size() == 1);
        QVERIFY(log.filter(QStringLiteral("進項--作廢折讓(QA00000011)")).size() == 1);
    }
};

QTEST_MAIN(PurchaseAllowanceTest)
#include "test_purchaseallowance.moc"
