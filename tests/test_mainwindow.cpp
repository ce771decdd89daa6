/*
 * Drives the main window and its tool strip, and finally the built program itself. Most tests
 * build a TestAppFolder, open a MainWindow on its context, act through buttons found by object
 * name, and compare what the window, the settings file, the log file and the recorded message
 * boxes then hold. Where a click opens a modal window, the steps inside it are queued on a zero
 * timer before the click. The last test starts real processes in a temporary folder and judges
 * them from outside, by their files and exit codes.
 */
#include <QAbstractButton>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include "app/helpviewer.h"
#include "app/mainwindow.h"
#include "common/cp950.h"
#include "common/gui/messagebox.h"
#include "common/gui/pageview.h"
#include "common/gui/twips.h"
#include "common/roc.h"
#include "core/settings.h"
#include "db/backup.h"
#include "db/database.h"
#include "fixture.h"
#include "issuing/gui/invoicescreen.h"
#include "reportkit.h"

namespace {

// A button of the tool strip by its name (the invoice screen has buttons of the same names).
QToolButton* Button(const MainWindow& window, const QString& name) {
    // The search starts at the parent of the help button, so it sees the strip's own children and
    // not the whole window. A search from the window could return an invoice screen button
    // instead, for example its own Command2 or Command6. An unknown name gives null.
    return window.toolStrip().help->parentWidget()->findChild<QToolButton*>(name);
}

// Text shown in the log box on screen, as opposed to the log file that logLines() reads. The
// result is empty both for an empty box and when no Text10 is found.
QString LogBoxText(const MainWindow& window) {
    const auto* box = window.findChild<QPlainTextEdit*>(QStringLiteral("Text10"));
    return box ? box->toPlainText() : QString();
}

// Log lines begin with the date, so entries are matched by their end. Callers put a space before
// the wanted text, as in " 求助", so that it has to be a separate word at the end of the line.
int CountLinesEndingWith(const QStringList& lines, const QString& end) {
    return static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                          [&](const QString& l) { return l.endsWith(end); }));
}

// Writes a small UTF-8 page whose body is 說明, the text helpViewer() expects to read back. The
// folder of the path must exist already, because QFile creates no folders. The function has to
// return void, since a failing QVERIFY returns without a value; it leaves only this helper, not
// the calling test.
void WriteHelpPage(const QString& path, const QString& title) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write((QStringLiteral("<html><head><meta charset=\"utf-8\"><title>") + title +
                QStringLiteral("</title></head><body>說明</body></html>"))
                   .toUtf8());
}

}  // namespace

// Qt Test runs the slots in the order declared here, and a slot with a partner ending in _data
// runs once for each row of it. Apart from qtDialogsSpeakTraditionalChinese() and
// firstStartAndSingleInstance(), each run makes its own TestAppFolder, so books, settings and log
// do not carry over between rows.
class TestMainWindow : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void frame();
    void toolButtons_data();
    void toolButtons();
    void geometryFromSettings_data();
    void geometryFromSettings();
    void invoiceScreenFillsTheAreaBesideTheStrip();
    void closeSequence_data();
    void closeSequence();
    void toolWindows_data();
    void toolWindows();
    void toolBarOpensItsWindowsModal_data();
    void toolBarOpensItsWindowsModal();
    void newBoxBecomesTheInvoiceOnScreen();
    void fetchedSearchHitBecomesTheInvoiceOnScreen();
    void qtDialogsSpeakTraditionalChinese();
    void helpViewer_data();
    void helpViewer();
    void firstStartAndSingleInstance();
};

void TestMainWindow::frame() {
    // The folder is declared before the window here and in the other tests, so it is destroyed
    // after it: the window works on the context that the folder owns.
    TestAppFolder app;
    MainWindow window(app.context());
    QCOMPARE(window.objectName(), QStringLiteral("MDIForm1"));
    QCOMPARE(window.windowTitle(), QStringLiteral("Talvorn v1.00"));
    QVERIFY(!window.windowIcon().pixmap(32).isNull());
    QVERIFY(window.invoiceScreen());
    QCOMPARE(window.invoiceScreen()->objectName(), QStringLiteral("Form1"));
}

void TestMainWindow::toolButtons_data() {
    QTest::addColumn<QString>("name");
    // Tops are in twips, 15 to a pixel at 96 dpi, so 780 is pixel 52. The steps between buttons
    // are not even: they grow from 660 to 690 and then 720 twips (44, 46 and 48 pixels), so a new
    // button needs a top of its own.
    QTest::addColumn<int>("top");
    QTest::addColumn<QString>("toolTip");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("Command3") << "Command3" << 780 << "產生空白發票" << true;
    QTest::newRow("Command1") << "Command1" << 1440 << "進項發票" << true;
    QTest::newRow("Command5") << "Command5" << 2100 << "申報" << true;
    QTest::newRow("Command14") << "Command14" << 2760 << "留抵調整" << true;
    QTest::newRow("Command2") << "Command2" << 3420 << "進項查詢" << true;
    QTest::newRow("Command4") << "Command4" << 4110 << "資料修正" << true;
    QTest::newRow("Command6") << "Command6" << 4800 << "金額計算" << true;
    QTest::newRow("Command7") << "Command7" << 5490 << "匯入匯出" << true;
    QTest::newRow("Command8") << "Command8" << 6210 << "查看日誌" << true;
    QTest::newRow("Command15") << "Command15" << 6930 << "求助 (F1)" << true;
}

void TestMainWindow::toolButtons() {
    QFETCH(QString, name);
    QFETCH(int, top);
    QFETCH(QString, toolTip);
    QFETCH(bool, enabled);
    TestAppFolder app;
    MainWindow window(app.context());
    const QToolButton* button = Button(window, name);
    QVERIFY(button);
    QCOMPARE(button->toolTip(), toolTip);
    // Left 60 and size 600 twips are the same for each button, giving 4 pixels of margin and a
    // square of 40 pixels.
    QCOMPARE(button->geometry(), QRect(Twips(60), Twips(top), Twips(600), Twips(600)));
    QVERIFY(!button->icon().pixmap(32).isNull());
    QCOMPARE(button->isEnabled(), enabled);
}

// The stored order is top before left, while QRect takes left first: "1500", "3000" becomes x =
// 3000 / 15 = 200 and y = 1500 / 15 = 100. The fractions row has to land on the same pixels, as
// 1500.4 / 15 is about 100.03.
void TestMainWindow::geometryFromSettings_data() {
    QTest::addColumn<QStringList>("stored");  // top, left, width, height; empty: no file
    QTest::addColumn<QRect>("expected");      // pixels at 96 dpi
    QTest::newRow("no settings file") << QStringList() << QRect(0, 0, 1024, 728);
    QTest::newRow("stored") << QStringList{"1500", "3000", "12000", "9000"}
                            << QRect(200, 100, 800, 600);
    QTest::newRow("fractions") << QStringList{"1500.4", "3000.6", "12000", "9000"}
                               << QRect(200, 100, 800, 600);
}

void TestMainWindow::geometryFromSettings() {
    QFETCH(QStringList, stored);
    QFETCH(QRect, expected);
    TestAppFolder app;
    // The expected rectangles are in pixels and hold only at 96 dpi, so another resolution stops
    // the test here instead of failing later with a puzzling geometry.
    QCOMPARE(QGuiApplication::primaryScreen()->logicalDotsPerInch(), 96.0);
    // The context has already been created with the folder, so deleting the file is not enough: it
    // is reloaded afterwards to start from the state without a file. The first row then saves
    // nothing and sees the default geometry.
    QFile::remove(SettingsFilePath());
    Context& context = app.reloadContext();
    if (!stored.isEmpty()) {
        AppSettingsRecord s = context.settings();
        s.WindowTop = stored[0];
        s.WindowLeft = stored[1];
        s.WindowWidth = stored[2];
        s.WindowHeight = stored[3];
        // saveSettings() returns the error text, so an empty string means the file was written.
        QCOMPARE(context.saveSettings(s), QString());
    }
    MainWindow window(app.context());
    // The window has not been shown yet, so this is the geometry its constructor chose, untouched
    // by a window manager.
    QCOMPARE(QRect(window.pos(), window.size()), expected);
}

void TestMainWindow::invoiceScreenFillsTheAreaBesideTheStrip() {
    TestAppFolder app;
    MainWindow window(app.context());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    for (const QSize& size : {QSize(1100, 780), QSize(1300, 900)}) {
        window.resize(size);
        QTRY_COMPARE(window.width(), size.width());
        const QWidget* client = window.centralWidget();
        // The strip takes 720 twips, 48 pixels, and the screen gets the rest of the central
        // widget: a client 1100 wide leaves 1052. The comparison is retried because the layout
        // follows the resize through later events.
        QTRY_COMPARE(window.invoiceScreen()->geometry(),
                     QRect(Twips(720), 0, client->width() - Twips(720), client->height()));
    }
}

void TestMainWindow::closeSequence_data() {
    QTest::addColumn<bool>("confirm");
    QTest::newRow("OK ends") << true;
    QTest::newRow("Cancel keeps running") << false;
}

// Closing is tried with both answers to the question. Only OK may end the program and write the
// end line, while the window position is saved in either case.
void TestMainWindow::closeSequence() {
    QFETCH(bool, confirm);
    TestAppFolder app;
    MainWindow window(app.context());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.move(30, 45);
    window.resize(1100, 770);
    // The resize may take effect only after some events, and closing stores the geometry of that
    // moment, so the test waits for the new size first.
    QTRY_COMPARE(window.size(), QSize(1100, 770));
    auto* readOut = window.invoiceScreen()->findChild<QLineEdit*>(QStringLiteral("Text22"));
    QVERIFY(readOut);
    // The end line in the log quotes this field in its brackets, so a known text is put in to make
    // the whole line predictable.
    readOut->setText(QStringLiteral("版本 1.00"));
    MessageBox::takeShown();

    MessageBox::setNextAnswer(confirm ? MessageBox::Answer::Ok : MessageBox::Answer::Cancel);
    QCOMPARE(window.close(), confirm);
    QCOMPARE(window.isVisible(), !confirm);

    const QList<MessageBox::Shown> shown = MessageBox::takeShown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].title, QStringLiteral("結束程式"));
    QCOMPARE(shown[0].text, QStringLiteral("這樣會結束程式,您確定嗎?"));
    QVERIFY(shown[0].question);

    // Saved before the question, whatever the answer.
    const QStringList settings = TestAppFolder::readLines(SettingsFilePath());
    // One line for each setting; firstStartAndSingleInstance() expects the same 31 in a newly made
    // file, so a setting added or removed changes both tests.
    QCOMPARE(settings.size(), 31);
    // Pixels are stored back as twips, times 15: top 45 gives 675, left 30 gives 450, width 1100
    // gives 16500 and height 770 gives 11550.
    QCOMPARE(settings.mid(0, 4),
             (QStringList{QStringLiteral("上=675"), QStringLiteral("左=450"),
                          QStringLiteral("寬=16500"), QStringLiteral("高=11550")}));

    const QStringList log = app.logLines();
    QCOMPARE(CountLinesEndingWith(log, QStringLiteral(" 結束(版本 1.00)")), confirm ? 1 : 0);
    if (confirm) QVERIFY(log.last().startsWith(QStringLiteral("115-12-15 ")));
    QVERIFY(!LogBoxText(window).contains(QStringLiteral("結束(")));
}

// Command4 asks before it opens and obeys the answer. The blank box row prepares Cancel as well,
// yet expects the window to open with no question shown.
void TestMainWindow::toolWindows_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("opened");
    QTest::newRow("correction OK") << "Command4" << true << true << true;
    QTest::newRow("correction Cancel") << "Command4" << false << true << false;
    QTest::newRow("blank box") << "Command3" << false << false << true;
}

void TestMainWindow::toolWindows() {
    QFETCH(QString, button);
    QFETCH(bool, confirm);
    QFETCH(bool, asked);
    QFETCH(bool, opened);
    TestAppFolder app;
    MainWindow window(app.context());
    QWidget* owner = nullptr;
    int opens = 0;
    // A recording function stands in for the real window, so the click returns at once, and both
    // the number of openings and the owner passed along can be checked.
    window.setToolWindow(Button(window, button), [&](QWidget* o) {
        owner = o;
        ++opens;
    });
    QVERIFY(Button(window, button)->isEnabled());
    // Drops boxes recorded while the window was being built, so that the count below covers the
    // click alone.
    MessageBox::takeShown();
    MessageBox::setNextAnswer(confirm ? MessageBox::Answer::Ok : MessageBox::Answer::Cancel);
    Button(window, button)->click();

    QCOMPARE(opens, opened ? 1 : 0);
    if (opened) QCOMPARE(owner, &window);
    const QList<MessageBox::Shown> shown = MessageBox::takeShown();
    QCOMPARE(shown.size(), asked ? 1 : 0);
    if (asked) {
        QCOMPARE(shown[0].title, QStringLiteral("警告"));
        QCOMPARE(shown[0].text, QStringLiteral("接下來的功能會直接修改到發票的細部資訊, "
                                               "可能會影響到計算的準確性, 要繼續嗎?"));
    }
}

// The expected text is the object name and title of the modal window. The test adds " not owned"
// when its parent is not the main window, so a wrong owner shows up as a mismatch too.
void TestMainWindow::toolBarOpensItsWindowsModal_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("window");
    QTest::newRow("blank box") << "Command3"
                               << "Form2 產生空白發票";
    QTest::newRow("purchase entry") << "Command1"
                                    << "Form5 進項發票";
    QTest::newRow("stock adjustment") << "Command14"
                                      << "Form8 留抵調整";
    QTest::newRow("purchase query") << "Command2"
                                    << "Form12 進項查詢";
    QTest::newRow("log viewer") << "Command8"
                                << "Form16 查看日誌";
    QTest::newRow("import and export") << "Command7"
                                       << "Form15 匯入匯出";
}

void TestMainWindow::toolBarOpensItsWindowsModal() {
    QFETCH(QString, button);
    QFETCH(QString, window);
    TestAppFolder app;
    MainWindow main(app.context());
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    QString seen;
    // The click below does not return until the modal window closes. The timer is therefore set
    // first and fires in that window's own event loop, where closing it lets the click return.
    // With no modal window, seen stays empty and the comparison fails.
    QTimer::singleShot(0, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) return;
        seen = modal->objectName() + u' ' + modal->windowTitle() +
               (modal->parentWidget() == &main ? QString() : QStringLiteral(" not owned"));
        modal->close();
    });
    Button(main, button)->click();
    QCOMPARE(seen, window);
}

void TestMainWindow::newBoxBecomesTheInvoiceOnScreen() {
    TestAppFolder app;
    MainWindow main(app.context());
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    // Fills in and confirms the blank box window while the click on Command3 is still waiting. The
    // answer is prepared before Command2 is pressed, because the question comes up during that
    // press.
    QTimer::singleShot(0, [&] {
        QWidget* form2 = QApplication::activeModalWidget();
        if (!form2) return;
        form2->findChild<QLineEdit*>(QStringLiteral("Text7"))->setText(QStringLiteral("ab"));
        form2->findChild<QLineEdit*>(QStringLiteral("Text25"))->setText(QStringLiteral("00000100"));
        MessageBox::setNextAnswer(MessageBox::Answer::Ok);
        form2->findChild<QAbstractButton*>(QStringLiteral("Command2"))->click();
        form2->close();
    });
    Button(main, QStringLiteral("Command3"))->click();
    const InvoiceSnapshot shown = main.invoiceScreen()->snapshot();
    // The track was typed as "ab" and must arrive in capitals, together with the first number of
    // the new box.
    QCOMPARE(shown.track + shown.number, QStringLiteral("AB00000100"));
    QCOMPARE(shown.status, QStringLiteral("空白"));
    // The new box is copied at once, as every new box is.
    main.backups()->waitForAll();
    QCOMPARE(ListBackups(DatabaseBackupFolder()).size(), 1);
}

void TestMainWindow::fetchedSearchHitBecomesTheInvoiceOnScreen() {
    TestAppFolder app;
    InsertBlankBox(app.context(), 1, 5);
    Issue(app.context().books(), "00000003", QStringLiteral("應稅"), 200, 10,
          {{QStringLiteral("品名1"), QStringLiteral("保溫杯")}});
    MainWindow main(app.context());
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    // Runs inside the search window opened by the click below. Command1 has to come before
    // Command2: the first searches, the second fetches the hit. The text 保溫 is only part of the
    // item name 保溫杯, so a partial match must be enough.
    QTimer::singleShot(0, [&] {
        QWidget* form7 = QApplication::activeModalWidget();
        if (!form7) return;
        form7->findChild<QRadioButton*>(QStringLiteral("Option2"))->setChecked(true);
        form7->findChild<QLineEdit*>(QStringLiteral("Text24"))->setText(QStringLiteral("保溫"));
        form7->findChild<QAbstractButton*>(QStringLiteral("Command1"))->click();
        form7->findChild<QAbstractButton*>(QStringLiteral("Command2"))->click();
        form7->close();
    });
    main.invoiceScreen()->findChild<QAbstractButton*>(QStringLiteral("Command6"))->click();
    const InvoiceSnapshot shown = main.invoiceScreen()->snapshot();
    QCOMPARE(shown.track + shown.number, QStringLiteral("WW00000003"));
    QCOMPARE(shown.status, QStringLiteral("應稅"));
}

// The English text has to be read before the call, which changes translations for the whole
// application. They stay in place for the slots that run afterwards, so an earlier test making
// this call would break the first comparison.
void TestMainWindow::qtDialogsSpeakTraditionalChinese() {
    const QString print = QCoreApplication::translate("QPrintDialog", "Print");
    UseOperatorLanguageInQtDialogs();
    const QString translated = QCoreApplication::translate("QPrintDialog", "Print");
    QCOMPARE(print, QStringLiteral("Print"));
    QVERIFY2(translated != print && translated.contains(QStringLiteral("列印")),
             qPrintable(translated));
}

void TestMainWindow::helpViewer_data() {
    QTest::addColumn<bool>("pagePresent");
    QTest::newRow("help page") << true;
    QTest::newRow("help page missing") << false;
}

void TestMainWindow::helpViewer() {
    QFETCH(bool, pagePresent);
    TestAppFolder app;
    if (pagePresent)
        WriteHelpPage(app.file(QStringLiteral("help/index.htm")), QStringLiteral("使用說明"));
    MainWindow window(app.context());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    Button(window, QStringLiteral("Command15"))->click();
    HelpViewer* viewer = window.helpViewer();
    QVERIFY(viewer);
    QCOMPARE(viewer->objectName(), QStringLiteral("Form3"));
    QCOMPARE(viewer->windowTitle(), QStringLiteral("求助"));
    QVERIFY(viewer->isVisible());
    QVERIFY(!viewer->isModal());
    // 11985 by 8430 twips is 799 by 562 pixels, and the page view must fill all of it.
    QCOMPARE(viewer->size(), QSize(Twips(11985), Twips(8430)));
    QCOMPARE(viewer->view()->geometry(), viewer->rect());
    QVERIFY(
        !(viewer->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));

    const QString text = viewer->view()->toPlainText();
    if (pagePresent) {
        QCOMPARE(text, QStringLiteral("說明"));
        QCOMPARE(viewer->view()->shownFile(), app.path() + QStringLiteral("help/index.htm"));
        QCOMPARE(viewer->view()->documentTitle(), QStringLiteral("使用說明"));
    } else {
        // Without the page the viewer still opens, with the same size and title, and says in the
        // page area that the file was not found.
        QVERIFY2(text.contains(QStringLiteral("找不到說明檔")), qPrintable(text));
    }

    // A second click brings the same viewer forward; each click is logged, to the file only.
    Button(window, QStringLiteral("Command15"))->click();
    QCOMPARE(window.helpViewer(), viewer);
    QCOMPARE(window.findChildren<HelpViewer*>().size(), 1);
    QCOMPARE(CountLinesEndingWith(app.logLines(), QStringLiteral(" 求助")), 2);
    QVERIFY(!LogBoxText(window).contains(QStringLiteral("求助")));
}

// Runs the built program three times in one folder: a first start that creates everything, a
// second while the first still runs, and a third after the first was killed. The log's start lines
// serve as the counter of real starts: 1, still 1, then 2.
void TestMainWindow::firstStartAndSingleInstance() {
    QVERIFY2(QFileInfo::exists(BuiltProgram()), qPrintable(BuiltProgram()));
    QTemporaryDir folder;
    const QString exe = folder.filePath(QStringLiteral("Talvorn"));
    QVERIFY(QFile::copy(BuiltProgram(), exe));
    // A portable copy: the help page beside the executable keeps the books there too.
    QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("help")));
    WriteHelpPage(folder.filePath(QStringLiteral("help/index.htm")), QStringLiteral("說明"));
    const QString today = RocDate(QDate::currentDate());
    const QString logFile =
        folder.filePath(QStringLiteral("log/") + today + QStringLiteral(".log"));
    // Reads the log again on each call, so that the retrying comparisons below can poll it while
    // the program is still starting.
    auto startLines = [&] {
        return CountLinesEndingWith(TestAppFolder::readLines(logFile),
                                    QStringLiteral(" 開始(v1.00)"));
    };

    QProcess first;
    first.start(exe, {});
    // This only tells that the process exists. The start line in the log shows that it has got
    // through its own start, which is why the files are checked after that line appears.
    QVERIFY(first.waitForStarted());
    QTRY_COMPARE_WITH_TIMEOUT(startLines(), 1, 60000);

    // What the first start in an empty folder creates.
    for (const char* sub : {"log", "backup", "HTM", "ports"}) {
        QVERIFY2(QFileInfo(folder.filePath(QString::fromLatin1(sub))).isDir(), sub);
    }
    QFile ini(folder.filePath(QStringLiteral("Talvorn.ini")));
    QVERIFY(ini.open(QIODevice::ReadOnly));
    const QByteArray bytes = ini.readAll();
    QCOMPARE(bytes.count("\r\n"), 31);
    // Equal counts show that no line ends in a bare line feed: each "\r\n" also counts once here,
    // so a single stray '\n' would make this 32.
    QCOMPARE(bytes.count('\n'), 31);
    QVERIFY(bytes.endsWith("\r\n"));
    QVERIFY(bytes.contains(Cp950Encode(QStringLiteral("\r\n稅別=應稅\r\n"))));
    // The year is the part of the date before the first hyphen, 115 for 115-12-15. The line breaks
    // on both sides make the match cover the whole line, so a longer value cannot pass.
    QVERIFY(bytes.contains(
        Cp950Encode(QStringLiteral("\r\n年度=") + today.section(u'-', 0, 0) + u'\r')));
    {
        Db db(folder.filePath(QStringLiteral("Talvorn.db")));
        // The table is there but holds no invoices. The enclosing block ends the Db object before
        // the program is started again on the same books.
        QVERIFY(!db.exists(QStringLiteral("SELECT 1 FROM 銷項")));
    }
    QVERIFY(TestAppFolder::readLines(logFile).first().startsWith(today + u' '));

    // A second start ends at once, silently, and changes nothing.
    QProcess second;
    second.start(exe, {});
    // A message box would keep the process waiting for the operator, so ending within the time
    // limit also shows that the start was silent.
    QVERIFY(second.waitForFinished(30000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    QCOMPARE(startLines(), 1);
    QCOMPARE(first.state(), QProcess::Running);

    // A crash leaves the lock behind; the next start takes it over.
    first.kill();
    QVERIFY(first.waitForFinished());
    // Checked before the third start, which would prove nothing about taking over a lock if the
    // killed process had left none.
    QVERIFY(QFileInfo::exists(folder.filePath(QStringLiteral("Talvorn.lock"))));
    QProcess third;
    third.start(exe, {});
    QVERIFY(third.waitForStarted());
    QTRY_COMPARE_WITH_TIMEOUT(startLines(), 2, 60000);
    QCOMPARE(third.state(), QProcess::Running);
    third.kill();
    // The program has to be gone before the temporary folder is removed at the end of the test.
    QVERIFY(third.waitForFinished());
}

QTEST_MAIN(TestMainWindow)
#include "test_mainwindow.moc"
