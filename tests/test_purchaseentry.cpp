/*
 * Drives the purchase entry window the way a user would and checks what reaches the books. A small
 * helper finds the controls by object name, types into them and presses buttons; the tests then
 * read message boxes, totals, log lines and database rows. Each test builds its own application
 * folder first and the form on that folder's context second, so the form is destroyed before the
 * context it refers to. Shown messages pile up until takeShown() collects them, which is why tests
 * drain them before the action they want to judge. Tests with engine rows repeat the same steps on
 * each database engine the fixture lists.
 */
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QtTest>

#include "common/gui/messagebox.h"
#include "common/gui/reportlist.h"
#include "db/database.h"
#include "fixture.h"
#include "purchases/gui/purchaseentry.h"

namespace {

// The entry window, shown, with its controls reached by name.
class EntryForm {
  public:
    // Holds on to a window built from context, so the context must outlive this object. Showing it
    // here is also what gives isVisible() a meaning in the Esc test.
    explicit EntryForm(Context& context) : dialog_(context) { dialog_.show(); }

    // findChild gives null for an unknown name and callers use the result at once, so name must be
    // the object name of a QLineEdit in the window.
    QLineEdit* box(const char* name) { return dialog_.findChild<QLineEdit*>(name); }
    ReportList* list() { return dialog_.findChild<ReportList*>(QStringLiteral("ListView2")); }
    QCheckBox* force() { return dialog_.findChild<QCheckBox*>(QStringLiteral("Check1")); }
    void set(const char* name, const QString& text) { box(name)->setText(text); }
    // Looking for QAbstractButton lets one helper press both the push buttons (Command1) and the
    // tax type radio buttons (Option1). The click is sent as mouse events, so the window's own
    // handlers have run when this returns.
    void click(const char* name) {
        QTest::mouseClick(dialog_.findChild<QAbstractButton*>(name), Qt::LeftButton);
    }
    // Does not tell whether the item was taken; callers read the row count or the messages for
    // that. The amount box Text9 is left alone because the window fills it from quantity and
    // price.
    void addItem(const QString& name, const QString& quantity, const QString& price) {
        set("Text6", name);
        set("Text7", quantity);
        set("Text8", price);
        click("Command6");
    }
    // Supplier (Text11) and tax rate (Text12) are not part of this; a test that needs them sets
    // them itself, and otherwise the rate stays at what the window opened with.
    void header(const QString& date, const QString& track, const QString& number) {
        set("Text10", date);
        set("Text1", track);
        set("Text2", number);
    }
    PurchaseEntryDialog& dialog() { return dialog_; }
    // In the order untaxed sum, tax, sum with tax: 110, 6, 116 for a taxable 110.4.
    QStringList totals() {
        return {box("Text3")->text(), box("Text4")->text(), box("Text5")->text()};
    }

  private:
    PurchaseEntryDialog dialog_;
};

// The table name is pasted into the SQL because a name cannot be a bound value, so pass fixed
// names only. COUNT(*) yields one row even for an empty table, hence the single next().
int Count(const Books& books, const QString& table) {
    Db db(books);
    QSqlQuery q = db.exec(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table));
    q.next();
    return q.value(0).toInt();
}

// Keeps the order of the boxes, so comparing with a list checks their number and their wording
// together. An empty list means that nothing was shown.
QStringList Texts(const QList<MessageBox::Shown>& shown) {
    QStringList texts;
    for (const MessageBox::Shown& s : shown) texts << s.text;
    return texts;
}

// Matches the end of the line only, so whatever precedes the action name does not matter. A line
// is no proof of a stored purchase: a refused repeat is expected to be logged too, while bad input
// and a failed store are not.
int StoreLogLines(const TestAppFolder& app) {
    int count = 0;
    for (const QString& line : app.logLines())
        count += line.endsWith(QStringLiteral(" 進項--入庫"));
    return count;
}

}  // namespace

// Qt Test runs each private slot once, or once per row of the slot with the same name plus _data.
// No state passes between rows through this class, which has no fields.
class PurchaseEntryTest : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    // An empty refusal marks a date that must be stored; year and period are compared only for
    // those. Periods are two months starting at an odd one, so month 03 gives 03-04, month 12
    // gives 11-12 and month 02 gives 01-02.
    void theDateGivesYearAndPeriod_data() {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("year");
        QTest::addColumn<QString>("period");
        QTest::newRow("102-03-15") << "102-03-15"
                                   << ""
                                   << "102"
                                   << "03-04";
        QTest::newRow("115-12-01") << "115-12-01"
                                   << ""
                                   << "115"
                                   << "11-12";
        // The month needs two digits. It is judged before the whole date, so this row expects the
        // month message and not the date message.
        QTest::newRow("one-digit month") << "102-3-15"
                                         << "月份不正確"
                                         << ""
                                         << "";
        QTest::newRow("month 13") << "102-13-01"
                                  << "月份不正確"
                                  << ""
                                  << "";
        QTest::newRow("30 February") << "116-02-30"
                                     << "發票日期不是正確的日期(116-02-30)"
                                     << ""
                                     << "";
        // Years count from 1911: 115 is 2026, a plain year, and 113 is 2024, a leap year. The same
        // day is therefore refused here and accepted in the next row.
        QTest::newRow("29 February of a plain year") << "115-02-29"
                                                     << "發票日期不是正確的日期(115-02-29)"
                                                     << ""
                                                     << "";
        QTest::newRow("29 February of a leap year") << "113-02-29"
                                                    << ""
                                                    << "113"
                                                    << "01-02";
        // Year and month are fine here, so the refusal comes from the last check and quotes the
        // date as typed.
        QTest::newRow("one-digit day") << "115-12-1"
                                       << "發票日期不是正確的日期(115-12-1)"
                                       << ""
                                       << "";
        // Without dashes no year can be split off, so this fails at the first check, as does the
        // two-digit year below.
        QTest::newRow("no dash") << "1020315"
                                 << "年度不正確"
                                 << ""
                                 << "";
        QTest::newRow("year 89") << "89-01-01"
                                 << "年度不正確"
                                 << ""
                                 << "";
    }
    // Track, number and item are valid in every row, which leaves the date as the only possible
    // reason for a refusal.
    void theDateGivesYearAndPeriod() {
        QFETCH(QString, date);
        QFETCH(QString, refusal);
        QFETCH(QString, year);
        QFETCH(QString, period);
        TestAppFolder app;
        EntryForm form(app.context());
        form.header(date, QStringLiteral("AB"), QStringLiteral("12345678"));
        form.addItem(QStringLiteral("紙杯"), QStringLiteral("2"), QStringLiteral("5"));
        form.click("Command1");
        // A refused date must give exactly one message, leave the purchase table empty, keep the
        // typed item in the list and write no log line. The early return keeps the stored-row
        // checks for accepted dates.
        if (!refusal.isEmpty()) {
            QCOMPARE(Texts(MessageBox::takeShown()), QStringList{refusal});
            QCOMPARE(Count(app.context().books(), QStringLiteral("進項")), 0);
            QCOMPARE(form.list()->rowCount(), 1);
            QCOMPARE(StoreLogLines(app), 0);
            return;
        }
        QCOMPARE(Texts(MessageBox::takeShown()), QStringList{QStringLiteral("進貨完成")});
        Db db(app.context().books());
        // Year and period are derived from the date, but the date itself must be stored exactly as
        // typed.
        QSqlQuery q = db.exec(QStringLiteral("SELECT 年度,月份,發票日期 FROM 進項"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), year);
        QCOMPARE(q.value(1).toString(), period);
        QCOMPARE(q.value(2).toString(), date);
    }

    // The limit counts two bytes for a Chinese character: 17 of them make 34 and fit, 18 make 36
    // and do not. In UTF-8 17 would already be 51 bytes, so the length must not be measured that
    // way.
    void anItemNameMayHave34Bytes_data() {
        QTest::addColumn<int>("characters");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("17 Chinese characters") << 17 << true;
        QTest::newRow("18 Chinese characters") << 18 << false;
    }
    void anItemNameMayHave34Bytes() {
        QFETCH(int, characters);
        QFETCH(bool, accepted);
        TestAppFolder app;
        EntryForm form(app.context());
        form.addItem(QString(characters, QChar(u'杯')), QStringLiteral("1"), QStringLiteral("3"));
        QCOMPARE(form.list()->rowCount(), accepted ? 1 : 0);
        QCOMPARE(Texts(MessageBox::takeShown()),
                 accepted ? QStringList{} : QStringList{QStringLiteral("發票品名最大 34 字元")});
        // A refused item stays in the boxes; an accepted one empties them.
        QCOMPARE(form.box("Text6")->text().isEmpty(), accepted);
    }

    // The amount column is what Text9 must show before the item is added. It depends on quantity
    // and price alone, so the row without a name still shows 2 although the item is refused.
    void anItemNeedsANameAndNumbers_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("3.5 x 2") << "杯"
                                 << "3.5"
                                 << "2"
                                 << "7" << true;
        // In binary floating point 0.1 times 3 prints as 0.30000000000000004 at full precision;
        // the window must show 0.3.
        QTest::newRow("0.1 x 3") << "杯"
                                 << "0.1"
                                 << "3"
                                 << "0.3" << true;
        // Item amounts keep their decimals; whole numbers appear only in the totals.
        QTest::newRow("not rounded") << "杯"
                                     << "3"
                                     << "33.333"
                                     << "99.999" << true;
        QTest::newRow("no name") << ""
                                 << "1"
                                 << "2"
                                 << "2" << false;
        QTest::newRow("no price") << "杯"
                                  << "1"
                                  << ""
                                  << "" << false;
        // Text after the digits makes the price unusable as a whole: it is not read as 12, and the
        // amount stays empty.
        QTest::newRow("price not a number") << "杯"
                                            << "1"
                                            << "12元"
                                            << "" << false;
    }
    // The boxes are filled one by one instead of through addItem, so that Text9 can be read before
    // Command6 is pressed.
    void anItemNeedsANameAndNumbers() {
        QFETCH(QString, name);
        QFETCH(QString, quantity);
        QFETCH(QString, price);
        QFETCH(QString, amount);
        QFETCH(bool, accepted);
        TestAppFolder app;
        EntryForm form(app.context());
        form.set("Text6", name);
        form.set("Text7", quantity);
        form.set("Text8", price);
        QCOMPARE(form.box("Text9")->text(), amount);
        form.click("Command6");
        QCOMPARE(form.list()->rowCount(), accepted ? 1 : 0);
        // Column 3 of the list holds the amount, and it must be the same text the box showed.
        if (accepted) QCOMPARE(form.list()->text(0, 3), amount);
        // An incomplete item is turned away without a message, unlike a name that is too long.
        QVERIFY(MessageBox::takeShown().isEmpty());
    }

    // The sum and the tax are rounded to whole numbers. For 100 and 10.4 the sum 110.4 shows as
    // 110, the 5% tax rounds to 6 and the total is 116; zero-rated and exempt carry no tax.
    // Refused rows show zeros and a message, while a negative sum shows zeros silently.
    void totalsFollowTheItemsAndTheTaxType_data() {
        QTest::addColumn<QStringList>("prices");  // one item each, quantity 1
        QTest::addColumn<QString>("option");
        QTest::addColumn<QStringList>("totals");
        QTest::addColumn<bool>("refused");
        const QStringList example{QStringLiteral("100"), QStringLiteral("10.4")};
        QTest::newRow("taxable") << example << "Option1" << QStringList{"110", "6", "116"} << false;
        QTest::newRow("zero-rated")
            << example << "Option2" << QStringList{"110", "0", "110"} << false;
        QTest::newRow("exempt") << example << "Option3" << QStringList{"110", "0", "110"} << false;
        QTest::newRow("negative sum")
            << QStringList{"-100", "40"} << "Option1" << QStringList{"0", "0", "0"} << false;
        // The last sum that fits in seven digits: 5% of 9523809 is 476190.45, which rounds to
        // 476190 and gives 9999999. One more in the next row pushes the total to eight digits.
        QTest::newRow("largest total") << QStringList{"9523809"} << "Option1"
                                       << QStringList{"9523809", "476190", "9999999"} << false;
        QTest::newRow("eight digits")
            << QStringList{"9523810"} << "Option1" << QStringList{"0", "0", "0"} << true;
        // 1e30 counts as a number when the item is added, so it is the totals that have to catch
        // it, even without tax.
        QTest::newRow("huge") << QStringList{"1e30"} << "Option3" << QStringList{"0", "0", "0"}
                              << true;
    }
    void totalsFollowTheItemsAndTheTaxType() {
        QFETCH(QStringList, prices);
        QFETCH(QString, option);
        QFETCH(QStringList, totals);
        QFETCH(bool, refused);
        TestAppFolder app;
        EntryForm form(app.context());
        // The expected taxes rest on this starting rate.
        QCOMPARE(form.box("Text12")->text(), QStringLiteral("0.05"));
        for (const QString& price : prices)
            form.addItem(QStringLiteral("貨"), QStringLiteral("1"), price);
        // Adding an oversized item may already have raised a message. Dropping it here leaves only
        // what the click on the tax type produces.
        MessageBox::takeShown();
        // Choosing a tax type recomputes the totals. The temporary byte array lives until the end
        // of this statement, long enough for click to use its pointer.
        form.click(option.toLatin1().constData());
        QCOMPARE(form.totals(), totals);
        QCOMPARE(Texts(MessageBox::takeShown()),
                 refused ? QStringList{QStringLiteral("無法處理的金額")} : QStringList{});
        if (!refused) return;
        // Items whose totals cannot be shown are not stored either.
        form.header(QStringLiteral("115-12-01"), QStringLiteral("AB"), QStringLiteral("12345678"));
        // The header is valid by now, so the amount alone can stop the store.
        form.click("Command1");
        QCOMPARE(Texts(MessageBox::takeShown()), QStringList{QStringLiteral("無法處理的金額")});
        QCOMPARE(Count(app.context().books(), QStringLiteral("進項")), 0);
    }

    // With 100 gone only 10.4 is left: the sum shows 10, the tax of about half a unit rounds up to
    // 1, and the total is 11.
    void removingAnItemRecomputesTheTotals() {
        TestAppFolder app;
        EntryForm form(app.context());
        form.addItem(QStringLiteral("甲"), QStringLiteral("1"), QStringLiteral("100"));
        form.addItem(QStringLiteral("乙"), QStringLiteral("1"), QStringLiteral("10.4"));
        form.list()->selectRow(0);
        form.click("Command7");
        QCOMPARE(form.list()->rowCount(), 1);
        QCOMPARE(form.list()->text(0, 0), QStringLiteral("乙"));
        QCOMPARE(form.totals(), (QStringList{"10", "1", "11"}));
        // Two clicks for one remaining item, with nothing selected by the test: removal must work
        // without an explicit selection, and a click on an empty list must be harmless.
        form.click("Command7");
        form.click("Command7");
        QCOMPARE(form.list()->rowCount(), 0);
        QCOMPARE(form.totals(), (QStringList{"0", "0", "0"}));
    }

    // Cancel must keep the window and its items, and Ok must close it. Closing only hides the
    // window, since the form owns it as a member, so the same one can be shown again for the
    // second half.
    void escAsksBeforeDroppingTypedItems() {
        TestAppFolder app;
        EntryForm form(app.context());
        // Nothing typed: Esc closes at once.
        QTest::keyClick(&form.dialog(), Qt::Key_Escape);
        QVERIFY(!form.dialog().isVisible());
        QVERIFY(MessageBox::takeShown().isEmpty());

        form.dialog().show();
        form.addItem(QStringLiteral("甲"), QStringLiteral("1"), QStringLiteral("100"));
        MessageBox::takeShown();
        // The answer has to be set before the key press, because the question is asked and
        // answered while the key event is handled.
        MessageBox::setNextAnswer(MessageBox::Answer::Cancel);
        QTest::keyClick(&form.dialog(), Qt::Key_Escape);
        QVERIFY(form.dialog().isVisible());
        QCOMPARE(form.list()->rowCount(), 1);
        const QList<MessageBox::Shown> shown = MessageBox::takeShown();
        QCOMPARE(shown.size(), 1);
        QVERIFY(shown.first().question);
        QCOMPARE(shown.first().title, QStringLiteral("放棄輸入"));

        MessageBox::setNextAnswer(MessageBox::Answer::Ok);
        QTest::keyClick(&form.dialog(), Qt::Key_Escape);
        QVERIFY(!form.dialog().isVisible());
    }

    // The rows come from the fixture, one per database engine. QFETCH_ENGINE then declares the
    // local engine that is handed to TestAppFolder.
    void theStoredTaxFollowsTheRateInTheBox_data() { AddEngineRows(); }
    // Storing must recompute from the rate box and not save the figures on display. The totals
    // still say 5 when Command1 is pressed, yet 10 is stored, which is 10% of 100.
    void theStoredTaxFollowsTheRateInTheBox() {
        QFETCH_ENGINE();
        TestAppFolder app(engine);
        EntryForm form(app.context());
        form.header(QStringLiteral("115-12-01"), QStringLiteral("AB"), QStringLiteral("12345678"));
        form.addItem(QStringLiteral("紙杯"), QStringLiteral("1"), QStringLiteral("100"));
        QCOMPARE(form.totals(), (QStringList{"100", "5", "105"}));
        form.set("Text12", QStringLiteral("0.1"));  // typing alone does not recompute
        QCOMPARE(form.totals(), (QStringList{"100", "5", "105"}));
        form.click("Command1");
        QCOMPARE(Texts(MessageBox::takeShown()), QStringList{QStringLiteral("進貨完成")});
        QCOMPARE(form.totals(), (QStringList{"100", "10", "110"}));
        Db db(app.context().books());
        QSqlQuery q = db.exec(QStringLiteral("SELECT 稅率,稅金,含稅 FROM 進項"));
        QVERIFY(q.next());
        // QCOMPARE compares doubles with a small tolerance, so a rate that passed through a
        // database column still matches.
        QCOMPARE(q.value(0).toDouble(), 0.1);
        QCOMPARE(q.value(1).toDouble(), 10.0);
        QCOMPARE(q.value(2).toDouble(), 110.0);
    }

    void threeItemsGiveOnePurchaseAndThreeStockRows_data() { AddEngineRows(); }
    // Follows one purchase from typing to both tables and back to an emptied form. The items are
    // 10 x 2.5 = 25, 2 x 120 = 240 and 1 x 300 = 300, so the sum is 565, the tax 28.25 rounds to
    // 28 and the total is 593.
    void threeItemsGiveOnePurchaseAndThreeStockRows() {
        QFETCH_ENGINE();
        TestAppFolder app(engine);
        EntryForm form(app.context());
        // The date box is filled when the window opens; header() then replaces its text.
        QCOMPARE(form.box("Text10")->text(), QStringLiteral("115-12-15"));
        form.set("Text11", QStringLiteral("大同行"));
        // The leading zeros matter: the number has to be stored as text, since a numeric column
        // would turn it into 1234.
        form.header(QStringLiteral("115-12-01"), QStringLiteral("ab"), QStringLiteral("00001234"));
        form.addItem(QStringLiteral("紙杯"), QStringLiteral("10"), QStringLiteral("2.5"));
        form.addItem(QStringLiteral("馬克杯"), QStringLiteral("2"), QStringLiteral("120"));
        // A negative quantity is accepted as an item. It brings the sum to 25 + 240 - 300 = -35.
        form.addItem(QStringLiteral("保溫杯"), QStringLiteral("-1"), QStringLiteral("300"));
        QCOMPARE(form.totals(), (QStringList{"0", "0", "0"}));  // a negative sum shows zeros
        // Rows count from 0, so this takes out the negative item. Its replacement goes to the end
        // and is therefore expected as third item in the stored row.
        form.list()->selectRow(2);
        form.click("Command7");
        form.addItem(QStringLiteral("保溫杯"), QStringLiteral("1"), QStringLiteral("300"));
        QCOMPARE(form.totals(), (QStringList{"565", "28", "593"}));
        // Enter in a box presses no button.
        QTest::keyClick(form.box("Text2"), Qt::Key_Return);
        QCOMPARE(Count(app.context().books(), QStringLiteral("進項")), 0);
        form.click("Command1");
        QCOMPARE(Texts(MessageBox::takeShown()), QStringList{QStringLiteral("進貨完成")});
        QCOMPARE(StoreLogLines(app), 1);

        Db db(app.context().books());
        QSqlQuery p = db.exec(QStringLiteral("SELECT * FROM 進項"));
        QVERIFY(p.next());
        // Reads from the row p stands on at the time of the call, so it is of use only between the
        // two p.next() calls.
        const auto text = [&p](const char* column) {
            return p.value(QString::fromUtf8(column)).toString();
        };
        QCOMPARE(text("廠商"), QStringLiteral("大同行"));
        QCOMPARE(text("發票日期"), QStringLiteral("115-12-01"));
        // Typed in small letters, kept in capitals as the media file files them.
        QCOMPARE(text("字軌"), QStringLiteral("AB"));
        QCOMPARE(text("發票八碼"), QStringLiteral("00001234"));
        QCOMPARE(text("年度"), QStringLiteral("115"));
        QCOMPARE(text("月份"), QStringLiteral("11-12"));
        QCOMPARE(text("品名1"), QStringLiteral("紙杯"));
        QCOMPARE(text("品名3"), QStringLiteral("保溫杯"));
        QCOMPARE(p.value(QStringLiteral("數量1")).toDouble(), 10.0);
        QCOMPARE(p.value(QStringLiteral("單價1")).toDouble(), 2.5);
        QCOMPARE(p.value(QStringLiteral("金額2")).toDouble(), 240.0);
        // Item places that are not used hold empty text and zero, not NULL. The text comparison
        // cannot tell the two apart, because a NULL also reads as an empty string, so isNull() is
        // checked separately.
        for (const char* empty : {"品名4", "品名5", "品名6"}) QCOMPARE(text(empty), QString(""));
        QVERIFY(!p.value(QStringLiteral("品名6")).isNull());
        QCOMPARE(p.value(QStringLiteral("數量6")).toDouble(), 0.0);
        QCOMPARE(text("稅別"), QStringLiteral("應稅"));
        QCOMPARE(p.value(QStringLiteral("未稅")).toDouble(), 565.0);
        QCOMPARE(p.value(QStringLiteral("稅率")).toDouble(), 0.05);
        QCOMPARE(p.value(QStringLiteral("稅金")).toDouble(), 28.0);
        QCOMPARE(p.value(QStringLiteral("含稅")).toDouble(), 593.0);
        QVERIFY(!p.next());
        // The server's number columns hold nothing else; SQLite's would take the typed text.
        if (engine == Engine::File) {
            QSqlQuery numbers =
                db.exec(QStringLiteral("SELECT typeof(數量1), typeof(單價2), typeof(金額3), "
                                       "typeof(稅率) FROM 進項"));
            QVERIFY(numbers.next());
            for (int c = 0; c < 4; ++c) {
                QCOMPARE(numbers.value(c).toString(), QStringLiteral("real"));
            }
        }

        // One stock row per item, in list order, each repeating the supplier, date, track and
        // number of the purchase. The shipping date of goods still in stock is a single space,
        // neither empty nor NULL.
        QSqlQuery s =
            db.exec(QStringLiteral("SELECT 進貨日期,品名,數量,單價,廠商,字軌,發票八碼,出貨日期 "
                                   "FROM 留抵 ORDER BY 流水號"));
        const QList<QStringList> expected{
            {"115-12-01", "紙杯", "10", "2.5", "大同行", "AB", "00001234", " "},
            {"115-12-01", "馬克杯", "2", "120", "大同行", "AB", "00001234", " "},
            {"115-12-01", "保溫杯", "1", "300", "大同行", "AB", "00001234", " "}};
        for (const QStringList& row : expected) {
            QVERIFY(s.next());
            QStringList got;
            // TextOf brings the values of both engines to one text form, so 10 and 2.5 can be
            // compared as strings.
            for (int c = 0; c < 8; ++c) got << TextOf(s.value(c));
            QCOMPARE(got, row);
        }
        QVERIFY(!s.next());

        // Ready for the next purchase of the same date.
        QCOMPARE(form.box("Text11")->text(), QString());
        QCOMPARE(form.box("Text1")->text(), QString());
        QCOMPARE(form.box("Text2")->text(), QString());
        QCOMPARE(form.list()->rowCount(), 0);
        QCOMPARE(form.box("Text10")->text(), QStringLiteral("115-12-01"));
        QCOMPARE(form.box("Text12")->text(), QStringLiteral("0.05"));
        // The totals of the stored purchase stay on display although the list is empty, so
        // clearing the list must not recompute them.
        QCOMPARE(form.totals(), (QStringList{"565", "28", "593"}));
    }

    // The limit of six applies when storing, not when adding: the seventh item enters the list and
    // Command1 refuses the lot. With an empty list Command1 does nothing, not even a message.
    void sevenItemsAreRefusedAndSixStored() {
        TestAppFolder app;
        EntryForm form(app.context());
        form.click("Command1");
        QVERIFY(MessageBox::takeShown().isEmpty());
        QCOMPARE(StoreLogLines(app), 0);
        form.header(QStringLiteral("115-12-01"), QStringLiteral("AB"), QStringLiteral("12345678"));
        for (int i = 1; i <= 7; ++i) {
            form.addItem(QStringLiteral("貨%1").arg(i), QStringLiteral("1"), QString::number(i));
        }
        form.click("Command1");
        QCOMPARE(Texts(MessageBox::takeShown()),
                 QStringList{QStringLiteral("不可超過六項, 可強制分二次同一號碼進貨")});
        QCOMPARE(Count(app.context().books(), QStringLiteral("進項")), 0);
        QCOMPARE(StoreLogLines(app), 0);
        // One removal brings the list to six without typing anything again. The test selects no
        // row, so the checks below accept any of the items in sixth place.
        form.click("Command7");
        form.click("Command1");
        QCOMPARE(Texts(MessageBox::takeShown()), QStringList{QStringLiteral("進貨完成")});
        QCOMPARE(Count(app.context().books(), QStringLiteral("留抵")), 6);
        Db db(app.context().books());
        QSqlQuery q = db.exec(QStringLiteral("SELECT 品名6,金額6 FROM 進項"));
        QVERIFY(q.next());
        QVERIFY(q.value(0).toString().startsWith(QStringLiteral("貨")));
        QVERIFY(q.value(1).toDouble() > 0);
    }

    void aRepeatedNumberIsStoredOnlyWhenForced_data() { AddEngineRows(); }
    // A repeat is recognised by track and number after the track is put in capitals, so ab matches
    // the stored AB.
    void aRepeatedNumberIsStoredOnlyWhenForced() {
        QFETCH_ENGINE();
        TestAppFolder app(engine);
        EntryForm form(app.context());
        // Enters and stores a one-item purchase. It relies on a successful store having emptied
        // the list; otherwise the items would add up from call to call.
        const auto enter = [&form](const QString& track) {
            form.header(QStringLiteral("115-12-01"), track, QStringLiteral("12345678"));
            form.addItem(QStringLiteral("紙杯"), QStringLiteral("1"), QStringLiteral("5"));
            form.click("Command1");
        };
        enter(QStringLiteral("AB"));
        QCOMPARE(Texts(MessageBox::takeShown()), QStringList{QStringLiteral("進貨完成")});
        enter(QStringLiteral("ab"));  // the same track in other letters
        QCOMPARE(Texts(MessageBox::takeShown()),
                 QStringList{QStringLiteral("這個發票號碼已經進貨了, 您可以勾選強制重複進貨")});
        QCOMPARE(Count(app.context().books(), QStringLiteral("進項")), 1);
        QCOMPARE(Count(app.context().books(), QStringLiteral("留抵")), 1);
        // The refused repeat is logged as well: two lines for one stored purchase.
        QCOMPARE(StoreLogLines(app), 2);
        QCOMPARE(form.list()->rowCount(), 1);  // a refused repeat keeps the entries

        // Only the tick is added. The entries left by the refusal are stored as they stand.
        form.force()->setChecked(true);
        form.click("Command1");
        QCOMPARE(Texts(MessageBox::takeShown()), QStringList{QStringLiteral("進貨完成")});
        QCOMPARE(Count(app.context().books(), QStringLiteral("進項")), 2);
        QCOMPARE(Count(app.context().books(), QStringLiteral("留抵")), 2);
        // The tick holds for one store only, so the next repeat is questioned again.
        QVERIFY(!form.force()->isChecked());
        QCOMPARE(StoreLogLines(app), 3);
    }

    // Each row spoils one field and keeps the others valid, so the message shows which check
    // fired. The bad number in the fourth row ends in the letter O, not a zero.
    void badTrackNumberOrRateStoreNothing_data() {
        QTest::addColumn<QString>("track");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("track of one letter") << "A"
                                             << "12345678"
                                             << "0.05"
                                             << "字軌不正確";
        QTest::newRow("track with a digit") << "A1"
                                            << "12345678"
                                            << "0.05"
                                            << "字軌不正確";
        QTest::newRow("seven digits") << "AB"
                                      << "1234567"
                                      << "0.05"
                                      << "發票八碼不正確";
        QTest::newRow("letter in number") << "AB"
                                          << "1234567O"
                                          << "0.05"
                                          << "發票八碼不正確";
        QTest::newRow("rate in words") << "AB"
                                       << "12345678"
                                       << "五趴"
                                       << "稅率必需是數字";
        QTest::newRow("empty rate") << "AB"
                                    << "12345678"
                                    << ""
                                    << "稅率必需是數字";
    }
    void badTrackNumberOrRateStoreNothing() {
        QFETCH(QString, track);
        QFETCH(QString, number);
        QFETCH(QString, rate);
        QFETCH(QString, refusal);
        TestAppFolder app;
        EntryForm form(app.context());
        form.header(QStringLiteral("115-12-01"), track, number);
        // The rate is set before the item is added, so adding must cope with an unreadable rate
        // without a message of its own; exactly one is expected, from Command1.
        form.set("Text12", rate);
        form.addItem(QStringLiteral("紙杯"), QStringLiteral("1"), QStringLiteral("5"));
        form.click("Command1");
        QCOMPARE(Texts(MessageBox::takeShown()), QStringList{refusal});
        // Counts cannot be negative, so a sum of zero means both tables are empty.
        QCOMPARE(Count(app.context().books(), QStringLiteral("進項")) +
                     Count(app.context().books(), QStringLiteral("留抵")),
                 0);
        QCOMPARE(StoreLogLines(app), 0);
    }

    void quotesAndWildcardsAreStoredAsTyped_data() { AddEngineRows(); }
    // Quotes, percent signs, underscores and SQL words must come back unchanged from both tables.
    // They have to travel as values and never become part of a statement.
    void quotesAndWildcardsAreStoredAsTyped() {
        QFETCH_ENGINE();
        TestAppFolder app(engine);
        EntryForm form(app.context());
        const QString supplier = QStringLiteral("O'Neil 100%_商行");
        // At two bytes per Chinese character this name takes 31 bytes, which keeps it under the
        // limit of 34.
        const QString item = QStringLiteral("5' 50%_杯'); DROP TABLE 留抵;--");
        form.set("Text11", supplier);
        form.header(QStringLiteral("115-12-01"), QStringLiteral("AB"), QStringLiteral("12345678"));
        form.addItem(item, QStringLiteral("1"), QStringLiteral("5"));
        form.click("Command1");
        QCOMPARE(Texts(MessageBox::takeShown()), QStringList{QStringLiteral("進貨完成")});
        Db db(app.context().books());
        // The join has no condition, but with one row in each table it gives exactly one.
        QSqlQuery q =
            db.exec(QStringLiteral("SELECT p.廠商, p.品名1, s.廠商, s.品名 FROM 進項 p, 留抵 s"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), supplier);
        QCOMPARE(q.value(1).toString(), item);
        QCOMPARE(q.value(2).toString(), supplier);
        QCOMPARE(q.value(3).toString(), item);
    }

    void aStoreFailingPartWayLeavesNothing_data() { AddEngineRows(); }
    // The purchase and its stock rows must be stored together or not at all.
    void aStoreFailingPartWayLeavesNothing() {
        QFETCH_ENGINE();
        TestAppFolder app(engine);
        {
            // Makes the database itself refuse an item named 壞. SQLite gets a trigger that aborts
            // with a message; the server gets a check constraint whose name carries the same
            // words, as its error text quotes the name. Either way the words can be looked for in
            // the message box.
            Db db(app.context().books());
            db.exec(
                engine == Engine::File
                    ? QStringLiteral("CREATE TRIGGER 壞貨 BEFORE INSERT ON 留抵 WHEN NEW.品名 = "
                                     "'壞' BEGIN SELECT RAISE(ABORT, '磁碟已滿'); END")
                    : QStringLiteral("ALTER TABLE 留抵 ADD CONSTRAINT 磁碟已滿 "
                                     "CHECK (品名 <> '壞')"));
        }
        EntryForm form(app.context());
        form.header(QStringLiteral("115-12-01"), QStringLiteral("AB"), QStringLiteral("12345678"));
        form.addItem(QStringLiteral("好"), QStringLiteral("1"), QStringLiteral("5"));
        // The failing item comes second, so there is earlier work to undo when it is refused.
        form.addItem(QStringLiteral("壞"), QStringLiteral("1"), QStringLiteral("5"));
        // Ticked only to show below that a failed store does not clear it as a successful one
        // does.
        form.force()->setChecked(true);
        form.click("Command1");
        const QList<MessageBox::Shown> shown = MessageBox::takeShown();
        QCOMPARE(shown.size(), 1);
        QVERIFY(shown.first().text.startsWith(QStringLiteral("進貨沒有完成")));
        // The database's own reason must reach the user and not just the general sentence.
        QVERIFY(shown.first().text.contains(QStringLiteral("磁碟已滿")));
        QCOMPARE(Count(app.context().books(), QStringLiteral("進項")), 0);
        QCOMPARE(Count(app.context().books(), QStringLiteral("留抵")), 0);
        QCOMPARE(StoreLogLines(app), 0);
        // The entries stay for another try.
        QCOMPARE(form.list()->rowCount(), 2);
        QCOMPARE(form.box("Text2")->text(), QStringLiteral("12345678"));
        QVERIFY(form.force()->isChecked());
    }
};

// The class with Q_OBJECT is defined in this .cpp, so the output of moc has to be included after
// it for the program to link.
QTEST_MAIN(PurchaseEntryTest)
#include "test_purchaseentry.moc"
