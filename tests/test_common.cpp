/*
 * Fixes the behaviour of the helpers the rest of the program shares: reading and writing numbers,
 * Republic of China dates and periods, checks on typed values, code page 950, the sortable list,
 * message boxes and waiting. The number and text helpers are run through tables in which a _data
 * slot lists inputs with their expected results and its namesake makes the comparison. The list
 * test is one long sequence in which each step depends on the sort order left by the step before.
 * The last two tests need a running event loop, since they act from timers while the call under
 * test is still busy.
 */
#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QtTest>

#include "common/cp950.h"
#include "common/gui/messagebox.h"
#include "common/gui/reportlist.h"
#include "common/numbers.h"
#include "common/roc.h"
#include "common/wait.h"

class CommonTest : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    // The whole text has to be a number; only blanks around it are ignored. This is stricter than
    // Val(), which takes what it can from the start of the text.
    void isNumber_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("number");
        QTest::newRow("plain") << "12" << true;
        QTest::newRow("signed decimal") << "-0.05" << true;
        QTest::newRow("blanks around") << "  3.5 " << true;
        QTest::newRow("exponent") << "1e3" << true;
        // A closing point still counts as a number, so IsNumber() cannot stand in for
        // IsEightDigitNumber().
        QTest::newRow("point after digits") << "1234567." << true;
        QTest::newRow("leading point") << ".5" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("blanks only") << "   " << false;
        QTest::newRow("letters") << "abc" << false;
        QTest::newRow("trailing letter") << "12a" << false;
        QTest::newRow("two points") << "1.2.3" << false;
        QTest::newRow("sign only") << "-" << false;
    }
    void isNumber() {
        QFETCH(QString, text);
        QFETCH(bool, number);
        QCOMPARE(IsNumber(text), number);
    }

    // Blanks and tabs are dropped wherever they stand, then the longest number at the start is
    // read and the rest ignored. Without a number there the result is 0, so 0 does not tell a real
    // zero from unreadable text.
    void val_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        QTest::newRow("number") << "95.24" << 95.24;
        QTest::newRow("leading number") << "12abc" << 12.0;
        QTest::newRow("blanks inside") << " 1 2" << 12.0;
        QTest::newRow("no number") << "abc" << 0.0;
        QTest::newRow("empty") << "" << 0.0;
        QTest::newRow("negative") << "-3" << -3.0;
        // The tab vanishes first, leaving "15.5".
        QTest::newRow("tab inside") << "1\t5.5" << 15.5;
        QTest::newRow("plus sign") << "+7" << 7.0;
        QTest::newRow("leading point") << ".5x" << 0.5;
        QTest::newRow("point after digits") << "3.元" << 3.0;
        // A point without digits is not a number, so the exponent behind it has nothing to apply
        // to.
        QTest::newRow("point alone") << ".e5" << 0.0;
        QTest::newRow("sign alone") << "-abc" << 0.0;
        QTest::newRow("exponent") << "1.5e3kg" << 1500.0;
        QTest::newRow("exponent with sign") << "2E-2" << 0.02;
        // The exponent counts only when digits follow it; here reading falls back to the 4.
        QTest::newRow("exponent without digits") << "4e+" << 4.0;
        // Full-width digits do not count as digits: they give 0 alone and end the number when they
        // follow one.
        QTest::newRow("wide digits read as none") << "１２" << 0.0;
        QTest::newRow("wide digit after a number") << "2１" << 2.0;
    }
    void val() {
        QFETCH(QString, text);
        QFETCH(double, value);
        // For doubles QCOMPARE allows a tiny relative difference, but an expected 0 has to be
        // matched exactly.
        QCOMPARE(Val(text), value);
    }

    // Reads like Val() and cuts the fraction off towards zero. A value outside the range of long
    // long, about 9.22e18 either way, becomes 0 instead of an undefined conversion.
    void wholeVal_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<long long>("value");
        QTest::newRow("fraction cut off") << "12.9" << 12LL;
        QTest::newRow("negative fraction cut off") << "-12.9元" << -12LL;
        QTest::newRow("largest held") << "9.2e18" << 9200000000000000000LL;
        QTest::newRow("smallest held") << "-9.2e18" << -9200000000000000000LL;
        // Just above the limit, while 9.2e18 is still below it and is kept.
        QTest::newRow("beyond the largest") << "9.3e18" << 0LL;
        QTest::newRow("1e81") << "1e81" << 0LL;
        QTest::newRow("-1e81") << "-1e81" << 0LL;
        QTest::newRow("beyond a double") << "1e400" << 0LL;
        QTest::newRow("no number") << "abc" << 0LL;
    }
    void wholeVal() {
        QFETCH(QString, text);
        QFETCH(long long, value);
        QCOMPARE(WholeVal(text), value);
    }

    // Seven significant digits, which hides the noise of single precision: 95.24f widened to
    // double is off by some millionths but still prints as 95.24. The price is that 1234567.4
    // loses its fraction.
    void generalNumber_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << 2.0 << "2";
        QTest::newRow("half") << 0.5 << "0.5";
        QTest::newRow("single 95.24") << double(95.24f) << "95.24";
        QTest::newRow("single 285.72") << double(285.72f) << "285.72";
        QTest::newRow("single 190.48") << double(190.48f) << "190.48";
        QTest::newRow("seven digits") << 1234567.4 << "1234567";
        QTest::newRow("negative") << -20.0 << "-20";
        QTest::newRow("zero") << 0.0 << "0";
        QTest::newRow("small") << 0.001 << "0.001";
    }
    void generalNumber() {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(GeneralNumber(value), text);
    }

    // Two rules side by side. RoundHalfAway2 rounds to two decimals with halves going away from
    // zero, so -0.125 gives -0.13. FloorHalf gives whole numbers with halves going up: 285.5 gives
    // 286.
    void rounding_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("two");
        QTest::addColumn<double>("whole");
        QTest::newRow("95.238") << 100 / 1.05 << 95.24 << 95.0;
        QTest::newRow("half up") << 0.125 << 0.13 << 0.0;
        QTest::newRow("negative half away") << -0.125 << -0.13 << 0.0;
        // The nearest double to 1.005 lies slightly below it, so plain arithmetic on the binary
        // value could give 1.00. The decimal text is what counts.
        QTest::newRow("1.005 as written") << 1.005 << 1.01 << 1.0;
        QTest::newRow("whole half") << 285.5 << 285.5 << 286.0;
    }
    void rounding() {
        QFETCH(double, value);
        QFETCH(double, two);
        QFETCH(double, whole);
        QCOMPARE(RoundHalfAway2(value), two);
        QCOMPARE(FloorHalf(value), whole);
    }

    void formats() {
        QCOMPARE(WholeText(1050), QStringLiteral("1050"));
        QCOMPARE(WholeText(-20), QStringLiteral("-20"));
        QCOMPARE(GroupedTwoDecimals(1234567.5), QStringLiteral("1,234,567.50"));
        QCOMPARE(GroupedTwoDecimals(0), QStringLiteral("0.00"));
        QCOMPARE(GroupedTwoDecimals(-20), QStringLiteral("-20.00"));
        QCOMPARE(PlainDecimal(3.5 * 2), QStringLiteral("7"));
        // In doubles 0.1 * 3 is a little more than 0.3; that tail must not reach the text.
        QCOMPARE(PlainDecimal(0.1 * 3), QStringLiteral("0.3"));
    }

    void rocHelpers() {
        // The year is the western one less 1911: 2013 gives 102.
        QCOMPARE(RocDate(QDate(2013, 5, 7)), QStringLiteral("102-05-07"));
        QCOMPARE(RocYear(QDate(2026, 12, 15)), QStringLiteral("115"));
        QCOMPARE(PeriodOfMonth(1), QStringLiteral("01-02"));
        QCOMPARE(PeriodOfMonth(12), QStringLiteral("11-12"));
        QCOMPARE(PeriodOfMonthText(QStringLiteral("04")), QStringLiteral("03-04"));
        // The month has to be written with two digits. "3" is not recognised and gives "0", which
        // is not a period.
        QCOMPARE(PeriodOfMonthText(QStringLiteral("3")), QStringLiteral("0"));
        QCOMPARE(EightDigit(5), QStringLiteral("00000005"));
        // Nine digits do not fit and the result starts over at zeros, so a caller has to check the
        // range before formatting.
        QCOMPARE(EightDigit(100000000), QStringLiteral("00000000"));
    }

    // Each text goes through all three checks, and at most one of them may accept it.
    void checks_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("year");
        QTest::addColumn<bool>("track");
        QTest::addColumn<bool>("eightDigits");
        QTest::newRow("89") << "89" << false << false << false;
        QTest::newRow("90") << "90" << true << false << false;
        QTest::newRow("200") << "200" << true << false << false;
        QTest::newRow("201") << "201" << false << false << false;
        QTest::newRow("ab") << "ab" << false << true << false;
        QTest::newRow("A1") << "A1" << false << false << false;
        QTest::newRow("ABC") << "ABC" << false << false << false;
        QTest::newRow("eight zeros") << "00000000" << false << false << true;
        QTest::newRow("seven digits and a point") << "1234567." << false << false << false;
        QTest::newRow("signed") << "+1234567" << false << false << false;
        // One plain form for a year: anything else would be stored and never found again.
        QTest::newRow("year 115") << "115" << true << false << false;
        QTest::newRow("year with a blank") << " 115" << false << false << false;
        QTest::newRow("year with a fraction") << "115.0" << false << false << false;
        // Worth 100 and so within 90 to 200, but refused for its spelling, as is 099 two rows
        // down.
        QTest::newRow("year as exponent") << "1e2" << false << false << false;
        QTest::newRow("year with a sign") << "+115" << false << false << false;
        QTest::newRow("year with a leading zero") << "099" << false << false << false;
        QTest::newRow("full-width digits") << "１１５" << false << false << false;
        // Letters of other scripts whose upper case is ASCII are no track letters.
        QTest::newRow("mixed case track") << "aZ" << false << true << false;
        QTest::newRow("dotless i") << "ıı" << false << false << false;
        QTest::newRow("long s") << "ſſ" << false << false << false;
        QTest::newRow("full-width letters") << "ＡＢ" << false << false << false;
    }
    void checks() {
        QFETCH(QString, text);
        QFETCH(bool, year);
        QFETCH(bool, track);
        QFETCH(bool, eightDigits);
        QCOMPARE(IsValidYearText(text), year);
        QCOMPARE(IsValidTrack(text), track);
        QCOMPARE(IsEightDigitNumber(text), eightDigits);
    }

    void codePage950() {
        // The length is in bytes of the code page, not characters: two for a Chinese character and
        // one for an ASCII letter, so "AB發" makes 1 + 1 + 2 = 4.
        QCOMPARE(Cp950Length(QStringLiteral("發票")), 4);
        QCOMPARE(Cp950Length(QStringLiteral("AB發")), 4);
        QCOMPARE(Cp950Encode(QStringLiteral("元")), QByteArray("\xA4\xB8"));
        QCOMPARE(Cp950Decode(Cp950Encode(QStringLiteral("客戶名稱 A&B"))),
                 QStringLiteral("客戶名稱 A&B"));
        // The Windows code page has the ETEN extensions, 碁 among them.
        QCOMPARE(Cp950Encode(QStringLiteral("碁")), QByteArray("\xF9\xD6"));
    }

    // Returns the characters the code page lacks, each once and in order of first appearance. A
    // question mark in the text is an ordinary character and must not be taken for a failed
    // conversion.
    void unencodableCharactersAreNamed_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("missing");
        QTest::newRow("all fine") << QStringLiteral("碁 咖啡 A-1 ?") << QString();
        // 😀 and the 𠀀 of the next row each take two QChars, a surrogate pair that has to be
        // handled as one character.
        QTest::newRow("emoji") << QStringLiteral("杯😀子😀") << QStringLiteral("😀");
        QTest::newRow("ext B and latin") << QStringLiteral("𠀀ħ好ħ") << QStringLiteral("𠀀ħ");
    }
    void unencodableCharactersAreNamed() {
        QFETCH(QString, text);
        QFETCH(QString, missing);
        QCOMPARE(Cp950Unencodable(text), missing);
    }

    // A number also has to fit single precision, whose limit is about 3.4e38. 1e39 would fit a
    // double but not a float, and 1e309 fits neither.
    void singlePrecisionNumbers() {
        QVERIFY(IsSingleNumber(QStringLiteral(" 3.5 ")));
        QVERIFY(IsSingleNumber(QStringLiteral("1e38")));
        QVERIFY(!IsSingleNumber(QStringLiteral("1e39")));
        QVERIFY(!IsSingleNumber(QStringLiteral("1e309")));
        QVERIFY(!IsSingleNumber(QStringLiteral("abc")));
    }

    void listSortingRule() {
        ReportList list;
        list.setColumns({{QStringLiteral("名稱"), 1500},
                         {QStringLiteral("累計"), 1500, true},
                         {QStringLiteral("流水號"), 0}});
        for (const auto& row : {QStringList{"b", "100", "1"}, QStringList{"a", "20", "2"},
                                QStringList{"c", "3", "3"}}) {
            list.addRow(row);
        }
        // Width 0 hides the column, yet its text stays readable, so a row can carry its serial
        // number unseen.
        QVERIFY(list.isColumnHidden(2));
        QCOMPARE(list.text(1, 2), QStringLiteral("2"));
        QCOMPARE(list.selectedRow(), 0);

        // A fresh list: the first click on column 1 sorts descending.
        list.clickColumn(0);
        QCOMPARE(list.sortOrder(), Qt::DescendingOrder);
        QCOMPARE(list.text(0, 0), QStringLiteral("c"));
        // Column 2 three times: ascending, descending, ascending; by text, so 100 before 20.
        list.clickColumn(1);
        QCOMPARE(list.sortOrder(), Qt::AscendingOrder);
        // Compared as text, "100" comes before "20" and "20" before "3", because the first
        // differing character decides.
        QCOMPARE(list.text(0, 1), QStringLiteral("100"));
        QCOMPARE(list.text(1, 1), QStringLiteral("20"));
        list.clickColumn(1);
        QCOMPARE(list.sortOrder(), Qt::DescendingOrder);
        list.clickColumn(1);
        QCOMPARE(list.sortOrder(), Qt::AscendingOrder);

        // A refill keeps key and order with sorting off: rows stay in their given order, and
        // the next click on the key column reverses the previous order.
        list.beginRefill();
        QVERIFY(!list.isSorted());
        list.addRow({"z", "9", "9"});
        list.addRow({"y", "1", "8"});
        QCOMPARE(list.text(0, 0), QStringLiteral("z"));
        // Emits the header's own signal, as a mouse click would, to check that it is connected to
        // the same rule as clickColumn(). The order before the refill was ascending, so it now
        // turns to descending.
        list.header()->sectionClicked(1);
        QCOMPARE(list.sortOrder(), Qt::DescendingOrder);
        QCOMPARE(list.text(0, 1), QStringLiteral("9"));

        // After the sort row 0 is "z" and row 1 is "y". Removing the last row moves the selection
        // to the one that remains.
        list.selectRow(1);
        list.removeSelectedRow();
        QCOMPARE(list.rowCount(), 1);
        QCOMPARE(list.selectedRow(), 0);
    }

    // A name holding markup shows as the characters typed, in both kinds of box.
    void messageBoxesShowDataAsPlainText() {
        const QString name = QStringLiteral("<h1 style='color:red'><a href='http://x'>甲</a></h1>");
        for (const bool question : {false, true}) {
            QString shownText;
            bool plain = false;
            // Set up before the box opens, because ask() and inform() do not return until it is
            // closed. The timer fires inside the box's own event loop, and the captured locals are
            // still alive then.
            QTimer::singleShot(0, [&] {
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                QVERIFY(box);
                shownText = box->text();
                // The name QMessageBox itself gives to the label with its text. The format is read
                // there because text() returns the same characters whether or not they are drawn
                // as markup.
                const QLabel* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
                plain = label && label->textFormat() == Qt::PlainText;
                // Ends the box's event loop, which lets the blocked call below return.
                box->reject();
            });
            if (question) {
                MessageBox::ask(nullptr, QStringLiteral("確定要刪除 [") + name + u']',
                                QStringLiteral("警告"));
            } else {
                MessageBox::inform(nullptr, name);
            }
            // Tests for containment, since the question puts its own words around the name.
            QVERIFY(shownText.contains(name));
            QVERIFY(plain);
        }
    }

    void waitLetsEventsRun() {
        bool ran = false;
        // Due after 10 ms, well inside the wait of 200 ms, so it runs only if the wait processes
        // events; a plain sleep would leave ran false.
        QTimer::singleShot(10, [&] { ran = true; });
        QElapsedTimer timer;
        timer.start();
        WaitLettingEventsRun(200);
        QVERIFY(ran);
        // Allows 5 ms less than asked for, as timers may fire slightly early.
        QVERIFY(timer.elapsed() >= 195);
    }
};

// Makes this a test program of its own, with a widget application behind it for the list and the
// message boxes.
QTEST_MAIN(CommonTest)
#include "test_common.moc"
