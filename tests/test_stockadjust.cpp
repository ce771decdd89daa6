/*
 * Drives the stock adjustment dialog with simulated keys and clicks, then checks what it shows,
 * logs and stores. Each test creates a TestAppFolder, fills the stock table through AddStock and
 * only then opens a StockForm, which finds the dialog's widgets by object name. Message boxes do
 * not wait for a user: they are recorded, answered by a value set beforehand, and read back with
 * takeShown. Most results are checked twice, on the screen and in the log or database, so a
 * display that differs from the stored data is noticed. Tests with an engine column run against
 * each engine the fixture offers.
 */
#include <QAbstractButton>
#include <QLineEdit>
#include <QtTest>

#include "common/gui/messagebox.h"
#include "common/gui/reportlist.h"
#include "db/database.h"
#include "db/schema.h"
#include "fixture.h"
#include "purchases/gui/stockadjust.h"

// Quantity and price are QVariant so that a row can hold a number, an empty text or a null, all of
// which the valuation cases insert.
struct StockRow {
    QString name;
    QVariant quantity;
    QVariant price;
};
// The macro specializes a Qt template and so has to stand at global scope; that is why StockRow is
// declared outside the unnamed namespace. QTest needs the type registered to carry rows in a data
// column.
Q_DECLARE_METATYPE(StockRow)

namespace {

// Inserts straight into the table, bypassing the dialog. Only name, quantity and price vary; the
// other five of the eight values are fixed, so tests can expect them literally. The value list has
// to follow the order of StockColumns(). The serial number is not supplied here, and tests read it
// back from the list.
void AddStock(const Books& books, const QList<StockRow>& rows) {
    Db db(books);
    for (const StockRow& row : rows) {
        db.exec(QStringLiteral("INSERT INTO 留抵 (%1) VALUES (%2)")
                    .arg(ColumnList(StockColumns()), Placeholders(8)),
                {QStringLiteral("115-11-02"), row.name, row.quantity, row.price,
                 QStringLiteral("大同行"), QStringLiteral("AB"), QStringLiteral("00001234"),
                 QStringLiteral(" ")});
    }
}

class StockForm {
  public:
    explicit StockForm(Context& context) : dialog_(context) {
        dialog_.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog_));
    }

    QLineEdit* box(const char* name) { return dialog_.findChild<QLineEdit*>(name); }
    ReportList* list() { return dialog_.findChild<ReportList*>(QStringLiteral("ListView1")); }
    void click(const char* name) {
        QTest::mouseClick(dialog_.findChild<QAbstractButton*>(name), Qt::LeftButton);
    }
    // Return starts the search, not the change of text. The box is empty again afterwards, so each
    // call sets the whole keyword.
    void search(const QString& keyword) {
        box("Text1")->setText(keyword);
        QTest::keyClick(box("Text1"), Qt::Key_Return);
    }
    QStringList column(int c) {
        QStringList texts;
        for (int i = 0; i < list()->rowCount(); ++i) texts << list()->text(i, c);
        return texts;
    }
    // The row's rectangle is in viewport coordinates, so the events go to the viewport and not to
    // the list itself. The plain click comes first, as with a real mouse, and the double click
    // then loads the row into the edit boxes.
    void pick(int row) {
        const QPoint at = list()->visualItemRect(list()->row(row)).center();
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list()->viewport(), Qt::LeftButton, {}, at);
    }

  private:
    StockAdjustDialog dialog_;
};

QStringList Texts(const QList<MessageBox::Shown>& shown) {
    QStringList texts;
    for (const MessageBox::Shown& s : shown) texts << s.text;
    return texts;
}

// Compares only the end of each line, because other text precedes the message. The space in front
// stops a longer word with the same ending from counting. Each true comparison adds 1.
int LogLines(const TestAppFolder& app, const QString& message) {
    int count = 0;
    for (const QString& line : app.logLines()) count += line.endsWith(u' ' + message);
    return count;
}

}  // namespace

class StockAdjustTest : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void searchListsRowsOfEveryQuantity_data() { AddEngineRows(); }
    void searchListsRowsOfEveryQuantity() {
        QFETCH_ENGINE();
        TestAppFolder app(engine);
        AddStock(app.context().books(), {{QStringLiteral("紙杯"), 5.0, 2.5},
                                         {QStringLiteral("馬克杯"), 0.0, 120.0},
                                         {QStringLiteral("保溫杯"), -2.0, 300.0},
                                         {QStringLiteral("原子筆"), 3.0, 10.0}});
        StockForm form(app.context());
        form.search(QStringLiteral("杯"));
        // Rows come back in name order, not in the order of insertion (紙杯, 馬克杯, 保溫杯) and not by
        // quantity (-2, 5, 0). 原子筆 lacks the keyword and is left out.
        QCOMPARE(form.column(1), (QStringList{"保溫杯", "紙杯", "馬克杯"}));
        QCOMPARE(
            form.list()->rowTexts(0).mid(0, 8),
            (QStringList{"115-11-02", "保溫杯", "-2", "300", "大同行", "AB", "00001234", " "}));
        // A quantity of zero is shown as "0", not as a blank cell.
        QCOMPARE(form.list()->text(2, 2), QStringLiteral("0"));
        // Column 8 carries the serial number that an update needs to find its row; it is there for
        // the code, not for the user.
        QVERIFY(form.list()->isColumnHidden(8));
        QCOMPARE(form.box("Text1")->text(), QString());
        QVERIFY(app.logLines().isEmpty());

        QTest::keyClick(form.box("Text1"), Qt::Key_Return);  // empty keyword: nothing happens
        QCOMPARE(form.list()->rowCount(), 3);
        // A keyword without a match empties the list, unlike the empty keyword above, which leaves
        // the three earlier rows standing. Neither brings up a message.
        form.search(QStringLiteral("鉛筆"));
        QCOMPARE(form.list()->rowCount(), 0);
        QCOMPARE(form.box("Text1")->text(), QString());
        QVERIFY(MessageBox::takeShown().isEmpty());
    }

    void namesWithQuotesAndWildcardsAreFound_data() { AddEngineRows(); }
    void namesWithQuotesAndWildcardsAreFound() {
        QFETCH_ENGINE();
        TestAppFolder app(engine);
        const QString odd = QStringLiteral("5' 50%_杯");
        AddStock(app.context().books(), {{odd, 1.0, 1.0},
                                         {QStringLiteral("5' 500x杯"), 1.0, 1.0},
                                         {QStringLiteral("杯"), 1.0, 1.0}});
        StockForm form(app.context());
        form.search(QStringLiteral("5' 50%_"));
        // The quote is plain text, but % and _ keep their LIKE meaning: after "5' 50", % takes any
        // run and _ one character, so "5' 500x杯" matches too. A literal search would find only the
        // first name.
        QCOMPARE(form.column(1), (QStringList{odd, QStringLiteral("5' 500x杯")}));
        // Pasted into the SQL text, this keyword would close the string and make the condition
        // true for every row. Bound as a value it is only a name nobody has, hence no rows.
        form.search(QStringLiteral("' OR ''='"));
        QCOMPARE(form.list()->rowCount(), 0);
        // A backslash is a character like any other.
        const QString slashed = QStringLiteral("A\\B杯");
        AddStock(app.context().books(), {{slashed, 1.0, 1.0}, {QStringLiteral("AB杯"), 1.0, 1.0}});
        // If the backslash worked as an escape, this pattern would find "AB杯" instead. The
        // lower-case letters also show that the search ignores case for Latin letters.
        form.search(QStringLiteral("a\\b"));
        QCOMPARE(form.column(1), QStringList{slashed});
    }

    void valuation_data() {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<QList<StockRow>>("rows");
        QTest::addColumn<QString>("shown");
        for (const Engine e : TestEngines()) {
            EngineRow("no stock", e) << QList<StockRow>{} << "留抵金額合計: 0.00";
            EngineRow("only zero quantities", e)
                << QList<StockRow>{{QStringLiteral("甲"), 0.0, 99.0}} << "留抵金額合計: 0.00";
            // The total is the sum of quantity times price: 5 × 10 + (-2) × 10 + 0 × 999 = 30. A
            // negative stock is subtracted, not skipped.
            EngineRow("negative quantity lowers it", e)
                << QList<StockRow>{{QStringLiteral("甲"), 5.0, 10.0},
                                   {QStringLiteral("乙"), -2.0, 10.0},
                                   {QStringLiteral("丙"), 0.0, 999.0}}
                << "留抵金額合計: 30.00";
            EngineRow("grouped", e) << QList<StockRow>{{QStringLiteral("甲"), 1.0, 1234567.5}}
                                    << "留抵金額合計: 1,234,567.50";
            // An empty text in a number column is left from older files; the server refuses it.
            if (e == Engine::File) {
                // The empty text and the null both count as 0, so 3 and 4 pieces add nothing and 1
                // × 10 remains. Neither may spoil the whole total.
                EngineRow("empty price counts 0", e)
                    << QList<StockRow>{{QStringLiteral("甲"), 3.0, QStringLiteral("")},
                                       {QStringLiteral("乙"), 4.0, QVariant()},
                                       {QStringLiteral("丙"), 1.0, 10.0}}
                    << "留抵金額合計: 10.00";
            }
        }
    }
    void valuation() {
        QFETCH(QList<StockRow>, rows);
        QFETCH(QString, shown);
        QFETCH_ENGINE();
        TestAppFolder app(engine);
        AddStock(app.context().books(), rows);
        StockForm form(app.context());
        form.click("Command1");  // answered Cancel
        QList<MessageBox::Shown> boxes = MessageBox::takeShown();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.first().title, QStringLiteral("警告"));
        QCOMPARE(boxes.first().text, QStringLiteral("這樣會耗費大量的運算時間, 您確定嗎?"));
        // A cancelled valuation leaves no log line; only the confirmed run below writes one.
        QCOMPARE(LogLines(app, QStringLiteral("調整--統計留抵金額")), 0);

        // The answer has to be set before the click, since the question is asked and answered
        // while the click is handled.
        MessageBox::setNextAnswer(MessageBox::Answer::Ok);
        form.click("Command1");
        boxes = MessageBox::takeShown();
        // The earlier takeShown emptied the record, so these two are the question and the result
        // from this click alone.
        QCOMPARE(boxes.size(), 2);
        QCOMPARE(boxes.at(1).text, shown);
        QVERIFY(!boxes.at(1).question);
        QCOMPARE(LogLines(app, QStringLiteral("調整--統計留抵金額")), 1);
    }

    void anUpdateShowsInTheListWithoutANewSearch_data() { AddEngineRows(); }
    void anUpdateShowsInTheListWithoutANewSearch() {
        QFETCH_ENGINE();
        TestAppFolder app(engine);
        AddStock(app.context().books(),
                 {{QStringLiteral("紙杯"), 5.0, 2.5}, {QStringLiteral("馬克杯"), 1.0, 120.0}});
        StockForm form(app.context());
        form.click("Command3");  // nothing picked: nothing happens
        QVERIFY(MessageBox::takeShown().isEmpty());

        form.search(QStringLiteral("杯"));
        // Row 1 is 馬克杯, as 紙杯 sorts before it.
        form.pick(1);
        QCOMPARE(form.box("Text2")->text(), QStringLiteral("馬克杯"));
        QCOMPARE(form.box("Text3")->text(), QStringLiteral("1"));
        QCOMPARE(form.box("Text4")->text(), QStringLiteral("120"));
        QCOMPARE(form.box("Text5")->text(), QStringLiteral("大同行"));
        QCOMPARE(form.box("Text6")->text(), QStringLiteral("115-11-02"));
        QCOMPARE(form.box("Text9")->text(), QStringLiteral("AB"));
        QCOMPARE(form.box("Text10")->text(), QStringLiteral("00001234"));
        QCOMPARE(form.box("Text11")->text(), QStringLiteral(" "));
        // Kept before the update because it identifies the row in the database after the name has
        // changed.
        const QString serial = form.list()->text(1, 8);
        QCOMPARE(form.box("Text12")->text(), serial);

        form.box("Text2")->setText(QStringLiteral("馬克杯(大)"));
        form.box("Text3")->setText(QStringLiteral("-4"));
        // The spaces around the price are accepted and dropped: the list then shows "99.5" and the
        // column holds 99.5.
        form.box("Text4")->setText(QStringLiteral(" 99.5 "));
        form.click("Command3");
        QCOMPARE(Texts(MessageBox::takeShown()), QStringList{QStringLiteral("更新完成")});
        QCOMPARE(LogLines(app, QStringLiteral("調整--留抵調整")), 1);
        QCOMPARE(form.list()->rowTexts(1).mid(0, 8),
                 (QStringList{"115-11-02", "馬克杯(大)", "-4", "99.5", "大同行", "AB", "00001234",
                              " "}));
        QCOMPARE(form.list()->text(0, 1), QStringLiteral("紙杯"));
        // After a successful update every edit box is emptied, the serial number included, so no
        // row stays picked.
        for (const char* name :
             {"Text2", "Text3", "Text4", "Text5", "Text6", "Text9", "Text10", "Text11", "Text12"}) {
            QVERIFY2(form.box(name)->text().isEmpty(), name);
        }
        Db db(app.context().books());
        // The server's number columns hold nothing else; SQLite's would take the typed text.
        const QString quantityType =
            engine == Engine::File ? QStringLiteral("typeof(數量)") : QStringLiteral("'real'");
        QSqlQuery q = db.exec(QStringLiteral("SELECT 品名,數量,單價,廠商,出貨日期,%1 "
                                             "FROM 留抵 WHERE 流水號=?")
                                  .arg(quantityType),
                              {serial.toLongLong()});
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("馬克杯(大)"));
        QCOMPARE(q.value(1).toDouble(), -4.0);
        QCOMPARE(q.value(2).toDouble(), 99.5);
        QCOMPARE(q.value(3).toString(), QStringLiteral("大同行"));
        // The single space from AddStock survives the update; it is not trimmed to an empty text.
        QCOMPARE(q.value(4).toString(), QStringLiteral(" "));
        QCOMPARE(q.value(5).toString(), QStringLiteral("real"));
    }

    // In each case the other field is valid, so the message shows which of the two was refused.
    void aQuantityOrPriceThatIsNoNumberIsRefused_data() {
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("quantity in words") << "三"
                                           << "2.5"
                                           << "留抵數必需是數字";
        QTest::newRow("empty quantity") << ""
                                        << "2.5"
                                        << "留抵數必需是數字";
        QTest::newRow("price with unit") << "5"
                                         << "2.5元"
                                         << "單一進價必需是數字";
        QTest::newRow("empty price") << "5"
                                     << ""
                                     << "單一進價必需是數字";
    }
    void aQuantityOrPriceThatIsNoNumberIsRefused() {
        QFETCH(QString, quantity);
        QFETCH(QString, price);
        QFETCH(QString, refusal);
        TestAppFolder app;
        AddStock(app.context().books(), {{QStringLiteral("紙杯"), 5.0, 2.5}});
        StockForm form(app.context());
        form.search(QStringLiteral("紙"));
        form.pick(0);
        // A valid change next to the bad value: since the name stays 紙杯 in the list and the table,
        // the update is refused as a whole and not field by field.
        form.box("Text2")->setText(QStringLiteral("改名"));
        form.box("Text3")->setText(quantity);
        form.box("Text4")->setText(price);
        form.click("Command3");
        QCOMPARE(Texts(MessageBox::takeShown()), QStringList{refusal});
        QCOMPARE(LogLines(app, QStringLiteral("調整--留抵調整")), 0);
        QCOMPARE(form.box("Text2")->text(), QStringLiteral("改名"));  // kept for correcting
        QCOMPARE(form.list()->text(0, 1), QStringLiteral("紙杯"));
        Db db(app.context().books());
        QSqlQuery q = db.exec(QStringLiteral("SELECT 品名,數量,單價 FROM 留抵"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("紙杯"));
        QCOMPARE(q.value(1).toDouble(), 5.0);
        QCOMPARE(q.value(2).toDouble(), 2.5);
    }
};

QTEST_MAIN(StockAdjustTest)
#include "test_stockadjust.moc"
