/*
 * Drives the invoice screen and its jump dialog as a user would and checks how the current invoice
 * number moves. A test builds a TestAppFolder, prepares settings and sales through its context,
 * opens a window on that context, clicks or types, and then compares the boxes, the settings and
 * the log. What the screen should show on opening has to be stored before the InvoiceScreen is
 * constructed. The last tests cover the date and rate boxes, which act when the focus leaves them.
 */
#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include "common/gui/messagebox.h"
#include "common/roc.h"
#include "core/program.h"
#include "core/settings.h"
#include "fixture.h"
#include "invoicescreen_testkit.h"
#include "issuing/gui/jumpdialog.h"

namespace {

// The settings as the file holds them now.
AppSettingsRecord SavedSettings() {
    return ReadSettingsFile();
}

// Copies the whole record and changes one field, so the other settings stay as the test folder has
// them. Call it before building the screen, which is expected to open on this number.
void SetCurrentNumber(Context& context, const QString& number) {
    AppSettingsRecord changed = context.settings();
    changed.CurrentNumber = number;
    QCOMPARE(context.saveSettings(changed), QString());
}

// findChild returns null when no QLineEdit has that object name, and the callers dereference the
// result at once, so renaming a box in the dialog means changing the tests too. The dialog keeps
// ownership.
QLineEdit* DialogBox(JumpDialog& dialog, const char* name) {
    return dialog.findChild<QLineEdit*>(QString::fromLatin1(name));
}

}  // namespace

// QtTest finds the tests through the meta-object, so a new one has to be a private slot. A slot
// ending in _data supplies the rows for the slot of the same name, which then runs once per row.
class NavigationTest : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    // In the two rows for the ends, expected equals start: the number does not wrap round, but the
    // click is still logged.
    void previousAndNextStepOneAndStopAtTheEnds_data() {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("message");
        QTest::newRow("previous") << "00000010"
                                  << "Command1"
                                  << "00000009"
                                  << "發票--往上後退一號";
        QTest::newRow("next") << "00000010"
                              << "Command5"
                              << "00000011"
                              << "發票--往下前進一號";
        QTest::newRow("previous at the start") << "00000000"
                                               << "Command1"
                                               << "00000000"
                                               << "發票--往上後退一號";
        QTest::newRow("next at the end") << "99999999"
                                         << "Command5"
                                         << "99999999"
                                         << "發票--往下前進一號";
    }
    void previousAndNextStepOneAndStopAtTheEnds() {
        QFETCH(QString, start);
        QFETCH(QString, button);
        QFETCH(QString, expected);
        QFETCH(QString, message);
        TestAppFolder app;
        SetCurrentNumber(app.context(), start);
        // The blank sale is stored at the number to be reached. In the first row that is 00000009
        // while the screen opens on 00000010, so Text32 changes from 不存在 to 空白, which shows that
        // the click reloaded the invoice. At the ends it reads 空白 both times.
        InsertSale(app.context(), expected, QStringLiteral("空白"));
        InvoiceScreen screen(app.context());
        const ScreenControls c{screen};
        QCOMPARE(c.text("Text32"),
                 start == expected ? QStringLiteral("空白") : QStringLiteral("不存在"));
        QTest::mouseClick(c.button(button.toLatin1().constData()), Qt::LeftButton);

        QCOMPARE(c.text("Text24"), expected);
        QCOMPARE(c.text("Text32"), QStringLiteral("空白"));
        QCOMPARE(SavedSettings().CurrentNumber, expected);
        // Written before the reload: the line names the invoice being left.
        QVERIFY(app.logLines().last().endsWith(QStringLiteral(" WW") + start + u' ' + message));
        QCOMPARE(c.logBoxLines().last(), app.logLines().last());
        QCOMPARE(app.context().log().invoiceLabel(), QStringLiteral("WW") + expected);
    }

    // The book's blanks run from 10000004 to 10000250 and the current number is 10000010. The
    // result must be 10000004, so the search takes the smallest blank and not the nearest one,
    // 10000009.
    void lowestBlankIsFoundBelowTheCurrentNumber() {
        TestAppFolder app;
        {
            // One connection and one transaction serve all 250 inserts, which is why &db is passed
            // along. The block ends both before the screen opens the same books.
            Db db(app.context().books());
            Transaction transaction(db);
            for (int n = 1; n <= 250; ++n) {
                InsertSale(app.context(), EightDigit(10000000 + n),
                           n <= 3 ? QStringLiteral("應稅") : QStringLiteral("空白"), {}, &db);
            }
            transaction.commit();
        }
        // Another book's blank below it does not count.
        InsertSale(app.context(), QStringLiteral("00000001"), QStringLiteral("空白"),
                   {{QStringLiteral("字軌"), QStringLiteral("XY")}});
        SetCurrentNumber(app.context(), QStringLiteral("10000010"));
        InvoiceScreen screen(app.context());
        const ScreenControls c{screen};
        QTest::mouseClick(c.button("Command18"), Qt::LeftButton);
        QCOMPARE(c.text("Text24"), QStringLiteral("10000004"));
        QCOMPARE(SavedSettings().CurrentNumber, QStringLiteral("10000004"));
        QVERIFY(app.logLines().last().endsWith(
            QStringLiteral(" WW10000010 發票--跳到最接近的空白發票")));
        QCOMPARE(c.text("Text32"), QStringLiteral("空白"));
    }

    // Neither sale is blank, so there is nowhere to go: the number stays at 00000002, yet the
    // click is logged and the invoice is still shown.
    void lowestBlankWithoutBlanksKeepsTheNumber() {
        TestAppFolder app;
        InsertSale(app.context(), QStringLiteral("00000001"), QStringLiteral("應稅"));
        InsertSale(app.context(), QStringLiteral("00000002"), QStringLiteral("作廢"));
        SetCurrentNumber(app.context(), QStringLiteral("00000002"));
        InvoiceScreen screen(app.context());
        const ScreenControls c{screen};
        // A lower-case track box still finds the book.
        c.box("Text23")->setText(QStringLiteral("ww"));
        QTest::mouseClick(c.button("Command18"), Qt::LeftButton);
        QCOMPARE(c.text("Text24"), QStringLiteral("00000002"));
        QCOMPARE(c.lastLoggedMessage(), QStringLiteral("發票--跳到最接近的空白發票"));
        QCOMPARE(c.text("Text32"), QStringLiteral("作廢"));
    }

    // ---- The jump dialog.
    void jumpDialogOpensOnTheCurrentInvoice() {
        // No setting is changed first, so these are the values a fresh TestAppFolder holds. Other
        // tests lean on them, for example where a log line has to name WW12345678.
        TestAppFolder app;
        JumpDialog dialog(app.context());
        QCOMPARE(dialog.objectName(), QStringLiteral("Form13"));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("跳到指定的發票號碼"));
        QCOMPARE(DialogBox(dialog, "Text1")->text(), QStringLiteral("115"));
        auto* period = dialog.findChild<QComboBox*>(QStringLiteral("Combo1"));
        QCOMPARE(period->count(), 6);
        QCOMPARE(period->currentText(), QStringLiteral("11-12"));
        QCOMPARE(DialogBox(dialog, "Text3")->text(), QStringLiteral("WW"));
        QCOMPARE(DialogBox(dialog, "Text4")->text(), QStringLiteral("12345678"));
        QVERIFY(dialog.findChild<QPushButton*>(QStringLiteral("Command2"))->isDefault());
    }

    // saveSettings accepts 13-14 although the list has no such entry. The dialog then falls back
    // to the first period instead of showing no selection.
    void jumpDialogWithAnUnknownPeriodSelectsTheFirst() {
        TestAppFolder app;
        AppSettingsRecord changed = app.context().settings();
        changed.CurrentPeriod = QStringLiteral("13-14");
        QCOMPARE(app.context().saveSettings(changed), QString());
        JumpDialog dialog(app.context());
        QCOMPARE(dialog.findChild<QComboBox*>(QStringLiteral("Combo1"))->currentText(),
                 QStringLiteral("01-02"));
    }

    // An empty refusal marks a row that must be accepted. The years sit on both sides of the
    // limits: 89 and 201 are refused, 90 and 200 pass.
    void jumpDialogChecks_data() {
        QTest::addColumn<QString>("year");
        QTest::addColumn<QString>("track");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("year 89") << "89"
                                 << "AB"
                                 << "00000001"
                                 << "年度不正確";
        QTest::newRow("year 201") << "201"
                                  << "AB"
                                  << "00000001"
                                  << "年度不正確";
        QTest::newRow("year text") << "abc"
                                   << "AB"
                                   << "00000001"
                                   << "年度不正確";
        // All three boxes are wrong here and the message about the year must win, which fixes the
        // order of the checks.
        QTest::newRow("year first of all") << "89"
                                           << "A1"
                                           << "1"
                                           << "年度不正確";
        QTest::newRow("track a1") << "102"
                                  << "a1"
                                  << "00000001"
                                  << "字軌不正確";
        QTest::newRow("track ABC") << "102"
                                   << "ABC"
                                   << "00000001"
                                   << "字軌不正確";
        QTest::newRow("seven digits") << "102"
                                      << "AB"
                                      << "1234567"
                                      << "發票八碼不正確";
        // This row and the next two are eight characters long, so checking the length alone would
        // let them through. Each place has to hold a digit, and a leading blank is not trimmed
        // away.
        QTest::newRow("decimal point") << "102"
                                       << "AB"
                                       << "1234567."
                                       << "發票八碼不正確";
        QTest::newRow("sign") << "102"
                              << "AB"
                              << "+1234567"
                              << "發票八碼不正確";
        QTest::newRow("blanks") << "102"
                                << "AB"
                                << " 1234567"
                                << "發票八碼不正確";
        QTest::newRow("year 90, track ab") << "90"
                                           << "ab"
                                           << "00000001"
                                           << "";
        QTest::newRow("year 200") << "200"
                                  << "AB"
                                  << "99999999"
                                  << "";
    }
    void jumpDialogChecks() {
        QFETCH(QString, year);
        QFETCH(QString, track);
        QFETCH(QString, number);
        QFETCH(QString, refusal);
        TestAppFolder app;
        const AppSettingsRecord before = app.context().settings();
        JumpDialog dialog(app.context());
        DialogBox(dialog, "Text1")->setText(year);
        // Index 0 is 01-02, so index 2 is 05-06, the period expected below. It differs from the
        // 11-12 the dialog opens on, so the check proves that the choice was saved.
        dialog.findChild<QComboBox*>(QStringLiteral("Combo1"))->setCurrentIndex(2);
        DialogBox(dialog, "Text3")->setText(track);
        DialogBox(dialog, "Text4")->setText(number);
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("Command2")),
                          Qt::LeftButton);
        const QList<MessageBox::Shown> shown = MessageBox::takeShown();
        const AppSettingsRecord saved = SavedSettings();
        if (!refusal.isEmpty()) {
            QCOMPARE(shown.size(), 1);
            QCOMPARE(shown.first().text, refusal);
            // Rejected is also the result of a QDialog that is still open, so this shows that the
            // click did not accept it. A refusal must leave the settings file and the log
            // untouched as well.
            QCOMPARE(dialog.result(), int(QDialog::Rejected));
            QCOMPARE(saved.CurrentNumber, before.CurrentNumber);
            QVERIFY(app.logLines().isEmpty());
            return;
        }
        QVERIFY(shown.isEmpty());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(saved.CurrentYear, year);
        QCOMPARE(saved.CurrentPeriod, QStringLiteral("05-06"));
        QCOMPARE(saved.CurrentTrack, track.toUpper());
        QCOMPARE(saved.CurrentNumber, number);
        QVERIFY(app.logLines().last().endsWith(QStringLiteral(" 發票--指定發票號碼")));
    }

    void jumpFromTheScreenReloadsTheChosenInvoice() {
        TestAppFolder app;
        InvoiceScreen screen(app.context());
        const ScreenControls c{screen};
        InsertSale(app.context(), QStringLiteral("00000005"), QStringLiteral("免稅"),
                   {{QStringLiteral("字軌"), QStringLiteral("AB")}});
        // The click on Command8 does not return until the modal dialog closes, so the steps inside
        // the dialog have to be queued beforehand. The zero timer fires in the dialog's own event
        // loop; queued after the click, it would come too late and the test would hang.
        QTimer::singleShot(0, [] {
            auto* dialog = qobject_cast<JumpDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            DialogBox(*dialog, "Text3")->setText(QStringLiteral("ab"));
            DialogBox(*dialog, "Text4")->setText(QStringLiteral("00000005"));
            dialog->findChild<QPushButton*>(QStringLiteral("Command2"))->click();
        });
        QTest::mouseClick(c.button("Command8"), Qt::LeftButton);
        QCOMPARE(c.text("Text23"), QStringLiteral("AB"));
        QCOMPARE(c.text("Text24"), QStringLiteral("00000005"));
        QCOMPARE(c.text("Text32"), QStringLiteral("免稅"));
        // The dialog's line is on screen too, naming the invoice left.
        QVERIFY(c.logBoxLines().last().endsWith(QStringLiteral(" WW12345678 發票--指定發票號碼")));

        // Closed without 確定: nothing changes.
        QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
        QTest::mouseClick(c.button("Command8"), Qt::LeftButton);
        QCOMPARE(c.text("Text24"), QStringLiteral("00000005"));
        QCOMPARE(c.text("Text32"), QStringLiteral("免稅"));
    }

    // ---- Date and rate boxes.
    void dateToTodayReloads() {
        TestAppFolder app;
        InsertSale(app.context(), QStringLiteral("12345678"), QStringLiteral("應稅"),
                   {{QStringLiteral("發票日期"), QStringLiteral("115-01-02")}});
        InvoiceScreen screen(app.context());
        const ScreenControls c{screen};
        c.type("Text17", QStringLiteral("115-12-01"));
        c.type("Text15", QStringLiteral("typed"));
        const int before = c.logBoxLines().size();
        QTest::mouseClick(c.button("Command15"), Qt::LeftButton);
        // A stored invoice shows its stored date again; nothing is logged.
        QCOMPARE(c.text("Text17"), QStringLiteral("115-01-02"));
        QVERIFY(c.text("Text15").isEmpty());
        QCOMPARE(c.logBoxLines().size(), before);
    }

    void leavingTheDateBoxColoursAndLogsIt() {
        TestAppFolder app;
        InvoiceScreen screen(app.context());
        const ScreenControls c{screen};
        // The box reacts to losing the focus, and Qt gives a widget the focus only in an active
        // window. So the window has to be shown and active before the first setFocus.
        screen.show();
        QVERIFY(QTest::qWaitForWindowActive(&screen));
        QLineEdit* date = c.box("Text17");
        date->setFocus();
        QTRY_VERIFY(date->hasFocus());
        // Month 13 and day 45 do not exist. The text is neither corrected nor cleared; it turns
        // red and is logged as typed.
        date->setText(QStringLiteral("102-13-45"));
        c.box("Text12")->setFocus();
        QCOMPARE(date->text(), QStringLiteral("102-13-45"));
        QCOMPARE(date->palette().color(QPalette::Text), QColor(Qt::red));
        QCOMPARE(c.lastLoggedMessage(), QStringLiteral("發票--變更日期為102-13-45"));

        // A valid date takes the red away. TodayRoc has to return 115-12-15 here, since the
        // expected log line spells that date out.
        date->setFocus();
        date->setText(TodayRoc());
        c.box("Text12")->setFocus();
        QVERIFY(date->palette().color(QPalette::Text) != QColor(Qt::red));
        QCOMPARE(c.lastLoggedMessage(), QStringLiteral("發票--變更日期為115-12-15"));
    }

    // The tax is for one item of 1 × 1000. Text, a negative rate and zero all fall back to 0.05,
    // giving 1000 × 0.05 = 50, while 0.1 is kept and gives 100.
    void leavingTheRateBox_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<QString>("tax");
        QTest::newRow("text") << "abc"
                              << "0.05"
                              << "50";
        QTest::newRow("negative") << "-0.05"
                                  << "0.05"
                                  << "50";
        QTest::newRow("zero") << "0"
                              << "0.05"
                              << "50";
        QTest::newRow("ten percent") << "0.1"
                                     << "0.1"
                                     << "100";
    }
    void leavingTheRateBox() {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        QFETCH(QString, tax);
        TestAppFolder app;
        InvoiceScreen screen(app.context());
        const ScreenControls c{screen};
        c.type("Text21", QStringLiteral("桌"));
        c.type("Text8", QStringLiteral("1"));
        c.type("Text9", QStringLiteral("1000"));
        c.type("Text28", QStringLiteral("1"));
        // The item is added before the rate changes, so a tax of 100 proves that leaving the box
        // recalculates what is already listed.
        screen.AddInvoiceItem();
        screen.show();
        QVERIFY(QTest::qWaitForWindowActive(&screen));
        c.box("Text2")->setFocus();
        QTRY_VERIFY(c.box("Text2")->hasFocus());
        c.type("Text2", typed);
        // Clicking a picture button takes the focus, so the rate is settled first.
        QTest::mouseClick(c.button("Command10"), Qt::LeftButton);
        QCOMPARE(c.text("Text2"), kept);
        QCOMPARE(c.text("Text4"), tax);
        QCOMPARE(c.lastLoggedMessage(), QStringLiteral("發票--變更稅率為") + kept);
        // The rate in the box counts for the screen alone: the setting stays 0.05 even in the row
        // that types 0.1.
        QCOMPARE(app.context().settings().TaxRate, QStringLiteral("0.05"));
    }
};

// The class with Q_OBJECT is declared in this .cpp, so moc's output has to be included after it.
// QTEST_MAIN supplies main and the application object.
QTEST_MAIN(NavigationTest)
#include "test_navigation.moc"
