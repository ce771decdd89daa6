/*
 * Drives the purchase query window through its own widgets, by mouse and keyboard, against a fresh
 * program folder in each test. A test puts purchases into the books, mostly through Purchase and
 * once with a plain INSERT, and opens a QueryForm on the same context. It then compares the lists,
 * the amount boxes, the tables and the log with what went in. MessageBox keeps the preset answer
 * and the list of shown boxes outside the window, so a test sets the answer before the click that
 * asks and empties the list afterwards.
 */
#include <QAbstractButton>
#include <QLineEdit>
#include <QtTest>

#include "common/gui/messagebox.h"
#include "common/gui/reportlist.h"
#include "db/database.h"
#include "db/schema.h"
#include "fixture.h"
#include "purchases/gui/purchasequery.h"
#include "purchases/purchasestore.h"

namespace {

// Stores a purchase of the given items (name, quantity 1, the given price) as the entry window
// does.
void Purchase(const Books& books, const QString& supplier, const QString& date,
              const QString& track, const QString& number,
              const QList<QPair<QString, QString>>& items) {
    PurchaseInput input;
    input.supplier = supplier;
    input.date = date;
    input.track = track;
    input.number = number;
    QStringList amounts;
    for (const auto& [name, price] : items) {
        // With a quantity of 1 the price is also the line's amount, so the same text serves for
        // both and goes into the totals.
        input.items << PurchaseItem{name, QStringLiteral("1"), price, price};
        amounts << price;
    }
    input.rate = QStringLiteral("0.05");
    // The stored amounts come from the program's own rounding. A price of 10.4 is later expected
    // in the list as 10 untaxed, 1 tax and 11 in total.
    const PurchaseTotals totals = ComputePurchaseTotals(amounts, TaxKind::Taxable, input.rate);
    input.untaxed = totals.untaxed;
    input.tax = totals.tax;
    input.total = totals.total;
    // Lets the delete test store the same date, track and number twice.
    input.force = true;
    // A failed QCOMPARE leaves only this helper. The test is marked as failed, but its body goes
    // on with the purchase not stored.
    QCOMPARE(StorePurchase(books, input).outcome, StoreOutcome::Stored);
}

// Holds the shown dialog and reaches its widgets by object name. A name that does not exist gives
// a null pointer, so renaming a widget in the window breaks these tests at run time, not when they
// are built.
class QueryForm {
  public:
    explicit QueryForm(Context& context) : dialog_(context) { dialog_.show(); }
    QWidget& window() { return dialog_; }

    QLineEdit* box(const char* name) { return dialog_.findChild<QLineEdit*>(name); }
    ReportList* purchases() { return dialog_.findChild<ReportList*>(QStringLiteral("ListView1")); }
    ReportList* items() { return dialog_.findChild<ReportList*>(QStringLiteral("ListView2")); }
    void click(const char* name) {
        QTest::mouseClick(dialog_.findChild<QAbstractButton*>(name), Qt::LeftButton);
    }
    // Runs a query with one condition. The boxes keep their text after a query, so without the
    // clearing an earlier condition would narrow the next one as well.
    void query(const char* name, const QString& text) {
        for (const char* b : {"Text12", "Text7", "Text8", "Text9"}) box(b)->clear();
        box(name)->setText(text);
        click("Command3");
    }
    // Reads one column from top to bottom. The columns are date 0, supplier 1, track 2, number 3,
    // untaxed 4, tax 5, total 6 and the hidden serial number 7.
    QStringList column(int c) {
        QStringList texts;
        for (int i = 0; i < purchases()->rowCount(); ++i) texts << purchases()->text(i, c);
        return texts;
    }
    // Untaxed, tax and total of the purchase on show, in that order. They are three empty texts
    // when no purchase is on show.
    QStringList amounts() {
        return {box("Text3")->text(), box("Text4")->text(), box("Text5")->text()};
    }

  private:
    PurchaseQueryDialog dialog_;
};

// For statements that give one number. The result stands before its first row until next() is
// called, so the value can't be read without it.
int Count(const Books& books, const QString& sql) {
    Db db(books);
    QSqlQuery q = db.exec(sql);
    q.next();
    return q.value(0).toInt();
}

int LogLines(const TestAppFolder& app, const QString& message) {
    int count = 0;
    // Adds 1 for a match and 0 otherwise. Comparing the end of the line ignores whatever stands
    // before the message, and the space in front keeps a longer word that merely ends the same way
    // from counting.
    for (const QString& line : app.logLines()) count += line.endsWith(u' ' + message);
    return count;
}

}  // namespace

class PurchaseQueryTest : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void enterInAQueryBoxRunsTheQuery() {
        TestAppFolder app;
        Purchase(app.context().books(), QStringLiteral("甲商行"), QStringLiteral("115-12-01"),
                 QStringLiteral("AB"), QStringLiteral("00000001"),
                 {{QStringLiteral("紙杯"), QStringLiteral("100")}});
        QueryForm form(app.context());
        // A widget gets the keyboard focus only in an active window, so setFocus below needs this
        // wait.
        QVERIFY(QTest::qWaitForWindowActive(&form.window()));
        form.box("Text9")->setFocus();
        // Part of a number is enough: 0001 finds 00000001.
        QTest::keyClicks(form.box("Text9"), "0001");
        QTest::keyClick(form.box("Text9"), Qt::Key_Return);
        QCOMPARE(form.purchases()->rowCount(), 1);
        // Exactly one line shows that Enter ran the query once, and not a second time through a
        // button.
        QCOMPARE(LogLines(app, QStringLiteral("進項--查詢")), 1);
    }

    void oneTrackLetterFindsEveryPurchaseWithIt() {
        TestAppFolder app;
        Purchase(app.context().books(), QStringLiteral("甲商行"), QStringLiteral("115-12-01"),
                 QStringLiteral("AB"), QStringLiteral("00000001"),
                 {{QStringLiteral("紙杯"), QStringLiteral("100")}});
        Purchase(app.context().books(), QStringLiteral("乙商行"), QStringLiteral("114-02-03"),
                 QStringLiteral("CA"), QStringLiteral("00000002"),
                 {{QStringLiteral("筆"), QStringLiteral("10.4")}});
        // A purchase without a supplier must still be found when the supplier box is left empty.
        Purchase(app.context().books(), QString(), QStringLiteral("113-05-06"),
                 QStringLiteral("QA"), QStringLiteral("00000003"),
                 {{QStringLiteral("紙"), QStringLiteral("1")}});
        Purchase(app.context().books(), QStringLiteral("丙商行"), QStringLiteral("115-12-01"),
                 QStringLiteral("XY"), QStringLiteral("00000004"),
                 {{QStringLiteral("墨"), QStringLiteral("1")}});
        QueryForm form(app.context());
        form.click("Command3");  // every box empty: nothing happens
        QCOMPARE(form.purchases()->rowCount(), 0);
        QCOMPARE(LogLines(app, QStringLiteral("進項--查詢")), 0);

        form.query("Text8", QStringLiteral("a"));
        // A small a finds the letter in either place, in AB as in CA, and leaves out XY. The rows
        // come as they were stored: the dates fall here, while in
        // aClickedEntryIsTheOneShownAndDeleted they rise.
        QCOMPARE(form.column(2), (QStringList{"AB", "CA", "QA"}));
        QCOMPARE(form.purchases()->rowTexts(1).mid(0, 7),
                 (QStringList{"114-02-03", "乙商行", "CA", "00000002", "10", "1", "11"}));
        // The hidden column carries the purchase's serial number, which the delete test uses to
        // look the row up in the table.
        QVERIFY(form.purchases()->isColumnHidden(7));
        QVERIFY(!form.purchases()->text(0, 7).isEmpty());
        // The search ignores case without rewriting what the user typed.
        QCOMPARE(form.box("Text8")->text(), QStringLiteral("a"));
        QCOMPARE(LogLines(app, QStringLiteral("進項--查詢")), 1);
        // The details follow the selected entry.
        QCOMPARE(form.items()->rowTexts(0), (QStringList{"紙杯", "1", "100", "100"}));
        QCOMPARE(form.amounts(), (QStringList{"100", "5", "105"}));
        // Row 2 is the purchase with track QA, whose only item costs 1. Until here the first row
        // was selected by the query itself.
        form.purchases()->selectRow(2);
        QCOMPARE(form.items()->rowTexts(0), (QStringList{"紙", "1", "1", "1"}));
        QCOMPARE(form.box("Text6")->text(), form.purchases()->text(2, 7));

        // The start of a date is enough too, and finds the first and the fourth purchase, both of
        // 115-12-01.
        form.query("Text7", QStringLiteral("115-12"));
        QCOMPARE(form.column(3), (QStringList{"00000001", "00000004"}));
        form.query("Text12", QStringLiteral("乙"));
        QCOMPARE(form.column(1), QStringList{QStringLiteral("乙商行")});
        // No stored number contains a 9. The details of the purchase found before must go with the
        // list, or they would seem to belong to this query.
        form.query("Text9", QStringLiteral("9"));
        QCOMPARE(form.purchases()->rowCount(), 0);
        QCOMPARE(form.items()->rowCount(), 0);
        QCOMPARE(form.amounts(), (QStringList{"", "", ""}));
        // Four queries had a condition: a, 115-12, 乙 and 9. The one without a result counts, the
        // one with empty boxes does not.
        QCOMPARE(LogLines(app, QStringLiteral("進項--查詢")), 4);
    }

    void quotesAreFoundAndWildcardsActAsWildcards() {
        TestAppFolder app;
        Purchase(app.context().books(), QStringLiteral("O'Neil 100%_商行"),
                 QStringLiteral("115-12-01"), QStringLiteral("AB"), QStringLiteral("00000001"),
                 {{QStringLiteral("杯"), QStringLiteral("1")}});
        Purchase(app.context().books(), QStringLiteral("O'Neil 1000x商行"),
                 QStringLiteral("115-12-01"), QStringLiteral("AB"), QStringLiteral("00000002"),
                 {{QStringLiteral("杯"), QStringLiteral("1")}});
        Purchase(app.context().books(), QStringLiteral("Neil"), QStringLiteral("115-12-01"),
                 QStringLiteral("AB"), QStringLiteral("00000003"),
                 {{QStringLiteral("杯"), QStringLiteral("1")}});
        QueryForm form(app.context());
        // As plain text this would find only the first supplier. As wildcards, % takes any run of
        // characters and _ exactly one, so 1000x matches as well.
        form.query("Text12", QStringLiteral("O'Neil 100%_"));
        QCOMPARE(form.column(1), (QStringList{"O'Neil 100%_商行", "O'Neil 1000x商行"}));
        // The quote must reach the database as data; within a quoted SQL text it would end the
        // text early.
        form.query("Text12", QStringLiteral("'"));
        QCOMPARE(form.purchases()->rowCount(), 2);
        // No supplier contains this text, so nothing is found. Read as SQL, the 1=1 would have
        // listed all three purchases.
        form.query("Text12", QStringLiteral("' OR 1=1 --"));
        QCOMPARE(form.purchases()->rowCount(), 0);
    }

    void detailsShowOnlyNamedItems() {
        TestAppFolder app;
        // Names in slots 1 and 3 only; slot 5 holds NULL.
        const QHash<QString, QVariant> set{{QStringLiteral("品名1"), QStringLiteral("紙杯")},
                                           {QStringLiteral("品名3"), QStringLiteral("馬克杯")},
                                           {QStringLiteral("品名5"), QVariant()},
                                           {QStringLiteral("數量3"), 2.0},
                                           {QStringLiteral("單價3"), 12.5},
                                           {QStringLiteral("金額3"), 25.0},
                                           {QStringLiteral("字軌"), QStringLiteral("ZZ")},
                                           {QStringLiteral("含稅"), 1050.0}};
        const QStringList columns = PurchaseColumns();
        QVariantList values;
        for (const QString& c : columns) {
            // The first six columns, the item names, the tax kind and the supplier's number are
            // texts and default to an empty one; the other columns default to 0.
            const bool text = columns.indexOf(c) < 6 || c.startsWith(QStringLiteral("品名")) ||
                              c == QStringLiteral("稅別") || c == QStringLiteral("廠商統編");
            // The default is used only for a column missing from the set. 品名5 is in it with an
            // empty QVariant, so that one is bound as NULL. The values must keep the order of the
            // columns, because the placeholders go by position.
            values << set.value(c, text ? QVariant(QStringLiteral("")) : QVariant(0.0));
        }
        {
            Db db(app.context().books());
            db.exec(QStringLiteral("INSERT INTO 進項 (%1) VALUES (%2)")
                        .arg(ColumnList(columns), Placeholders(columns.size())),
                    values);
        }
        QueryForm form(app.context());
        form.query("Text8", QStringLiteral("ZZ"));
        QCOMPARE(form.purchases()->rowCount(), 1);
        QCOMPARE(form.items()->rowCount(), 2);
        // The second row comes from slot 3, so unnamed slots leave no gap in the list. Slot 1 has
        // a name but no numbers and still appears, with zeros.
        QCOMPARE(form.items()->rowTexts(0), (QStringList{"紙杯", "0", "0", "0"}));
        QCOMPARE(form.items()->rowTexts(1), (QStringList{"馬克杯", "2", "12.5", "25"}));
        // The amounts are shown as stored. The total stays 1050 although the untaxed amount and
        // the tax are 0.
        QCOMPARE(form.amounts(), (QStringList{"0", "0", "1050"}));
    }

    void deletingRemovesThePurchaseAndExactlyItsStock() {
        TestAppFolder app;
        const QString date = QStringLiteral("115-12-01");
        Purchase(app.context().books(), QStringLiteral("甲"), date, QStringLiteral("AB"),
                 QStringLiteral("00000001"),
                 {{QStringLiteral("紙杯"), QStringLiteral("5")},
                  {QStringLiteral("馬克杯"), QStringLiteral("50")}});
        // A forced repeat of the same invoice on the same date.
        Purchase(app.context().books(), QStringLiteral("甲"), date, QStringLiteral("AB"),
                 QStringLiteral("00000001"), {{QStringLiteral("保溫杯"), QStringLiteral("80")}});
        // The same invoice number on another date, and another invoice on the same date.
        Purchase(app.context().books(), QStringLiteral("甲"), QStringLiteral("115-11-30"),
                 QStringLiteral("AB"), QStringLiteral("00000001"),
                 {{QStringLiteral("筆"), QStringLiteral("1")}});
        Purchase(app.context().books(), QStringLiteral("乙"), date, QStringLiteral("CD"),
                 QStringLiteral("00000001"), {{QStringLiteral("紙"), QStringLiteral("2")}});
        {
            Db db(app.context().books());  // sales have already taken some of the stock
            // The quantity no longer matches the purchase, so the delete can't find this stock row
            // by its amount and must take it out even below zero.
            db.exec(QStringLiteral("UPDATE 留抵 SET 數量=-3 WHERE 品名='紙杯'"));
        }
        QueryForm form(app.context());
        form.query("Text9", QStringLiteral("00000001"));
        QCOMPARE(form.purchases()->rowCount(), 4);

        // No answer was set beforehand, which counts as Cancel: the question appears, but the
        // table and the log stay as they were.
        form.click("Command4");  // answered Cancel
        const QList<MessageBox::Shown> asked = MessageBox::takeShown();
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.first().title, QStringLiteral("刪除警告"));
        QCOMPARE(asked.first().text, QStringLiteral("確定要刪除畫面上這張進貨發票？"));
        QVERIFY(asked.first().question);
        QCOMPARE(Count(app.context().books(), QStringLiteral("SELECT COUNT(*) FROM 進項")), 4);
        QCOMPARE(LogLines(app, QStringLiteral("進項--刪除")), 0);

        // Read before the delete, since row 0 is another purchase afterwards.
        const QString deleted = form.purchases()->text(0, 7);
        // The question comes up within the click, so its answer has to be waiting by then.
        MessageBox::setNextAnswer(MessageBox::Answer::Ok);
        form.click("Command4");
        MessageBox::takeShown();
        QCOMPARE(Count(app.context().books(),
                       QStringLiteral("SELECT COUNT(*) FROM 進項 WHERE 流水號=") + deleted),
                 0);
        QCOMPARE(Count(app.context().books(), QStringLiteral("SELECT COUNT(*) FROM 進項")), 3);
        Db db(app.context().books());
        QSqlQuery left = db.exec(QStringLiteral("SELECT 品名 FROM 留抵 ORDER BY 流水號"));
        QStringList names;
        while (left.next()) names << left.value(0).toString();
        // 筆 stays because of its date and 紙 because of its track. The forced repeat shares date,
        // track and number with the deleted purchase: its 保溫杯 is not among the stock left, though
        // its purchase row remains.
        QCOMPARE(names, (QStringList{"筆", "紙"}));
        QCOMPARE(LogLines(app, QStringLiteral("進項--刪除")), 1);
        // The list moves on to the next purchase and shows it.
        QCOMPARE(form.purchases()->rowCount(), 3);
        QCOMPARE(form.box("Text6")->text(), form.purchases()->text(0, 7));
        QCOMPARE(form.items()->rowTexts(0).first(), QStringLiteral("保溫杯"));
    }

    void aClickedEntryIsTheOneShownAndDeleted() {
        TestAppFolder app;
        Purchase(app.context().books(), QStringLiteral("甲"), QStringLiteral("115-12-01"),
                 QStringLiteral("AB"), QStringLiteral("00000001"),
                 {{QStringLiteral("紙杯"), QStringLiteral("5")},
                  {QStringLiteral("杯蓋"), QStringLiteral("1")}});
        Purchase(app.context().books(), QStringLiteral("乙"), QStringLiteral("115-12-02"),
                 QStringLiteral("CD"), QStringLiteral("00000002"),
                 {{QStringLiteral("墨水"), QStringLiteral("30")}});
        QueryForm form(app.context());
        form.query("Text7", QStringLiteral("115-12"));
        QCOMPARE(form.purchases()->rowCount(), 2);
        QCOMPARE(form.items()->rowTexts(0).first(), QStringLiteral("紙杯"));

        ReportList* list = form.purchases();
        // The rectangle is in the viewport's coordinates, so the click goes to the viewport and
        // not to the list around it.
        const QRect second = list->visualItemRect(list->row(1));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second.center());
        // The first purchase had two items and this one has one, so a row left over from before
        // would show.
        QCOMPARE(form.items()->rowCount(), 1);
        QCOMPARE(form.items()->rowTexts(0).first(), QStringLiteral("墨水"));
        QCOMPARE(form.box("Text6")->text(), list->text(1, 7));

        MessageBox::setNextAnswer(MessageBox::Answer::Ok);
        form.click("Command4");
        MessageBox::takeShown();
        // Exactly the clicked purchase went, with its stock; the other keeps all of its own.
        Db db(app.context().books());
        QSqlQuery purchases = db.exec(QStringLiteral("SELECT 廠商 FROM 進項"));
        // The first next() must find a row and the second must not, which proves that one purchase
        // is left.
        QVERIFY(purchases.next());
        QCOMPARE(purchases.value(0).toString(), QStringLiteral("甲"));
        QVERIFY(!purchases.next());
        QSqlQuery stock = db.exec(QStringLiteral("SELECT 品名 FROM 留抵 ORDER BY 流水號"));
        QStringList names;
        while (stock.next()) names << stock.value(0).toString();
        QCOMPARE(names, (QStringList{"紙杯", "杯蓋"}));
        QCOMPARE(list->rowCount(), 1);
        QCOMPARE(form.items()->rowTexts(0).first(), QStringLiteral("紙杯"));
    }

    void deletingTheLastEntryEmptiesEverything() {
        TestAppFolder app;
        Purchase(app.context().books(), QStringLiteral("甲"), QStringLiteral("115-12-01"),
                 QStringLiteral("AB"), QStringLiteral("00000001"),
                 {{QStringLiteral("紙杯"), QStringLiteral("5")}});
        QueryForm form(app.context());
        form.query("Text8", QStringLiteral("AB"));
        MessageBox::setNextAnswer(MessageBox::Answer::Ok);
        form.click("Command4");
        QCOMPARE(form.purchases()->rowCount(), 0);
        QCOMPARE(form.items()->rowCount(), 0);
        QCOMPARE(form.amounts(), (QStringList{"", "", ""}));
        QCOMPARE(form.box("Text6")->text(), QString());
        QCOMPARE(Count(app.context().books(), QStringLiteral("SELECT COUNT(*) FROM 留抵")), 0);
        // Takes away the question already answered, so that the check below sees only what the
        // second click brings up.
        MessageBox::takeShown();
        form.click("Command4");  // nothing left: no question
        QVERIFY(MessageBox::takeShown().isEmpty());
    }
};

// The tests open real windows and need the application object this main creates. The moc file is
// included after the class because Q_OBJECT stands in a .cpp file.
QTEST_MAIN(PurchaseQueryTest)
#include "test_purchasequery.moc"
