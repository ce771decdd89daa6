/*
 * Tests how an item line is added to an invoice, first as plain functions and then on the invoice
 * screen. PrepareInvoiceItem takes the typed texts and returns either a finished row or no row,
 * together with the lines to log; NetUnitPrice and LineAmount do the arithmetic under it. The
 * screen tests type into the boxes, add or delete, and then read the list, the totals, the item
 * counter and the log. The last two follow the focus and the box colours with quick entry on and
 * off. A test that needs a changed setting saves it before it builds the screen.
 */
#include <QApplication>
#include <QtTest>

#include "common/roc.h"
#include "core/settings.h"
#include "fixture.h"
#include "invoicescreen_testkit.h"
#include "issuing/itementry.h"

namespace {

// Seventeen characters at a width of two each make 34, exactly the longest name that is accepted.
const QString k17Chinese = QStringLiteral("一二三四五六七八九十甲乙丙丁戊己庚");

// An entry with code 0 and both flags off. The values follow the member order of ItemEntry, so a
// member added or moved there must be matched here.
ItemEntry Entry(const QString& name, const QString& quantity, const QString& price,
                const QString& cost) {
    return ItemEntry{name, quantity, price, cost, QStringLiteral("0"), false, false};
}

// Asks for the Active group by name, so the answer does not depend on whether the window is active
// at that moment.
QColor BaseOf(const QWidget* box) {
    return box->palette().color(QPalette::Active, QPalette::Base);
}

}  // namespace

class ItemEntryTest : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    // ---- The checks, in order: the first failing one is the only line.
    void refusals_data() {
        // The rows follow the order of the checks: name, quantity, price, cost, and within a
        // number first empty, then not a number, then too small. Most rows break one rule; where
        // several are broken, the message of the earliest check is expected.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("cost");
        QTest::addColumn<QString>("message");
        // All four texts are empty, yet the name alone is reported.
        QTest::newRow("no name, no quantity") << ""
                                              << ""
                                              << ""
                                              << ""
                                              << "發票--增加項目品名必須有值";
        // 18 characters count as 36, and the message states that width and not the number of
        // characters.
        QTest::newRow("18 Chinese characters") << k17Chinese + QStringLiteral("辛") << "1"
                                               << "1"
                                               << "1"
                                               << "發票--增加項目品名最大34字元(畫面上36字元)";
        // ASCII letters count as one each, so 35 of them are one too many.
        QTest::newRow("35 ASCII characters") << QString(35, u'a') << "1"
                                             << "1"
                                             << "1"
                                             << "發票--增加項目品名最大34字元(畫面上35字元)";
        // Price and cost are empty as well, but the quantity is checked before them.
        QTest::newRow("no quantity") << "杯"
                                     << ""
                                     << ""
                                     << ""
                                     << "發票--增加項目必須要有數量";
        QTest::newRow("quantity text") << "杯"
                                       << "abc"
                                       << "1"
                                       << "1"
                                       << "發票--增加項目數量只能輸入數字";
        // Blanks pass the test for emptiness and then fail as a number, so the message differs
        // from the one for an empty box.
        QTest::newRow("quantity of blanks is not empty") << "杯"
                                                         << "  "
                                                         << "1"
                                                         << "1"
                                                         << "發票--增加項目數量只能輸入數字";
        // The largest single-precision value is about 3.4e38, so 1e39 is refused as if it were not
        // a number.
        QTest::newRow("quantity beyond single precision") << "杯"
                                                          << "1e39"
                                                          << "1"
                                                          << "1"
                                                          << "發票--增加項目數量只能輸入數字";
        QTest::newRow("quantity 0") << "杯"
                                    << "0"
                                    << "1"
                                    << "1"
                                    << "發票--增加項目數量必須大於零";
        QTest::newRow("quantity -1") << "杯"
                                     << "-1"
                                     << "1"
                                     << "1"
                                     << "發票--增加項目數量必須大於零";
        QTest::newRow("no price") << "杯"
                                  << "1"
                                  << ""
                                  << "1"
                                  << "發票--增加項目必須要有單價";
        // A thousands separator is not accepted.
        QTest::newRow("price text") << "杯"
                                    << "1"
                                    << "1,000"
                                    << "1"
                                    << "發票--增加項目單價只能輸入數字";
        QTest::newRow("no cost") << "杯"
                                 << "1"
                                 << "1"
                                 << ""
                                 << "發票--增加項目必須要有成本";
        QTest::newRow("cost text") << "杯"
                                   << "1"
                                   << "1"
                                   << "$5"
                                   << "發票--增加項目成本只能輸入數字";
        // Zero is refused for the cost but accepted for the price, as the row "price 0 is
        // accepted" shows.
        QTest::newRow("cost 0") << "杯"
                                << "1"
                                << "1"
                                << "0"
                                << "發票--增加項目成本必須大於零";
    }
    void refusals() {
        QFETCH(QString, name);
        QFETCH(QString, quantity);
        QFETCH(QString, price);
        QFETCH(QString, cost);
        QFETCH(QString, message);
        const ItemAddition addition = PrepareInvoiceItem(Entry(name, quantity, price, cost));
        // A refusal yields no row and exactly one line, even when later checks would fail too.
        QVERIFY(!addition.row);
        QCOMPARE(addition.logLines, QStringList{message});
    }

    // ---- The row written and its log lines.
    void rows_data() {
        // The typed texts and flags come first, then the expected row. belowCost says whether a
        // second log line is due; it does not stop the row.
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("cost");
        QTest::addColumn<bool>("backCalculate");
        QTest::addColumn<bool>("forceInteger");
        QTest::addColumn<QStringList>("row");  // quantity, unit price, cost, subtotal
        QTest::addColumn<bool>("belowCost");
        // 2.5 x 19.9 = 49.75, kept with its cents because no whole amount is asked for.
        QTest::newRow("plain") << "2.5"
                               << "19.9"
                               << "10" << false << false
                               << QStringList{"2.5", "19.9", "10", "49.75"} << false;
        // 100 / 1.05 = 95.238, rounded to 95.24 before multiplying, so the subtotal is 3 x 95.24 =
        // 285.72 and not 285.71.
        QTest::newRow("back-calculated")
            << "3"
            << "100"
            << "60" << true << false << QStringList{"3", "95.24", "60", "285.72"} << false;
        // The same 285.72, now rounded to 286; the unit price keeps its cents.
        QTest::newRow("back-calculated, whole amount")
            << "3"
            << "100"
            << "60" << true << true << QStringList{"3", "95.24", "60", "286"} << false;
        // 3 x 33.33 = 99.99 becomes 100 while the unit price stays as it was, so the two no longer
        // multiply out exactly.
        QTest::newRow("whole amount keeps the unit price")
            << "3"
            << "33.33"
            << "1" << false << true << QStringList{"3", "33.33", "1", "100"} << false;
        QTest::newRow("price 0 is accepted")
            << "4"
            << "0"
            << "1" << false << false << QStringList{"4", "0", "1", "0"} << true;
        // Unlike the quantity, the price has no lower limit: 2 x -5 gives a subtotal of -10.
        QTest::newRow("negative price is accepted")
            << "2"
            << "-5"
            << "1" << false << false << QStringList{"2", "-5", "1", "-10"} << true;
        QTest::newRow("below cost")
            << "1"
            << "50"
            << "60" << false << false << QStringList{"1", "50", "60", "50"} << true;
        // The quantity is written back as a number, so 1e1 becomes 10, while the cost keeps its
        // blanks and its trailing zero.
        QTest::newRow("cost kept as typed, exponent quantity")
            << "1e1"
            << "0.7"
            << " 0.50 " << false << false << QStringList{"10", "0.7", " 0.50 ", "7"} << false;
        // 0.1 and 0.7 have no exact binary form, so the product has to be rounded to cents to read
        // 0.07.
        QTest::newRow("cents of a single-precision product")
            << "0.1"
            << "0.7"
            << "1" << false << false << QStringList{"0.1", "0.7", "1", "0.07"} << true;
    }
    void rows() {
        QFETCH(QString, quantity);
        QFETCH(QString, price);
        QFETCH(QString, cost);
        QFETCH(bool, backCalculate);
        QFETCH(bool, forceInteger);
        QFETCH(QStringList, row);
        QFETCH(bool, belowCost);
        ItemEntry entry = Entry(QStringLiteral("咖啡杯"), quantity, price, cost);
        entry.code = QStringLiteral("17");
        entry.priceIncludesTax = backCalculate;
        entry.forceInteger = forceInteger;
        const ItemAddition addition = PrepareInvoiceItem(entry);
        QVERIFY(addition.row);
        QCOMPARE(addition.row->name, QStringLiteral("咖啡杯"));
        QCOMPARE((QStringList{addition.row->quantity, addition.row->unitPrice,
                              addition.row->unitCost, addition.row->subtotal}),
                 row);
        QCOMPARE(addition.row->code, QStringLiteral("17"));
        // The log quotes the texts as typed and not the row: the back-calculated item reads 3x100
        // although its unit price is 95.24, and 1e1 stays 1e1.
        QStringList expected{QStringLiteral("發票--增加項目(咖啡杯=") + quantity + u'x' + price +
                             u')'};
        // The warning follows the line for the added item, so the order of the two matters in the
        // comparison.
        if (belowCost) expected << QStringLiteral("發票--售價低於成本");
        QCOMPARE(addition.logLines, expected);
    }

    void seventeenChineseCharactersFit() {
        // The longest name that fits; one more character is refused in the checks above.
        QVERIFY(PrepareInvoiceItem(Entry(k17Chinese, "1", "1", "1")).row);
    }

    void backCalculationUsesTheFixedDivisor() {
        // The divisor is 1.05: 105 gives exactly 100, and 100 gives 95.24 after rounding to cents.
        // With the flag off the price passes through unchanged.
        QCOMPARE(NetUnitPrice(100.0f, true), 95.24f);
        QCOMPARE(NetUnitPrice(105.0f, true), 100.0f);
        QCOMPARE(NetUnitPrice(100.0f, false), 100.0f);
        QCOMPARE(LineAmount(3.0f, 95.24f, false), 285.72f);
        QCOMPARE(LineAmount(3.0f, 95.24f, true), 286.0f);
    }

    // ---- On the screen.
    void addingFillsTheListAndResetsTheBoxes() {
        TestAppFolder app;
        AppSettingsRecord changed = app.context().settings();
        changed.PriceIncludesTax = QStringLiteral("1");
        // An empty string means the settings were saved.
        QCOMPARE(app.context().saveSettings(changed), QString());
        InvoiceScreen screen(app.context());
        const ScreenControls c{screen};
        QVERIFY(c.check("Check3")->isChecked());
        c.check("Check5")->setChecked(true);  // for this item only
        c.box("Text20")->setText(QStringLiteral("17"));
        c.type("Text21", QStringLiteral("咖啡杯"));
        c.type("Text8", QStringLiteral("3"));
        c.type("Text9", QStringLiteral("100"));
        c.type("Text28", QStringLiteral("60"));
        // The log box may already hold lines, so its length is noted and only later lines are
        // compared.
        const int before = c.logBoxLines().size();
        QTest::mouseClick(c.button("Command3"), Qt::LeftButton);

        QCOMPARE(c.items()->rowCount(), 1);
        // 100 with tax becomes 95.24, and 3 x 95.24 = 285.72 is rounded to 286 because Check5 is
        // ticked.
        QCOMPARE(c.items()->rowTexts(0), (QStringList{"咖啡杯", "3", "95.24", "60", "286", "17"}));
        QCOMPARE(c.loggedMessagesSince(before),
                 QStringList{QStringLiteral("發票--增加項目(咖啡杯=3x100)")});
        for (const char* name : {"Text21", "Text8", "Text9", "Text28"})
            QVERIFY(c.text(name).isEmpty());
        // The code goes back to 0 and not to empty, the same value that Entry uses for an item
        // without one.
        QCOMPARE(c.text("Text20"), QStringLiteral("0"));
        // The tax tick comes from the settings and stays; the whole-amount tick held for this item
        // and is cleared.
        QVERIFY(c.check("Check3")->isChecked());
        QVERIFY(!c.check("Check5")->isChecked());
        QCOMPARE(c.text("Text7"), QStringLiteral("1 / 6"));
        // 286 net, and 5 % of it is 14.3, rounded to 14, which brings the total back to the 300
        // that was typed with tax.
        QCOMPARE(c.text("Text3"), QStringLiteral("286"));
        QCOMPARE(c.text("Text4"), QStringLiteral("14"));
        QCOMPARE(c.text("Text5"), QStringLiteral("300"));
        QVERIFY(app.logLines().last().endsWith(QStringLiteral("發票--增加項目(咖啡杯=3x100)")));
    }

    void aRefusedAddKeepsTheBoxesAndTheList() {
        TestAppFolder app;
        InvoiceScreen screen(app.context());
        const ScreenControls c{screen};
        c.type("Text21", QStringLiteral("咖啡杯"));
        // The cost is not typed at all, but the quantity is checked first and decides the message.
        c.type("Text8", QStringLiteral("0"));
        c.type("Text9", QStringLiteral("100"));
        c.check("Check5")->setChecked(true);
        screen.AddInvoiceItem();
        QCOMPARE(c.lastLoggedMessage(), QStringLiteral("發票--增加項目數量必須大於零"));
        QCOMPARE(c.items()->rowCount(), 0);
        // After a refusal the typed values and the tick stay, so the user can correct one box and
        // add again.
        QCOMPARE(c.text("Text8"), QStringLiteral("0"));
        QCOMPARE(c.text("Text9"), QStringLiteral("100"));
        QVERIFY(c.check("Check5")->isChecked());
    }

    void aSeventhItemIsAccepted() {
        TestAppFolder app;
        InvoiceScreen screen(app.context());
        const ScreenControls c{screen};
        for (int i = 1; i <= 7; ++i) {
            c.type("Text21", QStringLiteral("品%1").arg(i));
            c.type("Text8", QStringLiteral("1"));
            c.type("Text9", QStringLiteral("10"));
            c.type("Text28", QStringLiteral("5"));
            screen.AddInvoiceItem();
        }
        QCOMPARE(c.items()->rowCount(), 7);
        // The counter shows six as its limit, but nothing holds the list to it: the seventh row is
        // added and counted, 7 x 10 = 70.
        QCOMPARE(c.text("Text7"), QStringLiteral("7 / 6"));
        QCOMPARE(c.text("Text3"), QStringLiteral("70"));
    }

    void deletingLogsTheRowAndRecalculates() {
        TestAppFolder app;
        InvoiceScreen screen(app.context());
        const ScreenControls c{screen};
        const int start = c.logBoxLines().size();
        QTest::mouseClick(c.button("Command7"), Qt::LeftButton);  // empty list: nothing
        QCOMPARE(c.logBoxLines().size(), start);

        for (const char* name : {"杯", "碗", "盤"}) {
            c.type("Text21", QString::fromUtf8(name));
            c.type("Text8", QStringLiteral("2"));
            c.type("Text9", QStringLiteral("9.5"));
            c.type("Text28", QStringLiteral("1"));
            screen.AddInvoiceItem();
        }
        // Three rows of 2 x 9.5 = 19 each.
        QCOMPARE(c.text("Text3"), QStringLiteral("57"));
        c.items()->selectRow(1);
        const int before = c.logBoxLines().size();
        QTest::mouseClick(c.button("Command7"), Qt::LeftButton);
        QCOMPARE(c.loggedMessagesSince(before),
                 QStringList{QStringLiteral("發票--刪除一項(碗=2x9.5)")});
        QCOMPARE(c.items()->rowCount(), 2);
        QCOMPARE(c.items()->text(0, 0), QStringLiteral("杯"));
        QCOMPARE(c.items()->text(1, 0), QStringLiteral("盤"));
        // The selection stays at the same position, which now holds the row that followed the
        // deleted one.
        QCOMPARE(c.items()->selectedRow(), 1);
        // 57 less the 19 of the deleted row; the total and the counter are both worked out again.
        QCOMPARE(c.text("Text3"), QStringLiteral("38"));
        QCOMPARE(c.text("Text7"), QStringLiteral("2 / 6"));
    }

    // ---- Quick entry: Enter moves along, the focused box is coloured.
    void quickEntryChain() {
        TestAppFolder app;
        AppSettingsRecord changed = app.context().settings();
        changed.QuickEntry = QStringLiteral("1");
        QCOMPARE(app.context().saveSettings(changed), QString());
        InvoiceScreen screen(app.context());
        const ScreenControls c{screen};
        screen.resize(1000, 760);
        screen.show();
        QVERIFY(QTest::qWaitForWindowActive(&screen));
        // The first focus may arrive only once events are processed after showing, so this waits
        // for it instead of comparing at once.
        QTRY_COMPARE(QApplication::focusWidget(), c.box("Text15"));
        // The focused box takes the highlight colour of the application palette, the others its
        // base colour. Both are read from the palette, so the test does not depend on the desktop
        // theme.
        const QColor titleBar =
            QApplication::palette().color(QPalette::Active, QPalette::Highlight);
        const QColor window = QApplication::palette().color(QPalette::Active, QPalette::Base);
        QCOMPARE(BaseOf(c.box("Text15")), titleBar);

        c.box("Text21")->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), c.box("Text21"));
        // The colour has to leave the old box as well as reach the new one.
        QCOMPARE(BaseOf(c.box("Text15")), window);
        QCOMPARE(BaseOf(c.box("Text21")), titleBar);
        c.type("Text21", QStringLiteral("咖啡杯"));

        // The key goes straight to Text8 although the focus is in Text21, so the focus check that
        // follows the next key still starts from a clean state.
        QTest::keyClick(c.box("Text8"), Qt::Key_Return);  // empty: nothing happens
        c.box("Text8")->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), c.box("Text8"));
        QTest::keyClick(c.box("Text8"), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), c.box("Text8"));  // still empty: stays
        c.type("Text8", QStringLiteral("2"));
        // Left-over text in the price box, to show that arriving there with Enter clears it.
        c.type("Text9", QStringLiteral("old"));
        QTest::keyClick(c.box("Text8"), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), c.box("Text9"));
        QVERIFY(c.text("Text9").isEmpty());
        QCOMPARE(BaseOf(c.box("Text8")), window);
        QCOMPARE(BaseOf(c.box("Text9")), titleBar);

        QTest::keyClicks(c.box("Text9"), QStringLiteral("50"));
        c.type("Text28", QStringLiteral("30"));
        QTest::keyClick(c.box("Text9"), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), c.box("Text28"));
        // The cost is selected and not cleared, so typing replaces it and Enter accepts it. The
        // selection may come a moment after the focus, hence the wait.
        QTRY_COMPARE(c.box("Text28")->selectedText(), QStringLiteral("30"));

        // Enter in the last box adds the item, as the button does, and goes back to the name for
        // the next one.
        QTest::keyClick(c.box("Text28"), Qt::Key_Return);
        QCOMPARE(c.items()->rowCount(), 1);
        QCOMPARE(c.items()->rowTexts(0), (QStringList{"咖啡杯", "2", "50", "30", "100", "0"}));
        QCOMPARE(QApplication::focusWidget(), c.box("Text21"));
        QCOMPARE(BaseOf(c.box("Text28")), window);

        // A refused add also returns to the name box.
        c.type("Text8", QStringLiteral("1"));
        c.box("Text28")->setFocus();
        c.type("Text28", QStringLiteral("5"));
        QTest::keyClick(c.box("Text28"), Qt::Key_Return);
        QCOMPARE(c.lastLoggedMessage(), QStringLiteral("發票--增加項目品名必須有值"));
        QCOMPARE(QApplication::focusWidget(), c.box("Text21"));

        // The name box gets its caret after the last character, nothing selected.
        c.type("Text21", QStringLiteral("茶壺"));
        c.box("Text8")->setFocus();
        // A QLineEdit reached with Tab or Backtab normally selects its whole text, and the next
        // key would then replace the name. The screen undoes this, possibly a little later, hence
        // the wait below.
        QTest::keyClick(&screen, Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), c.box("Text21"));
        QTRY_VERIFY(!c.box("Text21")->hasSelectedText());
        // Behind the second of the two characters in 茶壺.
        QCOMPARE(c.box("Text21")->cursorPosition(), 2);
    }

    void withoutQuickEntryEnterDoesNothingAndBoxesStayPlain() {
        TestAppFolder app;
        InvoiceScreen screen(app.context());
        const ScreenControls c{screen};
        screen.show();
        QVERIFY(QTest::qWaitForWindowActive(&screen));
        const QColor window = QApplication::palette().color(QPalette::Active, QPalette::Base);
        // All four boxes hold valid values, so an Enter that did act in Text28 would add a row and
        // be noticed below.
        c.type("Text21", QStringLiteral("杯"));
        c.type("Text8", QStringLiteral("1"));
        c.type("Text9", QStringLiteral("10"));
        c.type("Text28", QStringLiteral("5"));
        for (const char* name : {"Text8", "Text9", "Text28"}) {
            c.box(name)->setFocus();
            QTRY_COMPARE(QApplication::focusWidget(), c.box(name));
            // The box has the focus here and still shows the plain base colour.
            QCOMPARE(BaseOf(c.box(name)), window);
            QTest::keyClick(c.box(name), Qt::Key_Return);
            QCOMPARE(QApplication::focusWidget(), c.box(name));
        }
        QCOMPARE(c.items()->rowCount(), 0);
        // With quick entry on, Enter in the quantity box would have cleared this price.
        QCOMPARE(c.text("Text9"), QStringLiteral("10"));
    }
};

// As Q_OBJECT is used in a .cpp, the moc output is included after the class it belongs to.
QTEST_MAIN(ItemEntryTest)
#include "test_itementry.moc"
