/*
 * Drives the invoice correction window as an operator would and checks three things after each
 * action: what the window shows, what the sales table holds and what the log says. InsertRow puts
 * invoices straight into the table, Form builds the window on the same context and works its
 * controls by object name, and Table reads the rows back without going through the window. Rows
 * must be in place before a period is listed, because listing is what fills the list and loads the
 * first invoice into the boxes. The last two tests go through the main window instead, where the
 * correction window is modal and has to be worked from a timer.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include "app/mainwindow.h"
#include "book/gui/correctiondialog.h"
#include "common/gui/messagebox.h"
#include "common/gui/reportlist.h"
#include "common/gui/statusicon.h"
#include "core/settings.h"
#include "db/database.h"
#include "db/schema.h"
#include "fixture.h"
#include "issuing/gui/invoicescreen.h"

namespace {

// One text serves refused saves and refused creates alike, so a test tells the causes apart by its
// setup and not by the message.
const QString kRefused = QStringLiteral("資料錯誤, 命令無法執行");

// The edit boxes of the window and the columns they hold, as the operator's manual lists them.
const QList<std::pair<const char*, const char*>>& BoxColumns() {
    // Box numbers don't follow column order (單價1 is Text17 but 單價2 is Text32), so the pairs have
    // to be spelled out. The serial number in Text1 and the status in Combo1 are left out, and
    // tests check those two separately. The column names are UTF-8 bytes and need
    // QString::fromUtf8 before use.
    static const QList<std::pair<const char*, const char*>> boxes{
        {"Text30", "年度"},     {"Text31", "月份"},     {"Text26", "發票日期"}, {"Text27", "字軌"},
        {"Text28", "發票八碼"}, {"Text23", "抬頭1"},    {"Text24", "抬頭2"},    {"Text25", "抬頭3"},
        {"Text33", "客戶名稱"}, {"Text34", "客戶統編"}, {"Text5", "客戶編號"},  {"Text4", "品名1"},
        {"Text6", "品名2"},     {"Text7", "品名3"},     {"Text8", "品名4"},     {"Text9", "品名5"},
        {"Text10", "品名6"},    {"Text39", "成本1"},    {"Text40", "成本2"},    {"Text41", "成本3"},
        {"Text42", "成本4"},    {"Text43", "成本5"},    {"Text44", "成本6"},    {"Text11", "數量1"},
        {"Text12", "數量2"},    {"Text13", "數量3"},    {"Text14", "數量4"},    {"Text15", "數量5"},
        {"Text16", "數量6"},    {"Text17", "單價1"},    {"Text32", "單價2"},    {"Text35", "單價3"},
        {"Text36", "單價4"},    {"Text37", "單價5"},    {"Text38", "單價6"},    {"Text3", "小計1"},
        {"Text51", "小計2"},    {"Text52", "小計3"},    {"Text53", "小計4"},    {"Text54", "小計5"},
        {"Text55", "小計6"},    {"Text45", "編號1"},    {"Text46", "編號2"},    {"Text47", "編號3"},
        {"Text48", "編號4"},    {"Text49", "編號5"},    {"Text50", "編號6"},    {"Text21", "備註1"},
        {"Text22", "備註2"},    {"Text20", "未稅"},     {"Text19", "稅金"},     {"Text18", "含稅"},
        {"Text56", "稅率"},
    };
    return boxes;
}

// Inserts a sales row; the given columns override a plain issued invoice of 115 11-12.
void InsertRow(TestAppFolder& app, const QString& number, const QVariantMap& columns = {}) {
    QVariantMap row{{QStringLiteral("年度"), QStringLiteral("115")},
                    {QStringLiteral("月份"), QStringLiteral("11-12")},
                    {QStringLiteral("發票日期"), QStringLiteral("115-12-01")},
                    {QStringLiteral("字軌"), QStringLiteral("WW")},
                    {QStringLiteral("發票八碼"), number},
                    {QStringLiteral("客戶名稱"), QStringLiteral("大華公司")},
                    {QStringLiteral("未稅"), 100.0},
                    {QStringLiteral("稅金"), 5.0},
                    {QStringLiteral("狀態"), QStringLiteral("應稅")}};
    // Inserting under an existing key replaces its value, so a caller's column wins over the
    // default above, including 發票八碼 over the number argument.
    for (auto it = columns.begin(); it != columns.end(); ++it) row.insert(it.key(), it.value());
    Db db(app.context().books());
    // QMap returns keys() and values() in the same key order, so the n-th placeholder receives the
    // value of the n-th column listed.
    db.exec(QStringLiteral("INSERT INTO 銷項 (%1) VALUES (%2)")
                .arg(ColumnList(row.keys()), Placeholders(row.size())),
            row.values());
}

// Every column of every row, by serial number.
QMap<qlonglong, QStringList> Table(TestAppFolder& app) {
    Db db(app.context().books());
    // The serial number is selected first, which moves the sales columns to result positions 1 and
    // up.
    QSqlQuery query = db.exec(QStringLiteral("SELECT 流水號,") + ColumnList(SalesColumns()) +
                              QStringLiteral(" FROM 銷項"));
    QMap<qlonglong, QStringList> rows;
    while (query.next()) {
        QStringList texts;
        // Starting at 1 skips the serial number, so texts[i - 1] belongs to SalesColumns()[i - 1].
        // Column() depends on that alignment.
        for (int i = 1; i <= SalesColumns().size(); ++i) texts << TextOf(query.value(i));
        rows.insert(query.value(0).toLongLong(), texts);
    }
    return rows;
}

// An unknown column gives index -1, and QList::value answers that with an empty string. A misspelt
// name therefore reads as an empty column and doesn't crash; the same goes for a row that Table()
// didn't find.
QString Column(const QStringList& row, const QString& column) {
    return row.value(SalesColumns().indexOf(column));
}

int LogCount(const TestAppFolder& app, const QString& message) {
    int count = 0;
    // Each match adds true as 1. The space put before the message means it must follow a blank in
    // the line, so the tail of a longer word isn't counted.
    for (const QString& line : app.logLines()) count += line.endsWith(u' ' + message);
    return count;
}

QImage IconImage(const QIcon& icon) {
    // QIcon has no equality operator, so icons are compared as the pixels they draw at 16 by 16.
    return icon.pixmap(16, 16).toImage();
}

// The invoice screen opens on that number of 115 11-12 WW.
void ScreenOn(TestAppFolder& app, const QString& number) {
    AppSettingsRecord s = app.context().settings();
    s.CurrentYear = QStringLiteral("115");
    s.CurrentPeriod = QStringLiteral("11-12");
    s.CurrentTrack = QStringLiteral("WW");
    s.CurrentNumber = number;
    // A QCOMPARE that fails here returns from this helper only; the calling test runs on, already
    // marked as failed.
    QCOMPARE(app.context().saveSettings(s), QString());
}

// Once the correction window opens over its owner: lists the period, gives the first invoice a
// new customer name, saves and closes. `seen` names the window met.
void RenameFirstCustomerWhenOpened(const QWidget* owner, QString* seen) {
    // The zero timer fires once an event loop runs, which is the modal window's own loop. It must
    // be set before the click that opens the window, because that click doesn't return until the
    // window closes. `seen` has to outlive the timer.
    QTimer::singleShot(0, [owner, seen] {
        auto* form10 = qobject_cast<CorrectionDialog*>(QApplication::activeModalWidget());
        // With no correction window up, `seen` stays empty and the caller's comparison with Form10
        // fails.
        if (!form10) return;
        *seen = form10->objectName() + (form10->parentWidget() == owner ? "" : " not owned");
        // Listing comes before typing because it loads the first invoice into the boxes and would
        // overwrite a name typed earlier.
        form10->findChild<QAbstractButton*>(QStringLiteral("Command2"))->click();
        form10->findChild<QLineEdit*>(QStringLiteral("Text33"))
            ->setText(QStringLiteral("新客戶名"));
        form10->findChild<QAbstractButton*>(QStringLiteral("Command1"))->click();
        // Closing ends the modal loop and lets the click in the test return.
        form10->close();
    });
}

// Holds a shown correction window and reaches its controls by object name. The window uses the
// context of the given TestAppFolder, so the folder must be declared before the Form and thus be
// destroyed after it.
class Form {
  public:
    explicit Form(TestAppFolder& app) : dialog_(app.context()) { dialog_.show(); }

    CorrectionDialog& dialog() { return dialog_; }
    QLineEdit* box(const char* name) {
        auto* found = dialog_.findChild<QLineEdit*>(QString::fromLatin1(name));
        // A misspelt box name stops the whole run with the name in the message, rather than
        // crashing later on a null pointer.
        if (!found) qFatal("no box %s", name);
        return found;
    }
    QString text(const char* name) { return box(name)->text(); }
    QComboBox* combo(const char* name) {
        return dialog_.findChild<QComboBox*>(QString::fromLatin1(name));
    }
    ReportList* list() { return dialog_.findChild<ReportList*>(QStringLiteral("ListView1")); }
    void click(const char* name) {
        // Sends a real press and release to the button, so the click takes the same way in as the
        // operator's.
        QTest::mouseClick(dialog_.findChild<QAbstractButton*>(QString::fromLatin1(name)),
                          Qt::LeftButton);
    }
    void listPeriod(const QString& year, const QString& period) {
        box("Text2")->setText(year);
        combo("Combo2")->setCurrentText(period);
        click("Command2");
    }
    QStringList numbers() {
        QStringList texts;
        // Column 4 is the invoice number: a row reads 115, 11-12, 115-12-01, WW, 00000001 from
        // column 0 on.
        for (int i = 0; i < list()->rowCount(); ++i) texts << list()->text(i, 4);
        return texts;
    }
    // Covers the invoice boxes only. Text2 and Combo2 choose the period to list and stay filled.
    // For the status, empty means the word 空白 and not an empty text.
    bool everyBoxEmpty() {
        for (const auto& [name, column] : BoxColumns()) {
            if (!text(name).isEmpty()) return false;
        }
        return text("Text1").isEmpty() && combo("Combo1")->currentText() == u"空白";
    }
    // Clicks a button whose question is answered as given; returns the boxes shown.
    QList<MessageBox::Shown> answer(const char* name, MessageBox::Answer answer) {
        // Boxes left from earlier steps are dropped first, so the returned list holds only what
        // this click raised. The answer must be set before the click, since the question is asked
        // and answered inside it.
        MessageBox::takeShown();
        MessageBox::setNextAnswer(answer);
        click(name);
        return MessageBox::takeShown();
    }

  private:
    CorrectionDialog dialog_;
};

}  // namespace

// Each test makes its own TestAppFolder and inserts its own rows; the row counts and log counts
// rely on nothing being left over from another test.
class CorrectionTest : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void opensOnTodaysPeriodWithNothingLoaded() {
        // The day 115-03-09 falls in March, so the two-month period offered at the start must be
        // 03-04, one of the six in a year.
        TestAppFolder app(QStringLiteral("115-03-09"));
        InsertRow(app, QStringLiteral("00000001"));
        Form form(app);
        QCOMPARE(form.dialog().objectName(), QStringLiteral("Form10"));
        QCOMPARE(form.dialog().windowTitle(), QStringLiteral("發票資料修正"));
        QCOMPARE(form.text("Text2"), QStringLiteral("115"));
        QCOMPARE(form.combo("Combo2")->currentText(), QStringLiteral("03-04"));
        QCOMPARE(form.combo("Combo2")->count(), 6);
        QCOMPARE(form.list()->rowCount(), 0);
        QVERIFY(form.everyBoxEmpty());
        // Five is the resting size of the status list; an invoice with a word outside them adds to
        // it only while that invoice is loaded.
        QCOMPARE(form.combo("Combo1")->count(), 5);
        // The serial number is what ties the boxes to a stored row, so it can be read but not
        // typed over.
        QVERIFY(form.box("Text1")->isReadOnly());
        // The serial number column holds its value out of sight.
        QVERIFY(form.list()->isColumnHidden(10));
        QCOMPARE(form.list()->headerItem()->text(10), QStringLiteral("流水號"));
    }

    void emptyPeriodRefusesSaveAndIgnoresCreateAndDelete() {
        TestAppFolder app;
        // The only row lies in another period: the listing comes up empty while the table is not,
        // so a stray create or delete would show in the row count below.
        InsertRow(app, QStringLiteral("00000001"),
                  {{QStringLiteral("月份"), QStringLiteral("09-10")}});
        Form form(app);
        form.listPeriod(QStringLiteral("115"), QStringLiteral("11-12"));
        QCOMPARE(form.list()->rowCount(), 0);
        QVERIFY(form.everyBoxEmpty());
        QCOMPARE(LogCount(app, QStringLiteral("資料修正--列出115年11-12月份")), 1);

        for (const char* button : {"Command5", "Command6"}) {
            // Neither button even asks its question when no invoice is loaded, and neither leaves
            // a log line.
            QVERIFY(form.answer(button, MessageBox::Answer::Ok).isEmpty());
        }
        const QList<MessageBox::Shown> shown = form.answer("Command1", MessageBox::Answer::Ok);
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().text, kRefused);
        QCOMPARE(Table(app).size(), 1);
        // The log records the attempt to save, although the save was refused.
        QCOMPARE(LogCount(app, QStringLiteral("資料修正--儲存")), 1);
        QCOMPARE(LogCount(app, QStringLiteral("資料修正--建立")), 0);
        QCOMPARE(LogCount(app, QStringLiteral("資料修正--刪除")), 0);
    }

    void listsThePeriodByNumberWithStatusIcons() {
        TestAppFolder app;
        // Inserted in the order 3, 1, 2, so the sorted result can't come from insertion order.
        // Number 4 has the right period but the year 114 and must stay off the list.
        InsertRow(app, QStringLiteral("00000003"),
                  {{QStringLiteral("狀態"), QStringLiteral("作廢")}});
        InsertRow(app, QStringLiteral("00000001"),
                  {{QStringLiteral("客戶統編"), QStringLiteral("12345676")},
                   {QStringLiteral("未稅"), 1234.5}});
        InsertRow(app, QStringLiteral("00000002"),
                  {{QStringLiteral("狀態"), QStringLiteral("退回")}});
        InsertRow(app, QStringLiteral("00000004"),
                  {{QStringLiteral("年度"), QStringLiteral("114")}});
        Form form(app);
        form.listPeriod(QStringLiteral("115"), QStringLiteral("11-12"));
        QCOMPARE(form.numbers(), (QStringList{"00000001", "00000002", "00000003"}));
        const QStringList first = form.list()->rowTexts(0);
        // Numbers show without padding: 1234.5 stays as it is and the stored 5.0 becomes 5.
        QCOMPARE(first.mid(0, 10), (QStringList{"115", "11-12", "115-12-01", "WW", "00000001",
                                                "大華公司", "12345676", "1234.5", "5", "應稅"}));
        QCOMPARE(first.at(10), form.text("Text1"));
        QCOMPARE(form.list()->selectedRow(), 0);
        QCOMPARE(form.text("Text28"), QStringLiteral("00000001"));

        const auto icon = [&](int row) { return IconImage(form.list()->row(row)->icon(0)); };
        QCOMPARE(icon(0), IconImage(InvoiceStatusIcon(QStringLiteral("應稅"))));
        QCOMPARE(icon(2), IconImage(InvoiceStatusIcon(QStringLiteral("作廢"))));
        // A status outside the five words: a picture of its own, and its text kept on save.
        QCOMPARE(icon(1), IconImage(InvoiceStatusIcon(QString())));
        // The picture for an unknown status must differ from all the known ones, or the operator
        // couldn't tell it apart.
        for (const QString& word : InvoiceStatusWords()) {
            QVERIFY(icon(1) != IconImage(InvoiceStatusIcon(word)));
        }
        form.list()->selectRow(1);
        QCOMPARE(form.combo("Combo1")->currentText(), QStringLiteral("退回"));
        // Saving reads the list again, but the number is unchanged, so the invoice is still in row
        // 1 for the next check.
        QCOMPARE(form.answer("Command1", MessageBox::Answer::Ok).size(), 0);
        QCOMPARE(form.list()->rowTexts(1).at(9), QStringLiteral("退回"));
        // Moving on drops the odd word from the status list again.
        form.list()->selectRow(2);
        QCOMPARE(form.combo("Combo1")->count(), 5);
        QCOMPARE(form.combo("Combo1")->currentText(), QStringLiteral("作廢"));
    }

    void badListingYearKeepsTheList() {
        TestAppFolder app;
        InsertRow(app, QStringLiteral("00000001"));
        InsertRow(app, QStringLiteral("00000002"));
        Form form(app);
        form.listPeriod(QStringLiteral("115"), QStringLiteral("11-12"));
        form.list()->selectRow(1);
        // An edit that is never saved: a refused listing keeps the rows and the selected invoice
        // but loads its boxes afresh, so this text is gone afterwards. Only the first year in the
        // loop meets the edit.
        form.box("Text33")->setText(QStringLiteral("未存的修改"));
        for (const QString& year : {QStringLiteral("89"), QStringLiteral("201"), QString("abc")}) {
            // listPeriod doesn't clear the record of shown boxes, so each round has to start from
            // an empty one.
            MessageBox::takeShown();
            form.listPeriod(year, QStringLiteral("11-12"));
            const QList<MessageBox::Shown> shown = MessageBox::takeShown();
            QCOMPARE(shown.size(), 1);
            QCOMPARE(shown.first().text, QStringLiteral("年度不正確"));
            QCOMPARE(form.numbers(), (QStringList{"00000001", "00000002"}));
            QCOMPARE(form.text("Text28"), QStringLiteral("00000002"));
            QCOMPARE(form.text("Text33"), QStringLiteral("大華公司"));
        }
    }

    // Every box shows its own column, and a save writes every box back to its own column.
    void everyBoxRoundTripsItsColumn() {
        TestAppFolder app;
        QVariantMap stored;
        int n = 0;
        for (const QString& column : SalesColumns()) {
            ++n;
            if (IsNumberColumn(column)) {
                // The running count makes each number distinct and the text columns carry their
                // own name, as in 抬頭1值, so a box tied to the wrong column can't pass. The half
                // also shows that fractions survive.
                stored.insert(column, n + 0.5);
            } else if (column != u"狀態") {
                stored.insert(column, column + QStringLiteral("值"));
            }
        }
        // Year and period must be real values or the listing wouldn't find the row, and the status
        // must be one the combo offers.
        stored.insert(QStringLiteral("年度"), QStringLiteral("115"));
        stored.insert(QStringLiteral("月份"), QStringLiteral("11-12"));
        stored.insert(QStringLiteral("狀態"), QStringLiteral("免稅"));
        // The map also holds 發票八碼, so the stored number is 發票八碼值 and not the one passed here.
        InsertRow(app, QStringLiteral("00000001"), stored);
        Form form(app);
        form.listPeriod(QStringLiteral("115"), QStringLiteral("11-12"));
        for (const auto& [name, column] : BoxColumns()) {
            QCOMPARE(form.text(name), TextOf(stored.value(QString::fromUtf8(column))));
        }
        QCOMPARE(form.combo("Combo1")->currentText(), QStringLiteral("免稅"));

        // New values, with quotes and a semicolon that must land as typed.
        n = 0;
        for (const auto& [name, column] : BoxColumns()) {
            const QString word = QString::fromUtf8(column);
            ++n;
            // Year and period stay as they are so that the saved row remains in the listed period
            // and can be loaded again. The count goes up before the skip, which keeps n equal to
            // the box's place in the list: Text11 is the 24th and gets -24.25.
            if (word == u"月份" || word == u"年度") continue;
            form.box(name)->setText(IsNumberColumn(word)
                                        ? QString::number(-n) + QStringLiteral(".25")
                                        : QStringLiteral("O'Neil\"; DROP TABLE x;--") + word);
        }
        form.combo("Combo1")->setCurrentText(QStringLiteral("零稅"));
        // Taken before the save, because the save reloads the boxes and the row is looked up by
        // this number afterwards.
        const qlonglong serial = form.text("Text1").toLongLong();
        QVERIFY(form.answer("Command1", MessageBox::Answer::Ok).isEmpty());

        const QStringList row = Table(app).value(serial);
        n = 0;
        // Walks the same list with the same counting as the typing loop, so the expected value is
        // worked out again for each box. It reads from the table, so text merely left in a box
        // doesn't pass.
        for (const auto& [name, column] : BoxColumns()) {
            const QString word = QString::fromUtf8(column);
            ++n;
            if (word == u"月份" || word == u"年度") continue;
            QCOMPARE(Column(row, word), IsNumberColumn(word)
                                            ? QString::number(-n) + QStringLiteral(".25")
                                            : QStringLiteral("O'Neil\"; DROP TABLE x;--") + word);
        }
        QCOMPARE(Column(row, QStringLiteral("狀態")), QStringLiteral("零稅"));
        QCOMPARE(LogCount(app, QStringLiteral("資料修正--儲存")), 1);
        // The list was read again and its first entry loaded.
        QCOMPARE(form.text("Text1"), QString::number(serial));
        QCOMPARE(form.text("Text33"), Column(row, QStringLiteral("客戶名稱")));
    }

    void saveRefusalsWriteNothing_data() {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::newRow("word in a quantity box") << "Text11" << QStringLiteral("三個");
        QTest::newRow("empty price box") << "Text17" << QString();
        // 1e40 is a well-formed number, so it must be refused for its size and not for its form.
        QTest::newRow("customer code out of range") << "Text5" << QStringLiteral("1e40");
        // Changing WW to XX on the first row would give it the same track and number as the
        // second. The next case shows that the comparison ignores letter case.
        QTest::newRow("track of another row with the number") << "Text27" << QStringLiteral("XX");
        QTest::newRow("the same in lower case") << "Text27" << QStringLiteral("xx");
    }

    void saveRefusalsWriteNothing() {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        TestAppFolder app;
        InsertRow(app, QStringLiteral("00000001"));
        // The same number in another track, listed second for its later date.
        InsertRow(app, QStringLiteral("00000001"),
                  {{QStringLiteral("字軌"), QStringLiteral("XX")},
                   {QStringLiteral("發票日期"), QStringLiteral("115-12-02")}});
        const QMap<qlonglong, QStringList> before = Table(app);
        Form form(app);
        form.listPeriod(QStringLiteral("115"), QStringLiteral("11-12"));
        form.box(box.toLatin1().constData())->setText(typed);
        // A valid change goes along with the bad one, so a save that wrote only the good columns
        // would show up in the table comparison.
        form.box("Text33")->setText(QStringLiteral("改過的客戶"));

        const QList<MessageBox::Shown> shown = form.answer("Command1", MessageBox::Answer::Ok);
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().text, kRefused);
        QCOMPARE(Table(app), before);
        QCOMPARE(LogCount(app, QStringLiteral("資料修正--儲存")), 1);
        // The boxes keep what was typed.
        QCOMPARE(form.box(box.toLatin1().constData())->text(), typed);
        QCOMPARE(form.text("Text33"), QStringLiteral("改過的客戶"));
    }

    void saveOfARowDeletedMeanwhileIsRefused() {
        TestAppFolder app;
        InsertRow(app, QStringLiteral("00000001"));
        Form form(app);
        form.listPeriod(QStringLiteral("115"), QStringLiteral("11-12"));
        // Removes the row behind the window's back. The save must notice that its serial number is
        // gone and must not put the invoice in again.
        Db(app.context().books()).exec(QStringLiteral("DELETE FROM 銷項"));
        // value(0) gives an empty entry when no box was shown, so that case fails the comparison
        // instead of reading past the list.
        QCOMPARE(form.answer("Command1", MessageBox::Answer::Ok).value(0).text, kRefused);
        QVERIFY(Table(app).isEmpty());
    }

    void saveMovingARowToAnotherPeriodTakesItOffTheList() {
        TestAppFolder app;
        InsertRow(app, QStringLiteral("00000001"));
        InsertRow(app, QStringLiteral("00000002"));
        Form form(app);
        form.listPeriod(QStringLiteral("115"), QStringLiteral("11-12"));
        // Read now, because after the save the boxes belong to the next invoice in the list.
        const qlonglong moved = form.text("Text1").toLongLong();
        form.box("Text31")->setText(QStringLiteral("09-10"));
        QSignalSpy written(&app.context(), &Context::invoiceWritten);
        QVERIFY(form.answer("Command1", MessageBox::Answer::Ok).isEmpty());
        // Both the invoice as it was and as it became are announced, each once.
        QCOMPARE(written.size(), 2);
        // The old identity comes first, then the new one, so a screen standing on either can
        // follow the move.
        QCOMPARE(written.at(0), (QVariantList{"115", "11-12", "WW", "00000001"}));
        QCOMPARE(written.at(1), (QVariantList{"115", "09-10", "WW", "00000001"}));
        QCOMPARE(form.numbers(), QStringList{"00000002"});
        QCOMPARE(form.text("Text28"), QStringLiteral("00000002"));
        QCOMPARE(Column(Table(app).value(moved), QStringLiteral("月份")), QStringLiteral("09-10"));
        // The listing controls still name the listed period.
        QCOMPARE(form.combo("Combo2")->currentText(), QStringLiteral("11-12"));
    }

    void createAddsACopyUnderANewNumber() {
        TestAppFolder app;
        // The copy keeps the e-invoice columns no box shows, as a save does.
        InsertRow(app, QStringLiteral("00000001"),
                  {{QStringLiteral("品名1"), QStringLiteral("紙杯")},
                   {QStringLiteral("數量1"), 2.0},
                   {QStringLiteral("電子發票"), QStringLiteral("1")},
                   {QStringLiteral("隨機碼"), QStringLiteral("4821")}});
        Form form(app);
        form.listPeriod(QStringLiteral("115"), QStringLiteral("11-12"));
        const QMap<qlonglong, QStringList> before = Table(app);
        const qlonglong original = form.text("Text1").toLongLong();

        // Cancel: nothing written, nothing logged.
        form.box("Text28")->setText(QStringLiteral("00000009"));
        QList<MessageBox::Shown> shown = form.answer("Command5", MessageBox::Answer::Cancel);
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().title, QStringLiteral("警告"));
        QCOMPARE(shown.first().text,
                 QStringLiteral("您已經填入完整且正確的內容, 要建立一張新發票嗎?"));
        QVERIFY(shown.first().question);
        QCOMPARE(Table(app), before);
        QCOMPARE(LogCount(app, QStringLiteral("資料修正--建立")), 0);

        // Cancelling left 00000009 in its box, so the same click now creates the invoice. The
        // single box is the question; a refusal would make it two.
        QCOMPARE(form.answer("Command5", MessageBox::Answer::Ok).size(), 1);
        const QMap<qlonglong, QStringList> after = Table(app);
        QCOMPARE(after.size(), 2);
        QCOMPARE(after.value(original), before.value(original));
        // Keys are sorted and the new row gets the higher serial number, so the last key is the
        // copy.
        const qlonglong added = after.lastKey();
        QVERIFY(added != original);
        QStringList expected = before.value(original);
        // Everything but the number is expected to equal the original, which is how 電子發票 and 隨機碼,
        // shown in no box, get checked too.
        expected[SalesColumns().indexOf(QStringLiteral("發票八碼"))] = QStringLiteral("00000009");
        QCOMPARE(after.value(added), expected);
        QCOMPARE(form.numbers(), (QStringList{"00000001", "00000009"}));
        QCOMPARE(LogCount(app, QStringLiteral("資料修正--建立")), 1);

        // The same number again: refused after the question, nothing written.
        form.list()->selectRow(1);
        shown = form.answer("Command5", MessageBox::Answer::Ok);
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown.last().text, kRefused);
        QCOMPARE(Table(app), after);
        // A confirmed create is logged even when it is then refused, whereas a cancelled one is
        // not.
        QCOMPARE(LogCount(app, QStringLiteral("資料修正--建立")), 2);
    }

    void deleteAsksAndRemovesTheRow() {
        TestAppFolder app;
        InsertRow(app, QStringLiteral("00000001"));
        InsertRow(app, QStringLiteral("00000002"));
        Form form(app);
        form.listPeriod(QStringLiteral("115"), QStringLiteral("11-12"));
        // Picks the second invoice so that a delete which always took the first row would be
        // caught.
        form.list()->selectRow(1);
        const qlonglong doomed = form.text("Text1").toLongLong();

        QSignalSpy written(&app.context(), &Context::invoiceWritten);
        QList<MessageBox::Shown> shown = form.answer("Command6", MessageBox::Answer::Cancel);
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().title, QStringLiteral("警告"));
        QCOMPARE(shown.first().text, QStringLiteral("這樣會永遠刪除一張發票, 確定嗎?"));
        QCOMPARE(Table(app).size(), 2);
        QCOMPARE(LogCount(app, QStringLiteral("資料修正--刪除")), 0);

        // A cancelled delete must not tell other screens that an invoice changed.
        QCOMPARE(written.size(), 0);

        QCOMPARE(form.answer("Command6", MessageBox::Answer::Ok).size(), 1);
        QCOMPARE(written.size(), 1);
        // The announcement names the removed invoice, although its row no longer exists.
        QCOMPARE(written.at(0), (QVariantList{"115", "11-12", "WW", "00000002"}));
        QVERIFY(!Table(app).contains(doomed));
        QCOMPARE(Table(app).size(), 1);
        QCOMPARE(form.numbers(), QStringList{"00000001"});
        QCOMPARE(form.text("Text28"), QStringLiteral("00000001"));
        QCOMPARE(LogCount(app, QStringLiteral("資料修正--刪除")), 1);
    }

    // The tool button asks first, then opens the window; a change shows on the invoice screen.
    void toolButtonOpensTheWindowAndTheScreenFollows() {
        TestAppFolder app;
        // The position is saved before the main window is made, so the invoice screen starts on
        // this invoice.
        ScreenOn(app, QStringLiteral("00000001"));
        InsertRow(app, QStringLiteral("00000001"));
        MainWindow main(app.context());
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        // Object names count per window: Text15 here is the customer on the invoice screen, while
        // in the correction window Text15 holds 數量5.
        auto* customer = main.invoiceScreen()->findChild<QLineEdit*>(QStringLiteral("Text15"));
        QCOMPARE(customer->text(), QStringLiteral("大華公司"));
        auto* button = main.findChild<QToolButton*>(QStringLiteral("Command4"));
        QVERIFY(button->isEnabled());

        QString seen;
        RenameFirstCustomerWhenOpened(&main, &seen);
        // Answers the question the tool button asks before opening the window. Both this and the
        // timer must be ready before the click.
        MessageBox::setNextAnswer(MessageBox::Answer::Ok);
        button->click();
        QCOMPARE(seen, QStringLiteral("Form10"));
        QCOMPARE(customer->text(), QStringLiteral("新客戶名"));
    }

    // A change to another invoice leaves the invoice being typed on the screen alone.
    void changeToAnotherInvoiceKeepsTheScreen() {
        TestAppFolder app;
        ScreenOn(app, QStringLiteral("00000002"));
        InsertRow(app, QStringLiteral("00000001"));
        // The screen stands on a blank invoice, while the correction window lists 00000001 first
        // and so changes the other one.
        InsertRow(app, QStringLiteral("00000002"),
                  {{QStringLiteral("客戶名稱"), QString()},
                   {QStringLiteral("狀態"), QStringLiteral("空白")}});
        MainWindow main(app.context());
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        auto* customer = main.invoiceScreen()->findChild<QLineEdit*>(QStringLiteral("Text15"));
        // Typed but not saved: if the screen reloaded on an unrelated change, this text would be
        // lost.
        customer->setText(QStringLiteral("正在開的客戶"));

        QString seen;
        RenameFirstCustomerWhenOpened(&main, &seen);
        MessageBox::setNextAnswer(MessageBox::Answer::Ok);
        main.findChild<QToolButton*>(QStringLiteral("Command4"))->click();
        QCOMPARE(seen, QStringLiteral("Form10"));
        // The lowest serial number is the row inserted first, 00000001. Checking it proves that
        // the change really was written, so the untouched screen isn't just the result of nothing
        // happening.
        QCOMPARE(Column(Table(app).first(), QStringLiteral("客戶名稱")),
                 QStringLiteral("新客戶名"));
        QCOMPARE(customer->text(), QStringLiteral("正在開的客戶"));
    }
};

// Supplies a main function with the application object that widgets need. The moc include after it
// is required because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(CorrectionTest)
#include "test_correction.moc"
