/*
 * Drives the window that makes a box of 250 blank invoice numbers through its real controls, then
 * checks what reached the database, the settings file, the log and the window itself. A test
 * builds a TestAppFolder, opens a Window on its context, calls generate() and collects the message
 * boxes with MessageBox::takeShown(). The answer to the question is set before the click, because
 * the click runs the whole job before it returns. Numbers() and RowCount() read the table through
 * a Db of their own, apart from the dialog. Tests whose _data slot calls AddEngineRows() repeat
 * for the engines it lists, the others use the folder's default.
 */
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlRecord>
#include <QtTest>

#include "book/gui/blankboxdialog.h"
#include "common/gui/messagebox.h"
#include "core/settings.h"
#include "db/database.h"
#include "db/schema.h"
#include "fixture.h"

namespace {

// Both texts are compared whole, so a new wording in the dialog has to be repeated here. kQuestion
// comes before any row is written, kClash only after the question was answered with Ok.
const QString kQuestion = QStringLiteral("確定要產生一盒新的發票嗎?");
const QString kClash = QStringLiteral("輸入範圍中含有已存在的號碼, 無法產生新的發票!");

// One opened window and the controls a test works.
struct Window {
    explicit Window(TestAppFolder& folder) : dialog(folder.context()) {}
    // Has to stay the first member: members are initialised in declaration order, and the pointers
    // below search this dialog for its children. The dialog owns those controls, so the pointers
    // are good only as long as this Window lives.
    BlankBoxDialog dialog;
    // findChild matches object name and type and gives null if either differs, so these names must
    // stay equal to the ones set in the dialog.
    QLineEdit* year = dialog.findChild<QLineEdit*>(QStringLiteral("Text10"));
    QComboBox* period = dialog.findChild<QComboBox*>(QStringLiteral("Combo1"));
    QLineEdit* track = dialog.findChild<QLineEdit*>(QStringLiteral("Text7"));
    QLineEdit* first = dialog.findChild<QLineEdit*>(QStringLiteral("Text25"));
    QComboBox* count = dialog.findChild<QComboBox*>(QStringLiteral("Combo2"));
    QLineEdit* progress = dialog.findChild<QLineEdit*>(QStringLiteral("Text3"));
    QPushButton* start = dialog.findChild<QPushButton*>(QStringLiteral("Command2"));

    // Types the values and clicks "開始產生", answering the question with the given answer.
    void generate(const QString& yearText, const QString& periodText, const QString& trackText,
                  const QString& firstText, MessageBox::Answer answer = MessageBox::Answer::Ok) {
        // setText does not consult a validator, so values an operator could perhaps not type still
        // reach the checks behind the button.
        year->setText(yearText);
        // The box is not editable, so this selects the entry with the same text; a period outside
        // the six entries would leave the selection as it was.
        period->setCurrentText(periodText);
        track->setText(trackText);
        first->setText(firstText);
        // Set before the click, since the question opens and is answered while mouseClick is still
        // running.
        MessageBox::setNextAnswer(answer);
        // A disabled button ignores the click. After a finished box the button is disabled, so a
        // test needs a new Window for each further box.
        QTest::mouseClick(start, Qt::LeftButton);
    }
};

// Keeps only the texts, in the order shown. Comparing the whole list therefore also checks how
// many boxes appeared and in which order.
QStringList Texts(const QList<MessageBox::Shown>& shown) {
    QStringList texts;
    for (const MessageBox::Shown& s : shown) texts << s.text;
    return texts;
}

// The numbers of the rows of one year, period and track, ascending.
QStringList Numbers(const Books& books, const QString& year, const QString& period,
                    const QString& track) {
    // The numbers are stored as text of eight digits with leading zeros, so the text order of the
    // query is also the numeric order, and 00000000 comes back with its zeros.
    Db db(books);
    QSqlQuery query = db.exec(QStringLiteral("SELECT 發票八碼 FROM 銷項 WHERE 年度 = ? AND "
                                             "月份 = ? AND 字軌 = ? ORDER BY 發票八碼"),
                              {year, period, track});
    QStringList numbers;
    while (query.next()) numbers << query.value(0).toString();
    return numbers;
}

// Counts the whole table whatever the year, period or track, which shows up rows that Numbers()
// would filter out.
int RowCount(const Books& books) {
    Db db(books);
    QSqlQuery query = db.exec(QStringLiteral("SELECT COUNT(*) FROM 銷項"));
    // COUNT(*) gives exactly one row even for an empty table, but the query stands before it until
    // next() is called.
    query.next();
    return query.value(0).toInt();
}

// The file as raw bytes, so that a before and after comparison notices any changed character. A
// file that cannot be opened gives an empty array, so a file missing both times compares as
// unchanged.
QByteArray SettingsBytes() {
    QFile file(SettingsFilePath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The 250 numbers from first to first + 249, padded to eight digits: 0 gives 00000000 to 00000249,
// and 12345000 gives 12345000 to 12345249.
QStringList Expected250(long long first) {
    QStringList numbers;
    for (long long n = first; n < first + 250; ++n)
        numbers << QString::number(n).rightJustified(8, u'0');
    return numbers;
}

}  // namespace

// Qt Test runs the private slots in the order declared here and calls a slot ending in _data first
// to fill the table for its namesake. Each test makes its own TestAppFolder, so none relies on
// rows or settings left by another.
class BlankBoxTest : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void opensWithDefaults();
    void checksTypedValues_data();
    void checksTypedValues();
    void cancelChangesNothing();
    void generatesOneBox_data() { AddEngineRows(); }
    void generatesOneBox();
    void refusesABoxThatOverlaps_data() { AddEngineRows(); }
    void refusesABoxThatOverlaps();
    void sameNumbersInAnotherPeriodAreFine();
    void stopsAtTheLastEightDigitNumber();
    void faultPartWayLeavesNothing_data() { AddEngineRows(); }
    void faultPartWayLeavesNothing();
};

// Pins the state of a window nobody has touched. Year 115 is 2026 in the Republic of China
// calendar (2026 - 1911), the same year the log line in generatesOneBox carries.
void BlankBoxTest::opensWithDefaults() {
    TestAppFolder folder;
    Window w(folder);
    QCOMPARE(w.dialog.objectName(), QStringLiteral("Form2"));
    QCOMPARE(w.dialog.windowTitle(), QStringLiteral("產生空白發票"));
    QCOMPARE(w.year->text(), QStringLiteral("115"));
    QCOMPARE(w.period->count(), 6);
    QCOMPARE(w.period->currentText(), QStringLiteral("01-02"));
    QCOMPARE(w.period->itemText(5), QStringLiteral("11-12"));
    // With a fixed list the period cannot be mistyped, which is why checksTypedValues has no
    // column for it.
    QVERIFY(!w.period->isEditable());
    // 250 is the only size offered; Expected250 and the row counts in these tests build on that.
    QCOMPARE(w.count->count(), 1);
    QCOMPARE(w.count->currentText(), QStringLiteral("250"));
    QVERIFY(w.track->text().isEmpty());
    QVERIFY(w.first->text().isEmpty());
    QCOMPARE(w.progress->text(), QStringLiteral("尚未開始"));
    QVERIFY(w.progress->isReadOnly());
    QCOMPARE(w.start->text(), QStringLiteral("開始產生"));
    QVERIFY(w.start->isEnabled());
}

// The rows come in pairs around each limit: years 89 and 90, 200 and 201, first numbers 99999750
// and 99999751. Where several values are wrong, the expected message fixes the order of the
// checks: year, then track, then number.
void BlankBoxTest::checksTypedValues_data() {
    QTest::addColumn<QString>("year");
    QTest::addColumn<QString>("track");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("message");  // empty: accepted, the question follows

    const QString badYear = QStringLiteral("年度不正確");
    const QString badTrack = QStringLiteral("字軌不正確");
    const QString badNumber = QStringLiteral("發票八碼不正確");
    // The last number of a box is first + 249, and that is the one that must still fit in eight
    // digits.
    const QString past = QStringLiteral("這一盒發票號碼會超過 99999999, 無法產生新的發票!");
    QTest::newRow("year 89") << "89"
                             << "AB"
                             << "12345000" << badYear;
    QTest::newRow("year 201") << "201"
                              << "AB"
                              << "12345000" << badYear;
    QTest::newRow("year 90") << "90"
                             << "AB"
                             << "12345000" << QString();
    QTest::newRow("year 200") << "200"
                              << "AB"
                              << "12345000" << QString();
    QTest::newRow("year empty") << ""
                                << "AB"
                                << "12345000" << badYear;
    // Blanks and fractions are refused although they read as 115: the year is stored as text and
    // looked up by equality, so a second spelling would not match the first.
    QTest::newRow("year with blank") << " 115"
                                     << "AB"
                                     << "12345000" << badYear;
    QTest::newRow("year with fraction") << "115.0"
                                        << "AB"
                                        << "12345000" << badYear;
    // All three values are wrong here, and only the year is reported.
    QTest::newRow("year checked first") << "89"
                                        << "A1"
                                        << "1234567" << badYear;
    // Small letters are accepted; generatesOneBox shows that they are stored as capitals.
    QTest::newRow("track ab") << "115"
                              << "ab"
                              << "12345000" << QString();
    QTest::newRow("track A1") << "115"
                              << "A1"
                              << "12345000" << badTrack;
    QTest::newRow("track A") << "115"
                             << "A"
                             << "12345000" << badTrack;
    QTest::newRow("track ABC") << "115"
                               << "ABC"
                               << "12345000" << badTrack;
    // Two characters long, but not letters from A to Z, so length alone does not decide.
    QTest::newRow("track chinese") << "115"
                                   << "甲乙"
                                   << "12345000" << badTrack;
    QTest::newRow("track before number") << "115"
                                         << "A"
                                         << "1234567" << badTrack;
    QTest::newRow("seven digits") << "115"
                                  << "AB"
                                  << "1234567" << badNumber;
    // Eight characters that also read as a number, yet one of them is not a digit. A check for
    // length plus IsNumber() would let this through.
    QTest::newRow("seven digits and dot") << "115"
                                          << "AB"
                                          << "1234567." << badNumber;
    QTest::newRow("blank and seven digits") << "115"
                                            << "AB"
                                            << " 1234567" << badNumber;
    QTest::newRow("sign") << "115"
                          << "AB"
                          << "+1234567" << badNumber;
    QTest::newRow("nine digits") << "115"
                                 << "AB"
                                 << "123456789" << badNumber;
    // Zero is a valid start: the box runs from 00000000 to 00000249.
    QTest::newRow("eight zeros") << "115"
                                 << "AB"
                                 << "00000000" << QString();
    // 99999750 + 249 = 99999999, the highest number with eight digits.
    QTest::newRow("last whole box") << "115"
                                    << "AB"
                                    << "99999750" << QString();
    // 99999751 + 249 = 100000000, which has nine digits. The whole box is refused rather than cut
    // short.
    QTest::newRow("one past") << "115"
                              << "AB"
                              << "99999751" << past;
    QTest::newRow("99999800") << "115"
                              << "AB"
                              << "99999800" << past;
}

// Every refusal comes before the question; an accepted box reaches it. Cancelling then leaves
// nothing written.
void BlankBoxTest::checksTypedValues() {
    QFETCH(QString, year);
    QFETCH(QString, track);
    QFETCH(QString, first);
    QFETCH(QString, message);
    TestAppFolder folder;
    Window w(folder);
    // Cancel lets accepted rows end like refused ones, with an empty table, so both kinds share
    // the checks at the end.
    w.generate(year, QStringLiteral("01-02"), track, first, MessageBox::Answer::Cancel);
    const QList<MessageBox::Shown> shown = MessageBox::takeShown();
    // One box in either case: a refusal stops before the question, and nothing follows a cancelled
    // question.
    QCOMPARE(shown.size(), 1);
    if (message.isEmpty()) {
        QCOMPARE(shown.first().text, kQuestion);
        QCOMPARE(shown.first().title, QStringLiteral("警告"));
        QVERIFY(shown.first().question);
    } else {
        QCOMPARE(shown.first().text, message);
        QVERIFY(!shown.first().question);
    }
    QCOMPARE(RowCount(folder.context().books()), 0);
    QVERIFY(w.start->isEnabled());
    // Compared with the text as typed, so the field must keep "ab" as it is; capitals belong in
    // the stored rows, not in the field.
    QCOMPARE(w.track->text(), track);
    QCOMPARE(w.first->text(), first);
}

void BlankBoxTest::cancelChangesNothing() {
    TestAppFolder folder;
    // Taken before the window opens, so a write caused by merely opening it would show as well.
    const QByteArray settingsBefore = SettingsBytes();
    Window w(folder);
    w.generate(QStringLiteral("115"), QStringLiteral("05-06"), QStringLiteral("AB"),
               QStringLiteral("12345000"), MessageBox::Answer::Cancel);
    QCOMPARE(Texts(MessageBox::takeShown()), QStringList{kQuestion});
    QCOMPARE(RowCount(folder.context().books()), 0);
    QCOMPARE(SettingsBytes(), settingsBefore);
    QVERIFY(folder.logLines().isEmpty());
    // The progress line still has its opening text, so no row was even begun.
    QCOMPARE(w.progress->text(), QStringLiteral("尚未開始"));
    QCOMPARE(w.year->text(), QStringLiteral("115"));
}

// Follows one successful box through everything it touches: signals, rows, progress line, fields,
// settings file, settings in memory and log.
void BlankBoxTest::generatesOneBox() {
    QFETCH_ENGINE();
    TestAppFolder folder(engine);
    Window w(folder);
    // Attached before the click, so it records each text the line takes on during the run.
    QSignalSpy progressTexts(w.progress, &QLineEdit::textChanged);
    // The screen learns of the new current invoice before it hears of the box.
    QStringList announced;
    // Reads the settings at the moment of the signal. The list gets 12345000 only if the settings
    // were already updated when the signal went out.
    QObject::connect(&folder.context(), &Context::invoicePositionChanged, &w.dialog,
                     [&] { announced << folder.context().settings().CurrentNumber; });
    QObject::connect(&folder.context(), &Context::boxesMade, &w.dialog,
                     [&] { announced << QStringLiteral("boxesMade"); });
    // The track is typed as "ab" and looked up below as "AB", which checks the change to capitals
    // on the way to the table.
    w.generate(QStringLiteral("114"), QStringLiteral("07-08"), QStringLiteral("ab"),
               QStringLiteral("12345000"));
    QCOMPARE(Texts(MessageBox::takeShown()), QStringList{kQuestion});
    // Two entries in this order mean that each signal came once, the position first.
    QCOMPARE(announced, (QStringList{QStringLiteral("12345000"), QStringLiteral("boxesMade")}));

    const QStringList expected = Expected250(12345000);
    QCOMPARE(Numbers(folder.context().books(), QStringLiteral("114"), QStringLiteral("07-08"),
                     QStringLiteral("AB")),
             expected);
    // Together with the list above this shows that no row landed under another year, period or
    // track.
    QCOMPARE(RowCount(folder.context().books()), 250);

    // Every column of every row, in the table's own types: texts empty, numbers 0.
    {
        Db db(folder.context().books());
        // Ordered by 流水號 rather than by number, so that comparing with expected.at(row) also
        // checks the order in which the rows were written.
        QSqlQuery query = db.exec(QStringLiteral("SELECT * FROM 銷項 ORDER BY 流水號"));
        int row = 0;
        while (query.next()) {
            const QSqlRecord record = query.record();
            // 65 counts 流水號 as well. A column added to the table fails here and reminds the
            // maintainer to decide its blank value.
            QCOMPARE(record.count(), 65);
            for (const QString& column : SalesColumns()) {
                const QVariant value = record.value(column);
                // Tested apart from the values, because a null would also convert to an empty text
                // or to 0 and pass for one.
                QVERIFY2(!value.isNull(), qPrintable(column));
                if (column == QStringLiteral("年度")) {
                    QCOMPARE(value.toString(), QStringLiteral("114"));
                } else if (column == QStringLiteral("月份")) {
                    QCOMPARE(value.toString(), QStringLiteral("07-08"));
                } else if (column == QStringLiteral("字軌")) {
                    QCOMPARE(value.toString(), QStringLiteral("AB"));
                } else if (column == QStringLiteral("發票八碼")) {
                    QCOMPARE(value.toString(), expected.at(row));
                } else if (column == QStringLiteral("狀態")) {
                    QCOMPARE(value.toString(), QStringLiteral("空白"));
                } else if (IsNumberColumn(column)) {
                    // The type is checked with the value, since the text "0" would convert to 0
                    // too.
                    QVERIFY2(value.typeId() == QMetaType::Double && value.toDouble() == 0,
                             qPrintable(column));
                } else {
                    QVERIFY2(value.typeId() == QMetaType::QString && value.toString().isEmpty(),
                             qPrintable(column));
                }
            }
            ++row;
        }
        QCOMPARE(row, 250);
    }

    // The progress line showed each row as it was written, in order.
    QStringList shownNumbers;
    for (const QList<QVariant>& signal : progressTexts) shownNumbers << signal.at(0).toString();
    // 250 numbers and the closing text. Index 249 is thus the last row, 12345000 + 249 = 12345249.
    QCOMPARE(shownNumbers.size(), 251);
    QCOMPARE(shownNumbers.first(), QStringLiteral("AB-12345000"));
    QCOMPARE(shownNumbers.at(249), QStringLiteral("AB-12345249"));
    QCOMPARE(shownNumbers.last(), QStringLiteral("新發票建立完成"));

    QCOMPARE(w.progress->text(), QStringLiteral("新發票建立完成"));
    // The emptied fields and the disabled button keep a second click from asking for the same box
    // again.
    QVERIFY(!w.start->isEnabled());
    QVERIFY(w.year->text().isEmpty());
    QVERIFY(w.track->text().isEmpty());
    QVERIFY(w.first->text().isEmpty());

    const QStringList settings = TestAppFolder::readLines(SettingsFilePath());
    // The file keeps its full set of lines; only the entries for the current invoice take new
    // values, pointing at the first number of the new box.
    QCOMPARE(settings.size(), 31);
    QVERIFY(settings.contains(QStringLiteral("年度=114")));
    QVERIFY(settings.contains(QStringLiteral("月份=07-08")));
    QVERIFY(settings.contains(QStringLiteral("字軌=AB")));
    QVERIFY(settings.contains(QStringLiteral("發票八碼=12345000")));
    QCOMPARE(folder.context().settings().CurrentTrack, QStringLiteral("AB"));

    const QStringList log = folder.logLines();
    QCOMPARE(log.size(), 1);
    // The date is fixed and compared; what stands between it and the closing text is left open.
    QVERIFY(log.first().startsWith(QStringLiteral("115-12-15 ")));
    QVERIFY(log.first().endsWith(QStringLiteral(" 產生--新發票一盒")));
}

void BlankBoxTest::refusesABoxThatOverlaps() {
    QFETCH_ENGINE();
    TestAppFolder folder(engine);
    {
        // The inner scope closes this window before the settings are read, so the snapshot holds
        // the state after a finished first box.
        Window w(folder);
        w.generate(QStringLiteral("115"), QStringLiteral("03-04"), QStringLiteral("CD"),
                   QStringLiteral("12345000"));
        // Called only to empty the list; otherwise this question would turn up in the first
        // comparison of the loop.
        MessageBox::takeShown();
    }
    const QByteArray settingsBefore = SettingsBytes();
    // The same box, and a box sharing only its last number with the first one, typed in
    // lower case.
    for (const QString& first : {QStringLiteral("12345000"), QStringLiteral("12345249")}) {
        Window w(folder);
        w.generate(QStringLiteral("115"), QStringLiteral("03-04"), QStringLiteral("cd"), first);
        // A clash is reported after the question, unlike the typing errors in checksTypedValues,
        // which come before it.
        QCOMPARE(Texts(MessageBox::takeShown()), (QStringList{kQuestion, kClash}));
        // Still 250: for 12345249 the other 249 numbers were free, but a single shared number
        // refuses the whole box.
        QCOMPARE(RowCount(folder.context().books()), 250);
        QVERIFY(w.start->isEnabled());
        QCOMPARE(w.first->text(), first);
    }
    QCOMPARE(SettingsBytes(), settingsBefore);
    // The one line belongs to the first box; refusals are not logged.
    QCOMPARE(folder.logLines().size(), 1);

    // The next box right after it is no clash.
    Window w(folder);
    // The first box ends at 12345249, so this one starts on the next free number.
    w.generate(QStringLiteral("115"), QStringLiteral("03-04"), QStringLiteral("CD"),
               QStringLiteral("12345250"));
    QCOMPARE(Texts(MessageBox::takeShown()), QStringList{kQuestion});
    QCOMPARE(RowCount(folder.context().books()), 500);
}

// Numbers clash only within the same year, period and track. The loop varies the period and the
// last box the year, with track and numbers unchanged.
void BlankBoxTest::sameNumbersInAnotherPeriodAreFine() {
    TestAppFolder folder;
    for (const QString& period : {QStringLiteral("01-02"), QStringLiteral("03-04")}) {
        Window w(folder);
        w.generate(QStringLiteral("115"), period, QStringLiteral("EF"), QStringLiteral("00000000"));
        QCOMPARE(Texts(MessageBox::takeShown()), QStringList{kQuestion});
        QCOMPARE(
            Numbers(folder.context().books(), QStringLiteral("115"), period, QStringLiteral("EF")),
            Expected250(0));
    }
    Window w(folder);
    w.generate(QStringLiteral("114"), QStringLiteral("01-02"), QStringLiteral("EF"),
               QStringLiteral("00000000"));
    QCOMPARE(Texts(MessageBox::takeShown()), QStringList{kQuestion});
    // Three boxes of 250 side by side.
    QCOMPARE(RowCount(folder.context().books()), 750);
}

// Writes the highest box that fits, where checksTypedValues only reaches the question for it.
void BlankBoxTest::stopsAtTheLastEightDigitNumber() {
    TestAppFolder folder;
    Window w(folder);
    w.generate(QStringLiteral("115"), QStringLiteral("11-12"), QStringLiteral("ZZ"),
               QStringLiteral("99999750"));
    QCOMPARE(Texts(MessageBox::takeShown()), QStringList{kQuestion});
    const QStringList numbers = Numbers(folder.context().books(), QStringLiteral("115"),
                                        QStringLiteral("11-12"), QStringLiteral("ZZ"));
    QCOMPARE(numbers.size(), 250);
    QCOMPARE(numbers.first(), QStringLiteral("99999750"));
    QCOMPARE(numbers.last(), QStringLiteral("99999999"));
}

// A box is written whole or not at all. The database is made to refuse one number in the middle,
// the leftovers are checked, and then the same window tries again.
void BlankBoxTest::faultPartWayLeavesNothing() {
    QFETCH_ENGINE();
    TestAppFolder folder(engine);
    {
        Db db(folder.context().books());
        // The refused number 12345099 is the 100th of the box, so 99 rows have been accepted
        // before the error and have to be taken back. Both variants are called disk_trouble, so
        // the name shows up in the error text of either engine.
        db.exec(engine == Engine::File
                    ? QStringLiteral("CREATE TRIGGER disk_trouble BEFORE INSERT ON 銷項 "
                                     "WHEN NEW.發票八碼 = '12345099' "
                                     "BEGIN SELECT RAISE(ABORT, 'disk_trouble'); END")
                    : QStringLiteral("ALTER TABLE 銷項 ADD CONSTRAINT disk_trouble "
                                     "CHECK (發票八碼 <> '12345099')"));
    }
    const QByteArray settingsBefore = SettingsBytes();
    // A copy, not a reference, so that it keeps the old values whatever the dialog does to the
    // settings.
    const AppSettingsRecord before = folder.context().settings();
    Window w(folder);
    QSignalSpy boxesMade(&folder.context(), &Context::boxesMade);
    QSignalSpy position(&folder.context(), &Context::invoicePositionChanged);
    w.generate(QStringLiteral("115"), QStringLiteral("05-06"), QStringLiteral("GH"),
               QStringLiteral("12345000"));
    const QList<MessageBox::Shown> shown = MessageBox::takeShown();
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown.at(0).text, kQuestion);
    QVERIFY2(shown.at(1).text.startsWith(QStringLiteral("這一盒發票沒有建立, 資料庫沒有變更:\n")),
             qPrintable(shown.at(1).text));
    // The message has to carry the database's own words, not just say that it failed.
    QVERIFY(shown.at(1).text.contains(QStringLiteral("disk_trouble")));
    QVERIFY(!shown.at(1).question);

    QCOMPARE(RowCount(folder.context().books()), 0);
    QCOMPARE(SettingsBytes(), settingsBefore);
    QCOMPARE(folder.context().settings().CurrentTrack, before.CurrentTrack);
    QCOMPARE(folder.context().settings().CurrentNumber, before.CurrentNumber);
    QVERIFY(folder.logLines().isEmpty());
    QVERIFY(w.start->isEnabled());
    QCOMPARE(w.track->text(), QStringLiteral("GH"));
    QCOMPARE(w.first->text(), QStringLiteral("12345000"));
    // The line may still show the number reached when the error came; only the text for success is
    // ruled out.
    QVERIFY(w.progress->text() != QStringLiteral("新發票建立完成"));
    QCOMPARE(boxesMade.size(), 0);
    QCOMPARE(position.size(), 0);

    // Once the fault is gone the operator retries with the same window.
    {
        Db db(folder.context().books());
        db.exec(engine == Engine::File
                    ? QStringLiteral("DROP TRIGGER disk_trouble")
                    : QStringLiteral("ALTER TABLE 銷項 DROP CONSTRAINT disk_trouble"));
    }
    // Does not go through generate(), which would type the values again: the retry works only if
    // the failed run left all fields filled.
    MessageBox::setNextAnswer(MessageBox::Answer::Ok);
    QTest::mouseClick(w.start, Qt::LeftButton);
    QCOMPARE(Texts(MessageBox::takeShown()), QStringList{kQuestion});
    QCOMPARE(Numbers(folder.context().books(), QStringLiteral("115"), QStringLiteral("05-06"),
                     QStringLiteral("GH")),
             Expected250(12345000));
    QCOMPARE(folder.context().settings().CurrentNumber, QStringLiteral("12345000"));
    // The spies have counted since before the failed run, so 1 means nothing from the failure and
    // one signal from the retry.
    QCOMPARE(boxesMade.size(), 1);
    QCOMPARE(position.size(), 1);
}

// Supplies main() with the application object that widgets need. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(BlankBoxTest)
#include "test_blankbox.moc"
