// The same kind of value gets the same answer in every window that takes it.
#include <QAbstractButton>
#include <QLineEdit>
#include <QtTest>

#include "book/blankbox.h"
#include "common/gui/messagebox.h"
#include "core/settings.h"
#include "db/database.h"
#include "fixture.h"
#include "invoicesample.h"
#include "issuing/gui/jumpdialog.h"
#include "issuing/itementry.h"
#include "issuing/printing.h"
#include "printing_testkit.h"
#include "purchases/gui/purchaseentry.h"
#include "purchases/purchasestore.h"
#include "purchases/stockstore.h"

namespace {

// The table name is pasted into the SQL text, as a name can't be a bound value, so pass literals
// only. COUNT(*) gives one row even for an empty table, which is why the result of next() isn't
// looked at.
int Count(const Books& books, const QString& table) {
    Db db(books);
    QSqlQuery q = db.exec(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table));
    q.next();
    return q.value(0).toInt();
}

// The jump dialog's answer: empty when it took the values, else its message.
QString JumpRefusal(Context& context, const QString& year, const QString& track) {
    // The dialog is driven without being shown. Its boxes are found by object name, so renaming
    // one makes findChild return null and the test crash here. The number is fixed, which leaves
    // the year and the track as the values under test.
    JumpDialog dialog(context);
    dialog.findChild<QLineEdit*>(QStringLiteral("Text1"))->setText(year);
    dialog.findChild<QLineEdit*>(QStringLiteral("Text3"))->setText(track);
    dialog.findChild<QLineEdit*>(QStringLiteral("Text4"))->setText(QStringLiteral("00000001"));
    dialog.findChild<QAbstractButton*>(QStringLiteral("Command2"))->click();
    const QList<MessageBox::Shown> shown = MessageBox::takeShown();
    return shown.isEmpty() ? QString() : shown.first().text;
}

// The figures agree with each other: 1 x 10 is 10 untaxed, 5% of that is 0.5, entered as a tax of
// 1, and 10 + 1 is 11. A caller then spoils one field and knows that the refusal comes from that
// field.
PurchaseInput OnePurchase(const QString& date, const QString& track) {
    PurchaseInput input;
    input.date = date;
    input.track = track;
    input.number = QStringLiteral("00000001");
    input.items << PurchaseItem{QStringLiteral("紙杯"), QStringLiteral("1"), QStringLiteral("10"),
                                QStringLiteral("10")};
    input.rate = QStringLiteral("0.05");
    input.untaxed = QStringLiteral("10");
    input.tax = QStringLiteral("1");
    input.total = QStringLiteral("11");
    return input;
}

// The stored stock row to edit, made by a purchase.
QString StockSerial(const Books& books) {
    // The query takes the first row without a condition, so 留抵 has to be empty before the call for
    // the serial to belong to this purchase. The call also leaves a purchase in the books: count
    // the rows of 進項 before it, not after.
    StorePurchase(books, OnePurchase(QStringLiteral("115-12-01"), QStringLiteral("AB")));
    Db db(books);
    QSqlQuery q = db.exec(QStringLiteral("SELECT 流水號 FROM 留抵"));
    q.next();
    return TextOf(q.value(0));
}

ItemEntry Item(const QString& name, const QString& quantity, const QString& price,
               const QString& cost) {
    return {name, quantity, price, cost, QStringLiteral("0"), false, false};
}

}  // namespace

// Each test slot runs once per row of its _data slot and builds a new TestAppFolder each time, so
// what one row stores can't decide the outcome of the next.
class InputRulesTest : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    // Three of the refused rows would pass as numbers: "115.0" is 115, "1e2" is 100 and "+114" is
    // 114. The rule is therefore on the written form, plain digits, as well as on the range, which
    // "89" misses.
    void years_data() {
        QTest::addColumn<QString>("year");
        QTest::addColumn<bool>("valid");
        QTest::newRow("plain") << "115" << true;
        QTest::newRow("blank before") << " 115" << false;
        QTest::newRow("fraction") << "115.0" << false;
        QTest::newRow("exponent") << "1e2" << false;
        QTest::newRow("sign") << "+114" << false;
        QTest::newRow("out of range") << "89" << false;
    }
    void years() {
        QFETCH(QString, year);
        QFETCH(bool, valid);
        TestAppFolder app;
        const QString refusal = valid ? QString() : QStringLiteral("年度不正確");
        QCOMPARE(CheckBoxInput(year, QStringLiteral("AB"), QStringLiteral("00000001"), 250),
                 refusal);
        QCOMPARE(JumpRefusal(app.context(), year, QStringLiteral("AB")), refusal);
        // A refused year must leave the settings as they were, and a new test folder starts at
        // 115.
        QCOMPARE(app.context().settings().CurrentYear, valid ? year : QStringLiteral("115"));
        // Here the year arrives as the front part of a date, for example "1e2-05-07", so the
        // purchase side has to apply the same rule to a piece of a longer text.
        const StoreResult stored =
            StorePurchase(app.context().books(),
                          OnePurchase(year + QStringLiteral("-05-07"), QStringLiteral("AB")));
        QCOMPARE(stored.outcome, valid ? StoreOutcome::Stored : StoreOutcome::Refused);
        QCOMPARE(Count(app.context().books(), QStringLiteral("進項")), valid ? 1 : 0);
    }

    void tracks_data() {
        QTest::addColumn<QString>("track");
        QTest::addColumn<bool>("valid");
        QTest::newRow("upper") << "AB" << true;
        QTest::newRow("lower") << "ab" << true;
        QTest::newRow("dotless i") << "ıı" << false;
        QTest::newRow("long s") << "ſſ" << false;
        QTest::newRow("digit") << "A1" << false;
    }
    void tracks() {
        QFETCH(QString, track);
        QFETCH(bool, valid);
        TestAppFolder app;
        const QString refusal = valid ? QString() : QStringLiteral("字軌不正確");
        QCOMPARE(CheckBoxInput(QStringLiteral("115"), track, QStringLiteral("00000001"), 250),
                 refusal);
        QCOMPARE(JumpRefusal(app.context(), QStringLiteral("115"), track), refusal);
        const StoreResult stored =
            StorePurchase(app.context().books(), OnePurchase(QStringLiteral("115-05-07"), track));
        QCOMPARE(stored.outcome, valid ? StoreOutcome::Stored : StoreOutcome::Refused);
        // StorePurchase gives a message on success too, so unlike the other two answers an
        // accepted track can't be compared with the empty text.
        QCOMPARE(stored.message, valid ? QStringLiteral("進貨完成") : refusal);
    }

    // The largest double is about 1.8e308, so 1e309 reads as infinity. 1e39 is an ordinary double
    // but lies above the largest single, about 3.4e38; a test for infinity on the double alone
    // would let it through.
    void numbersOutsideSinglePrecision_data() {
        QTest::addColumn<QString>("number");
        QTest::newRow("infinite") << "1e309";
        QTest::newRow("negative infinite") << "-1e309";
        QTest::newRow("beyond single") << "1e39";
    }
    void numbersOutsideSinglePrecision() {
        QFETCH(QString, number);
        TestAppFolder app;
        // The other fields hold 1, so the message can only be about the field that carries the bad
        // number.
        const QString one = QStringLiteral("1");
        // Invoice items, the printed rate.
        QCOMPARE(PrepareInvoiceItem(Item("杯", number, one, one)).logLines,
                 QStringList{QStringLiteral("發票--增加項目數量只能輸入數字")});
        QCOMPARE(PrepareInvoiceItem(Item("杯", one, number, one)).logLines,
                 QStringList{QStringLiteral("發票--增加項目單價只能輸入數字")});
        QCOMPARE(PrepareInvoiceItem(Item("杯", one, one, number)).logLines,
                 QStringList{QStringLiteral("發票--增加項目成本只能輸入數字")});
        InvoiceSnapshot invoice = SampleInvoice();
        invoice.rate = number;
        QVERIFY(PrintRefusal(invoice, QStringLiteral("LPT1"), false, false)
                    .message.startsWith(QStringLiteral("列印--稅率必須是數字")));

        // Purchase entry: no amount, the item refused with a message, nothing stored.
        QVERIFY(!ItemAmountText(number, one));
        QVERIFY(!ItemAmountText(one, number));
        // The same refusal through the window: the item is typed into the boxes and Command6 is
        // clicked, so this covers the message as well as the calculation under it.
        PurchaseEntryDialog entry(app.context());
        entry.findChild<QLineEdit*>(QStringLiteral("Text6"))->setText(QStringLiteral("紙杯"));
        entry.findChild<QLineEdit*>(QStringLiteral("Text7"))->setText(number);
        entry.findChild<QLineEdit*>(QStringLiteral("Text8"))->setText(one);
        entry.findChild<QAbstractButton*>(QStringLiteral("Command6"))->click();
        const QList<MessageBox::Shown> shown = MessageBox::takeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().text, QStringLiteral("數量或單價太大, 無法處理"));
        // Qt writes an infinite number as "inf", so a letter i in the amount box would mean that
        // the overflowed product had reached it.
        QVERIFY(!entry.findChild<QLineEdit*>(QStringLiteral("Text9"))->text().contains(u'i'));
        PurchaseInput purchase = OnePurchase(QStringLiteral("115-12-01"), QStringLiteral("AB"));
        purchase.items.first().price = number;
        QCOMPARE(StorePurchase(app.context().books(), purchase).outcome, StoreOutcome::Refused);
        // The purchase is built again so that the bad price is gone and the rate is the one thing
        // left to refuse.
        purchase = OnePurchase(QStringLiteral("115-12-01"), QStringLiteral("AB"));
        purchase.rate = number;
        QCOMPARE(StorePurchase(app.context().books(), purchase).outcome, StoreOutcome::Refused);

        // Stock adjustment: refused, the row keeps its numbers.
        const QString serial = StockSerial(app.context().books());
        // The purchases above were refused, so the stock row comes from StockSerial alone. The
        // third value is the stock count and the fourth the purchase price, as the two messages
        // show; each call spoils one of them.
        QCOMPARE(UpdateStockRow(app.context().books(),
                                {serial, QStringLiteral("紙杯"), number, one, QString(), one}),
                 QStringLiteral("留抵數必需是數字"));
        QCOMPARE(UpdateStockRow(app.context().books(),
                                {serial, QStringLiteral("紙杯"), one, number, QString(), one}),
                 QStringLiteral("單一進價必需是數字"));
        // The purchase stored 1 piece at 10, hence 10.00. An update that wrote its good half
        // before refusing the bad one, such as the price of 1 in the first call, would change this
        // sum.
        QCOMPARE(StockValuationText(StockValuation(app.context().books())),
                 QStringLiteral("留抵金額合計: 10.00"));
    }

    // The first two characters lie outside the basic plane and take two UTF-16 units each, so a
    // check going unit by unit would name half a character. The last row has ħ twice and expects
    // it named once. 杯 is printable and must not be named.
    void textOutsideCodePage950_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("named");
        QTest::newRow("emoji") << QStringLiteral("杯😀") << QStringLiteral("😀");
        QTest::newRow("extension B") << QStringLiteral("𠀀杯") << QStringLiteral("𠀀");
        QTest::newRow("latin") << QStringLiteral("ħ杯ħ") << QStringLiteral("ħ");
    }
    void textOutsideCodePage950() {
        QFETCH(QString, text);
        QFETCH(QString, named);
        TestAppFolder app;
        const QString one = QStringLiteral("1");
        QCOMPARE(PrepareInvoiceItem(Item(text, one, one, one)).logLines,
                 QStringList{QStringLiteral("發票--增加項目品名有無法列印的字: ") + named});
        QVERIFY(!PrepareInvoiceItem(Item(text, one, one, one)).row);

        // At printing: every text of the invoice, nothing printed or stored.
        const QList<std::pair<QString, std::function<void(InvoiceSnapshot&)>>> texts{
            {QStringLiteral("抬頭一"), [&](InvoiceSnapshot& i) { i.header1 = text; }},
            {QStringLiteral("抬頭三"), [&](InvoiceSnapshot& i) { i.header3 = text; }},
            {QStringLiteral("客戶名稱"), [&](InvoiceSnapshot& i) { i.customerName = text; }},
            {QStringLiteral("備註二"), [&](InvoiceSnapshot& i) { i.remark2 = text; }},
            {QStringLiteral("第1項的品名"), [&](InvoiceSnapshot& i) { i.items[0].name = text; }},
        };
        // Each pass starts from a new sample, so one text at a time is bad and the message has to
        // carry the label of that field.
        for (const auto& [what, change] : texts) {
            InvoiceSnapshot invoice = SampleInvoice();
            change(invoice);
            QCOMPARE(PrintRefusal(invoice, QStringLiteral("LPT1"), false, false).message,
                     QStringLiteral("列印--") + what + QStringLiteral("有無法列印的字: ") + named);
        }
        // Opening the port file for writing creates it empty, and closing it leaves it free for
        // the printing. The size read after the issue is then 0 only if nothing was sent.
        QFile port(app.port(QStringLiteral("LPT1")));
        QVERIFY(port.open(QIODevice::WriteOnly));
        port.close();
        AppSettingsRecord printer = app.context().settings();
        printer.InvoicePrinter = QStringLiteral("LPT1");
        QCOMPARE(app.context().saveSettings(printer), QString());
        InvoiceSnapshot invoice = SampleInvoice();
        invoice.customerName = text;
        DeviceQueue devices;
        QCOMPARE(IssueAndWait(app.context(), invoice, false, false, devices).end,
                 PrintEnd::Refused);
        QCOMPARE(port.size(), 0);
        // Purchases and stock: refused with the characters named, nothing stored.
        PurchaseInput purchase = OnePurchase(QStringLiteral("115-12-01"), QStringLiteral("AB"));
        purchase.supplier = text;
        QCOMPARE(StorePurchase(app.context().books(), purchase).message,
                 QStringLiteral("廠商有無法列印的字: ") + named);
        purchase = OnePurchase(QStringLiteral("115-12-01"), QStringLiteral("AB"));
        purchase.items.first().name = text;
        QCOMPARE(StorePurchase(app.context().books(), purchase).message,
                 QStringLiteral("品名有無法列印的字: ") + named);
        // This count has to come before StockSerial, which stores a good purchase of its own.
        QCOMPARE(Count(app.context().books(), QStringLiteral("進項")), 0);
        const QString serial = StockSerial(app.context().books());
        QCOMPARE(UpdateStockRow(app.context().books(), {serial, text, one, one, QString(), one}),
                 QStringLiteral("品名有無法列印的字: ") + named);
        QCOMPARE(UpdateStockRow(app.context().books(),
                                {serial, QStringLiteral("杯"), one, one, text, one}),
                 QStringLiteral("廠商有無法列印的字: ") + named);
        // The search for 杯 finds the row under its old name 紙杯 and would also find it under 杯, the
        // good name given with the bad supplier. The name found thus shows whether the refused
        // update wrote part of the row.
        QCOMPARE(SearchStock(app.context().books(), QStringLiteral("杯")).first().at(1),
                 QStringLiteral("紙杯"));
    }
};

QTEST_MAIN(InputRulesTest)
#include "test_inputrules.moc"
