/*
 * Checks what one print click does from start to end: the refusal message, the order of drawer,
 * printer and records, and the state left behind after a fault. Each test gets a fresh
 * TestAppFolder from init() with one blank invoice, 12345678, and an empty file as LPT1. Some
 * tests call PrintRefusal or IssueAndWait with a snapshot, others fill in and click an
 * InvoiceScreen through its object names. Results are read back from the log, the port bytes, the
 * database and the settings, so a test can show both what happened and what did not.
 */
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>
#include <QtTest>
#include <memory>

#include "common/cp950.h"
#include "common/gui/messagebox.h"
#include "core/settings.h"
#include "db/database.h"
#include "fixture.h"
#include "invoicesample.h"
#include "issuing/gui/invoicescreen.h"
#include "issuing/printing.h"
#include "issuing/printlayout.h"
#include "printing_testkit.h"
#include "serialpeer.h"

// Needed for InvoiceSnapshot to be a column of a QTest data table. It has to stand outside the
// unnamed namespace.
Q_DECLARE_METATYPE(InvoiceSnapshot)

namespace {

// The messages of the day's log, without date, time and invoice label.
QStringList Messages(const TestAppFolder& app) {
    QStringList messages;
    // Drops the first three fields separated by spaces and keeps the rest with its own spaces: "a
    // b c 發票列印設備 (LPT1)" becomes "發票列印設備 (LPT1)".
    for (const QString& line : app.logLines()) messages << line.section(u' ', 3);
    return messages;
}

// A number without a row gives an empty string, which differs from the 空白 of a blank invoice.
QString Status(const Books& books, const QString& number) {
    Db db(books);
    QSqlQuery query = db.exec(QStringLiteral("SELECT 狀態 FROM 銷項 WHERE 發票八碼=?"), {number});
    return query.next() ? query.value(0).toString() : QString();
}

// A path that cannot be opened, such as a missing file or a directory, reads as empty. Tests that
// expect nothing printed can therefore use it in either case.
QByteArray FileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The name is the object name of the box. The result is used unchecked by the tests, so renaming a
// box in the screen means changing it here as well.
QLineEdit* Box(QWidget& screen, const char* name) {
    return screen.findChild<QLineEdit*>(QString::fromLatin1(name));
}

// click() runs the connected slots before it returns and sends no mouse event. Tests about held
// input use QTest::mouseClick instead.
void Click(QWidget& screen, const char* name) {
    screen.findChild<QAbstractButton*>(QString::fromLatin1(name))->click();
}

QCheckBox* Tick(QWidget& screen, const char* name) {
    return screen.findChild<QCheckBox*>(QString::fromLatin1(name));
}

// The last lines of the screen's log box, without date, time and invoice label.
QStringList LogBoxTail(QWidget& screen, int count) {
    const QString text = screen.findChild<QPlainTextEdit*>(QStringLiteral("Text10"))->toPlainText();
    QStringList messages;
    for (const QString& line : text.split(u'\n', Qt::SkipEmptyParts)) {
        messages << line.section(u' ', 3);
    }
    // When the box holds fewer lines than count, the start is negative and all lines are returned.
    return messages.mid(messages.size() - count);
}

// Types one item into the entry boxes and adds it.
void AddItem(QWidget& screen, const QString& name, const QString& quantity, const QString& price,
             const QString& cost) {
    Box(screen, "Text21")->setText(name);
    Box(screen, "Text8")->setText(quantity);
    Box(screen, "Text9")->setText(price);
    Box(screen, "Text28")->setText(cost);
    Click(screen, "Command3");
}

// Both strings fill the limit of 34 exactly, as a Chinese character counts as two: 17 * 2 = 34.
// One more letter makes 35, one more Chinese character 36.
const QString kChinese17 = QString(17, QChar(u'字'));
const QString kAscii34 = QString(34, u'a');

}  // namespace

class PrintingTest : public QObject {
    Q_OBJECT
  private:
    // Made anew by init() and dropped by cleanup() for each test and each data row, so settings,
    // database and port files do not carry over.
    std::unique_ptr<TestAppFolder> app_;

    QString lpt1() const { return app_->port(QStringLiteral("LPT1")); }

    // The screen uses the context of app_, so it must be gone before cleanup() resets that; the
    // tests hold it in a local variable for this reason. Settings that matter when the screen
    // opens have to be saved before this call.
    std::unique_ptr<InvoiceScreen> openScreen() {
        return std::make_unique<InvoiceScreen>(app_->context());
    }
    // Saves one setting, as the settings windows do.
    void set(QString AppSettingsRecord::*field, const QString& value) {
        // Starts from a copy of the current settings, so the other fields are saved unchanged.
        // saveSettings returns an error text, empty on success. A failed comparison marks the test
        // as failed but leaves this helper alone, not the calling test.
        AppSettingsRecord changed = app_->context().settings();
        changed.*field = value;
        QCOMPARE(app_->context().saveSettings(changed), QString());
    }

  private Q_SLOTS:
    void init() {
        app_ = std::make_unique<TestAppFolder>();
        Db db(app_->context().books());
        // The box is year 115, months 11-12, and the period checks below are built around it.
        db.exec(
            QStringLiteral("INSERT INTO 銷項 (年度,月份,字軌,發票八碼,狀態) "
                           "VALUES ('115','11-12','WW','12345678','空白')"));
        // Opening for writing creates the empty file that stands for the port.
        QFile port(lpt1());
        QVERIFY(port.open(QIODevice::WriteOnly));
        set(&AppSettingsRecord::InvoicePrinter, "LPT1");
    }
    void cleanup() { app_.reset(); }

    // Each row gives PrintRefusal's arguments and the expected message; an empty message means the
    // print may go ahead. Rows come in pairs around a limit where there is one, the last accepted
    // value beside the first refused one.
    void refusal_data() {
        QTest::addColumn<InvoiceSnapshot>("invoice");
        QTest::addColumn<QString>("printer");
        QTest::addColumn<bool>("reprint");
        QTest::addColumn<bool>("check");
        QTest::addColumn<QString>("message");
        const InvoiceSnapshot ok = SampleInvoice();
        // Applies a change to a copy of the valid invoice, so a row differs from "fine" in what it
        // names and a refusal can be traced to that.
        const auto with = [&](auto change) {
            InvoiceSnapshot invoice = ok;
            change(invoice);
            return invoice;
        };
        const QString lpt = "LPT1";
        QTest::newRow("fine") << ok << lpt << false << true << "";
        QTest::newRow("no printer") << ok << "不使用" << false << true << "無法執行--未設定印表機";
        QTest::newRow("no items") << with([](auto& i) { i.items.clear(); }) << lpt << false << true
                                  << "列印--至少要有一個項目";
        QTest::newRow("seven items")
            << with([](auto& i) { i.items = SampleInvoice(6).items + SampleInvoice(1).items; })
            << lpt << false << true << "列印--最多只能6項";
        QTest::newRow("header of 20 Chinese characters")
            << with([](auto& i) { i.header1 = QString(20, QChar(u'字')); }) << lpt << false << true
            << "列印--抬頭一最大34字元(畫面上40字元)";
        QTest::newRow("header of 34 ASCII characters")
            << with([](auto& i) { i.header2 = kAscii34; }) << lpt << false << true << "";
        QTest::newRow("header of 35 ASCII characters")
            << with([](auto& i) { i.header3 = kAscii34 + u'a'; }) << lpt << false << true
            << "列印--抬頭三最大34字元(畫面上35字元)";
        QTest::newRow("customer of 17 Chinese characters")
            << with([](auto& i) { i.customerName = kChinese17; }) << lpt << false << true << "";
        QTest::newRow("customer of 18 Chinese characters")
            << with([](auto& i) { i.customerName = kChinese17 + u'字'; }) << lpt << false << true
            << "列印--客戶名稱最大34字元(畫面上36字元)";
        QTest::newRow("empty business number")
            << with([](auto& i) { i.businessNumber.clear(); }) << lpt << false << true
            << "列印--客戶統編必須8個數字(畫面上0字元)";
        QTest::newRow("seven digits") << with([](auto& i) { i.businessNumber = "1234567"; }) << lpt
                                      << false << true << "列印--客戶統編必須8個數字(畫面上7字元)";
        QTest::newRow("point after seven digits")
            << with([](auto& i) { i.businessNumber = "1234567."; }) << lpt << false << true
            << "列印--客戶統編必須8個數字(畫面上8字元)";
        // Two fields are wrong at once. The header is reported, which fixes the order: header
        // length before business number.
        QTest::newRow("long header before wrong number") << with([](auto& i) {
            i.header1 = kAscii34 + u'a';
            i.businessNumber = "abc";
        }) << lpt << false << true << "列印--抬頭一最大34字元(畫面上35字元)";
        QTest::newRow("long remark 2")
            << with([](auto& i) { i.remark2 = kChinese17 + u'a'; }) << lpt << false << true
            << "列印--備註二最大34字元(畫面上35字元)";
        // These rows ask for a reprint, which does not excuse an impossible date. 115-02-29 fails
        // because year 115 is 2026, no leap year, and 115-1-5 because month and day lack their
        // leading zeros.
        for (const char* date : {"115-12-32", "115-02-30", "115-02-29", "115-13-01", "115-1-5"}) {
            QTest::addRow("date %s", date)
                << with([date](auto& i) { i.date = QString::fromLatin1(date); }) << lpt << true
                << true << QStringLiteral("列印--發票日期不是正確的日期(畫面上%1)").arg(date);
        }
        // Year 113 is 2024, a leap year. Year and period are changed along with the date, or the
        // period check would refuse it.
        QTest::newRow("leap day") << with([](auto& i) {
            i.year = "113";
            i.period = "01-02";
            i.date = "113-02-29";
        }) << lpt << false << true << "";
        // The box's year and period hold the date: first and last day in, a day either side out.
        for (const char* date : {"115-11-01", "115-12-31"}) {
            QTest::addRow("date %s in the period", date)
                << with([date](auto& i) { i.date = QString::fromLatin1(date); }) << lpt << false
                << true << "";
        }
        // The day before the period, the day after it, and a date with the right month in the
        // wrong year.
        for (const char* date : {"115-10-31", "116-01-01", "114-12-15"}) {
            QTest::addRow("date %s outside the period", date)
                << with([date](auto& i) { i.date = QString::fromLatin1(date); }) << lpt << false
                << true
                << QStringLiteral("列印--發票日期必須在這盒發票的期別115年11-12月之內(畫面上%1)")
                       .arg(date);
        }
        // A reprint of an issued invoice is still held to its own period: March lies outside
        // 01-02.
        QTest::newRow("date of the next period on a reprint")
            << with([](auto& i) {
                   i.year = "116";
                   i.period = "01-02";
                   i.date = "116-03-05";
                   i.status = "應稅";
               })
            << lpt << true << true
            << "列印--發票日期必須在這盒發票的期別116年01-02月之內(畫面上116-03-05)";
        QTest::newRow("issued invoice") << with([](auto& i) { i.status = "應稅"; }) << lpt << false
                                        << true << "列印--非空白發票只能重印";
        QTest::newRow("issued invoice reprinted")
            << with([](auto& i) { i.status = "應稅"; }) << lpt << true << true << "";
        // On a reprint even a status saying that the number has no row is accepted.
        QTest::newRow("number without row reprinted")
            << with([](auto& i) { i.status = "不存在"; }) << lpt << true << true << "";
        // The number has eight digits, so the digit check passes and the checksum refuses it. The
        // next row has the same number with the check turned off and is accepted.
        QTest::newRow("checksum fails")
            << with([](auto& i) { i.businessNumber = "12345678"; }) << lpt << false << true
            << "列印--客戶統編檢查不合格(可以取消檢查)";
        QTest::newRow("checksum not asked")
            << with([](auto& i) { i.businessNumber = "12345678"; }) << lpt << false << false << "";
        QTest::newRow("rate not a number") << with([](auto& i) { i.rate = "abc"; }) << lpt << false
                                           << true << "列印--稅率必須是數字(畫面上abc)";
        // Items are counted from 1 in the message, so items[0] is reported as 第1項.
        QTest::newRow("quantity not a number")
            << with([](auto& i) { i.items[0].quantity = "2個"; }) << lpt << false << true
            << "列印--第1項的數量必須是數字(畫面上2個)";
    }
    void refusal() {
        QFETCH(InvoiceSnapshot, invoice);
        QFETCH(QString, printer);
        QFETCH(bool, reprint);
        QFETCH(bool, check);
        QFETCH(QString, message);
        // Called directly with the row's values, without a screen or a DeviceQueue, so this covers
        // the decision alone. The tests below cover what a click does with it.
        QCOMPARE(PrintRefusal(invoice, printer, reprint, check).message, message);
    }

    void refusedClickLogsTwoLinesOnly() {
        set(&AppSettingsRecord::InvoicePrinter, "不使用");
        DeviceQueue devices;
        const PrintResult result =
            IssueAndWait(app_->context(), SampleInvoice(), false, true, devices);
        QCOMPARE(result.end, PrintEnd::Refused);
        // The whole log is compared, so a third line from any later step would fail the test.
        QCOMPARE(Messages(*app_), QStringList({"發票列印設備 (不使用)", "無法執行--未設定印表機"}));
        QCOMPARE(Status(app_->context().books(), "12345678"), QStringLiteral("空白"));
    }

    // An impossible date, or one outside the box's period, is refused before the drawer opens or
    // anything is printed or recorded.
    void wrongDateIsNeverPrinted_data() {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("message");
        QTest::newRow("impossible") << "115-12-32"
                                    << "列印--發票日期不是正確的日期(畫面上115-12-32)";
        QTest::newRow("next period")
            << "116-01-05"
            << "列印--發票日期必須在這盒發票的期別115年11-12月之內(畫面上116-01-05)";
    }
    void wrongDateIsNeverPrinted() {
        QFETCH(QString, date);
        QFETCH(QString, message);
        // The drawer is connected and set up although it must stay shut; without a working port
        // its silence would prove nothing.
        SerialPeer drawer(app_->path(), "COM6");
        QVERIFY2(drawer.ready(), "socat pty pair");
        set(&AppSettingsRecord::CashDrawerPort, "COM6");
        InvoiceSnapshot invoice = SampleInvoice();
        invoice.date = date;
        DeviceQueue devices;
        QCOMPARE(IssueAndWait(app_->context(), invoice, false, true, devices).end,
                 PrintEnd::Refused);
        QCOMPARE(Messages(*app_), QStringList({"發票列印設備 (LPT1)", message}));
        QVERIFY(FileBytes(lpt1()).isEmpty());
        // Waits up to 300 ms for a first byte, so a drawer opened slightly late would still be
        // noticed.
        QVERIFY(drawer.waitForBytes(1, 300).isEmpty());
        QCOMPARE(Status(app_->context().books(), "12345678"), QStringLiteral("空白"));
        QVERIFY(!QDir(app_->file("backup/115-12-1")).exists());
        QCOMPARE(app_->context().settings().CurrentNumber, QStringLiteral("12345678"));
    }

    void recordedPrintWithDrawer() {
        SerialPeer drawer(app_->path(), "COM6");
        QVERIFY2(drawer.ready(), "socat pty pair");
        set(&AppSettingsRecord::CashDrawerPort, "COM6");
        InvoiceSnapshot invoice = SampleInvoice();
        // A code that is not a number; the result is expected to carry "0" in its place.
        invoice.customerCode = "abc";
        DeviceQueue devices;
        const PrintResult result = IssueAndWait(app_->context(), invoice, false, true, devices);
        QCOMPARE(result.end, PrintEnd::Recorded);
        QCOMPARE(result.customerCode, QStringLiteral("0"));
        // The list fixes the order of a recorded print. The drawer opens before printing and the
        // records follow it, so a fault in drawer or printer leaves the books untouched. The
        // number moves on last, after the sales row is written.
        QCOMPARE(Messages(*app_),
                 QStringList({"發票列印設備 (LPT1)", "列印--開啟錢櫃", "列印--LPT1",
                              "列印--產生備份檔", "列印--新增客戶(大華公司)", "列印--扣除留抵稅額",
                              "列印--寫入銷項資料", "列印--往下增加一號"}));
        QCOMPARE(drawer.waitForBytes(50), QByteArray(50, '\x40'));
        QCOMPARE(FileBytes(lpt1()), ParallelPortText(invoice));
        QCOMPARE(Status(app_->context().books(), "12345678"), QStringLiteral("應稅"));
        // The number goes up by one although no row 12345679 was inserted in this test.
        QCOMPARE(app_->context().settings().CurrentNumber, QStringLiteral("12345679"));
    }

    void reprintOnSerialPrinterAfterLineTest() {
        SerialPeer printer(app_->path(), "COM5");
        QVERIFY2(printer.ready(), "socat pty pair");
        set(&AppSettingsRecord::InvoicePrinter, "COM5");
        // The answer has to be set before the print starts. A pty raises no DSR, so the line test
        // finds the printer not ready and asks the operator; Ok lets the print go on.
        MessageBox::setNextAnswer(MessageBox::Answer::Ok);
        InvoiceSnapshot invoice = SampleInvoice();
        // A void invoice may be printed again, but its status must not reach the books: the row
        // checked below is still 空白.
        invoice.status = "作廢";
        DeviceQueue devices;
        const PrintResult result = IssueAndWait(app_->context(), invoice, true, true, devices);
        QCOMPARE(result.end, PrintEnd::Reprinted);
        QCOMPARE(Messages(*app_),
                 QStringList({"發票列印設備 (COM5)", "列印--COM5", "列印--本次是補印發票不儲存"}));
        // One question was shown, the one from the line test.
        QCOMPARE(MessageBox::takeShown().size(), 1);
        const QByteArray expected =
            Cp950Lines(InvoiceLines(invoice, InvoiceOutput::SerialPrinter), "\n") + "\x0c";
        QCOMPARE(printer.waitForBytes(expected.size()), expected);
        QCOMPARE(Status(app_->context().books(), "12345678"), QStringLiteral("空白"));
        QCOMPARE(app_->context().settings().CurrentNumber, QStringLiteral("12345678"));
        QVERIFY(!QFile::exists(app_->file("backup/115-12-1/WW12345678.txt")));
    }

    void cancelledLineTestDoesNothingMore() {
        SerialPeer printer(app_->path(), "COM5");
        SerialPeer drawer(app_->path(), "COM6");
        QVERIFY2(printer.ready() && drawer.ready(), "socat pty pairs");
        set(&AppSettingsRecord::InvoicePrinter, "COM5");
        set(&AppSettingsRecord::CashDrawerPort, "COM6");
        // Cancel in answer to the line test ends the click before the drawer opens, so neither
        // port may receive a byte.
        MessageBox::setNextAnswer(MessageBox::Answer::Cancel);
        DeviceQueue devices;
        QCOMPARE(IssueAndWait(app_->context(), SampleInvoice(), false, true, devices).end,
                 PrintEnd::Cancelled);
        // Just the opening line is logged; cancelling adds no message of its own.
        QCOMPARE(Messages(*app_), QStringList({"發票列印設備 (COM5)"}));
        // Gives bytes sent late time to arrive before both ports are checked for silence.
        QTest::qWait(300);
        QVERIFY(drawer.bytes().isEmpty());
        QVERIFY(printer.bytes().isEmpty());
        QCOMPARE(Status(app_->context().books(), "12345678"), QStringLiteral("空白"));
    }

    void faultEndsTheClick_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("lastMessageStart");
        // Tells whether the invoice is on paper when the click ends. That holds for the database
        // fault alone, which strikes after printing; the other three stop before anything reaches
        // LPT1.
        QTest::addColumn<bool>("printed");
        QTest::newRow("drawer port") << "drawer"
                                     << "列印--錢櫃無法開啟, 沒有列印: COM9" << false;
        QTest::newRow("printer port") << "printer"
                                      << "列印--發票沒有印出: LPT1" << false;
        QTest::newRow("serial printer port") << "serial"
                                             << "列印--發票機連線測試失敗: COM9" << false;
        QTest::newRow("database") << "database"
                                  << "列印--發票已列印但沒有記錄" << true;
    }
    void faultEndsTheClick() {
        QFETCH(QString, fault);
        QFETCH(QString, lastMessageStart);
        QFETCH(bool, printed);
        // COM9 is never created in this test, so opening it fails.
        if (fault == u"drawer") set(&AppSettingsRecord::CashDrawerPort, "COM9");
        if (fault == u"serial") set(&AppSettingsRecord::InvoicePrinter, "COM9");
        if (fault == u"printer") {
            QFile::remove(lpt1());
            // A directory takes the place of the port file, so opening it for writing fails.
            // FileBytes reads it as empty, which fits printed = false.
            QVERIFY(QDir().mkpath(lpt1()));
        }
        if (fault == u"database") {
            Db db(app_->context().books());
            // The trigger aborts any update of 銷項, so the row made by init() cannot be changed and
            // recording fails after the paper is out.
            db.exec(
                QStringLiteral("CREATE TRIGGER [refuse] BEFORE UPDATE ON 銷項 BEGIN "
                               "SELECT RAISE(ABORT, 'refused'); END"));
        }
        DeviceQueue devices;
        QCOMPARE(IssueAndWait(app_->context(), SampleInvoice(), false, true, devices).end,
                 PrintEnd::Failed);
        const QStringList messages = Messages(*app_);
        QVERIFY2(messages.last().startsWith(lastMessageStart), qPrintable(messages.last()));
        // Whatever the fault, the number must not move on, or the invoice would be left behind as
        // blank.
        QVERIFY(!messages.contains(QStringLiteral("列印--往下增加一號")));
        QCOMPARE(!FileBytes(lpt1()).isEmpty(), printed);
        // A message box appears for the database fault alone, where the printed invoice and the
        // books no longer agree. The other faults are told in the log.
        QCOMPARE(MessageBox::takeShown().size(), fault == u"database" ? 1 : 0);
        QCOMPARE(Status(app_->context().books(), "12345678"), QStringLiteral("空白"));
        QCOMPARE(app_->context().settings().CurrentNumber, QStringLiteral("12345678"));
    }

    // Keys and clicks while a print waits for the display's round and the drawer on its port
    // start nothing: no second print, no move, no letter in a box. The print ends on the
    // invoice it began with, and the screen moves on to the next number.
    void inputDuringAPrintIsHeld() {
        {
            // Adds the next blank number so that the screen has a row to move on to. The block
            // closes the database object before the screen is opened.
            Db db(app_->context().books());
            db.exec(
                QStringLiteral("INSERT INTO 銷項 (年度,月份,字軌,發票八碼,狀態) "
                               "VALUES ('115','11-12','WW','12345679','空白')"));
        }
        SerialPeer port(app_->path(), "COM6");
        // Drawer and customer display share this port, so the print has to wait for the display's
        // round and there is time to send input meanwhile.
        QVERIFY2(port.ready(), "socat pty pair");
        set(&AppSettingsRecord::CashDrawerPort, "COM6");
        set(&AppSettingsRecord::CustomerDisplayPort, "COM6");
        const auto screen = openScreen();
        screen->show();
        // Key events go to the active window, so the test waits until the screen is one.
        QVERIFY(QTest::qWaitForWindowActive(screen.get()));
        Box(*screen, "Text16")->setText("12345676");
        AddItem(*screen, QStringLiteral("紙杯"), "1", "100", "50");
        // F9 starts the print. Its first log line is there as soon as the key is handled, while
        // the rest still waits for the port.
        QTest::keyClick(screen.get(), Qt::Key_F9);
        QCOMPARE(Messages(*app_).count(QStringLiteral("發票列印設備 (LPT1)")), 1);
        // The second F9, the F6, the letters and the mouse click all fall into the waiting time.
        QTest::keyClick(screen.get(), Qt::Key_F9);
        QTest::keyClick(screen.get(), Qt::Key_F6);
        QTest::keyClicks(Box(*screen, "Text21"), "abc");
        QTest::mouseClick(screen->findChild<QAbstractButton*>("Command1"), Qt::LeftButton);
        // Lets the event loop run until the screen shows the next number, for at most ten seconds.
        QTRY_COMPARE_WITH_TIMEOUT(Box(*screen, "Text24")->text(), QStringLiteral("12345679"),
                                  10000);
        QCOMPARE(Status(app_->context().books(), "12345678"), QStringLiteral("應稅"));
        QCOMPARE(Messages(*app_).count(QStringLiteral("發票列印設備 (LPT1)")), 1);
        QCOMPARE(Messages(*app_).count(QStringLiteral("列印--開啟錢櫃")), 1);
        // Empty also means that the letters were not kept back and typed into the new invoice
        // afterwards.
        QVERIFY(Box(*screen, "Text21")->text().isEmpty());
        QCOMPARE(Box(*screen, "Text32")->text(), QStringLiteral("空白"));
        QCOMPARE(Box(*screen, "Text7")->text(), QStringLiteral("0 / 6"));
        {
            Db db(app_->context().books());
            QSqlQuery row =
                db.exec(QStringLiteral("SELECT 品名1, 品名2 FROM 銷項 WHERE 發票八碼='12345678'"));
            QVERIFY(row.next());
            QCOMPARE(row.value(0).toString(), QStringLiteral("紙杯"));
            // No second item reached the stored invoice while the print was waiting.
            QVERIFY(row.value(1).toString().isEmpty());
        }
        // Once the print has ended the keys work again.
        QTest::keyClick(screen.get(), Qt::Key_F5);
        // One step back from 12345679 gives 12345678, so the screen had moved on by exactly one
        // number.
        QCOMPARE(Box(*screen, "Text24")->text(), QStringLiteral("12345678"));
        // Occurrences may overlap in this count: 51 such bytes in a row would give 2 and two
        // pulses of 50 in a row 51. A count of 1 therefore means one pulse of exactly 50 bytes.
        QCOMPARE(port.bytes().count(QByteArray(50, '\x40')), 1);
    }

    // Mends one fault at a time and expects the next one to be reported, which fixes the order of
    // the checks: printer, items, headers, customer name, digits, checksum. The business number is
    // empty from the start, yet it is reported after the fields before it are right.
    void screenChecksInOrder() {
        set(&AppSettingsRecord::InvoicePrinter, "不使用");
        const auto screen = openScreen();
        Click(*screen, "Command2");
        QCOMPARE(LogBoxTail(*screen, 2),
                 QStringList({"發票列印設備 (不使用)", "無法執行--未設定印表機"}));

        set(&AppSettingsRecord::InvoicePrinter, "LPT1");
        Tick(*screen, "Check1")->setChecked(true);
        // Returns a bool so that QVERIFY stands in the test itself and a failure ends it. Looking
        // at the last two lines shows that nothing was logged after the refusal.
        const auto refusedWith = [&](const QString& message) {
            Click(*screen, "Command2");
            return LogBoxTail(*screen, 2) == QStringList({"發票列印設備 (LPT1)", message});
        };
        QVERIFY(refusedWith("列印--至少要有一個項目"));
        AddItem(*screen, QStringLiteral("紙杯"), "2", "150", "100");
        Box(*screen, "Text12")->setText(kAscii34 + u'a');
        QVERIFY(refusedWith("列印--抬頭一最大34字元(畫面上35字元)"));
        // Exactly 34 is accepted, so the next refusal is about another field.
        Box(*screen, "Text12")->setText(kAscii34);
        Box(*screen, "Text15")->setText(kChinese17 + u'字');
        QVERIFY(refusedWith("列印--客戶名稱最大34字元(畫面上36字元)"));
        Box(*screen, "Text15")->setText(kChinese17);
        QVERIFY(refusedWith("列印--客戶統編必須8個數字(畫面上0字元)"));
        Box(*screen, "Text16")->setText("12345678");
        Tick(*screen, "Check6")->setChecked(true);
        QVERIFY(refusedWith("列印--客戶統編檢查不合格(可以取消檢查)"));
        // A failed check leaves the reprint box ticked.
        QVERIFY(Tick(*screen, "Check1")->isChecked());
        QVERIFY(FileBytes(lpt1()).isEmpty());

        // Without the checksum a blank invoice ticked for reprint is printed and not recorded;
        // the reload shows the blank row with its defaults again.
        Tick(*screen, "Check6")->setChecked(false);
        // Taken before the click, because the reload after printing empties the boxes.
        const InvoiceSnapshot printed = screen->snapshot();
        Click(*screen, "Command2");
        // Read straight after the click without waiting, so a print to LPT1 must be over when
        // click() returns.
        QCOMPARE(LogBoxTail(*screen, 3),
                 QStringList({"發票列印設備 (LPT1)", "列印--LPT1", "列印--本次是補印發票不儲存"}));
        QCOMPARE(FileBytes(lpt1()), ParallelPortText(printed));
        // The reprint box is cleared after a print that went through, unlike after a refusal.
        QVERIFY(!Tick(*screen, "Check1")->isChecked());
        QCOMPARE(Box(*screen, "Text24")->text(), QStringLiteral("12345678"));
        QCOMPARE(Box(*screen, "Text32")->text(), QStringLiteral("空白"));
        QVERIFY(Box(*screen, "Text15")->text().isEmpty());
        QCOMPARE(Box(*screen, "Text7")->text(), QStringLiteral("0 / 6"));
        QCOMPARE(Status(app_->context().books(), "12345678"), QStringLiteral("空白"));
    }

    void printWaitsForTheDisplaySharingThePort() {
        SerialPeer port(app_->path(), "COM6");
        QVERIFY2(port.ready(), "socat pty pair");
        set(&AppSettingsRecord::CashDrawerPort, "COM6");
        set(&AppSettingsRecord::CustomerDisplayPort, "COM6");
        const auto screen = openScreen();
        Box(*screen, "Text16")->setText("12345676");
        // The print is clicked while the display round of the added item still waits.
        QTimer::singleShot(300, [&] { Click(*screen, "Command2"); });
        AddItem(*screen, QStringLiteral("紙杯"), "1", "100", "50");
        QTRY_COMPARE_WITH_TIMEOUT(Status(app_->context().books(), "12345678"),
                                  QStringLiteral("應稅"), 10000);
        const QByteArray bytes = port.bytes();
        const qsizetype drawerAt = bytes.indexOf(QByteArray(50, '\x40'));
        // -1 would mean that the drawer never opened, 0 that nothing was sent before it.
        QVERIFY(drawerAt > 0);
        // The whole display round came first, untouched by the drawer.
        QVERIFY(bytes.left(drawerAt).endsWith(Cp950Encode(QStringLiteral("105元"))));
        // Twelve is more than enough to take in the log of this print. No line may say that
        // something could not be done, as a port opened twice would.
        QVERIFY(!LogBoxTail(*screen, 12).join(u'|').contains(QStringLiteral("無法")));
    }

    void screenRecordsAPrint() {
        {
            Db db(app_->context().books());
            db.exec(
                QStringLiteral("INSERT INTO 銷項 (年度,月份,字軌,發票八碼,狀態) "
                               "VALUES ('115','11-12','WW','12345679','空白')"));
        }
        const auto screen = openScreen();
        Box(*screen, "Text15")->setText(QStringLiteral("大華公司"));
        Box(*screen, "Text16")->setText("12345676");
        AddItem(*screen, QStringLiteral("紙杯"), "2", "150", "100");
        AddItem(*screen, QStringLiteral("馬克杯"), "1", "250", "180");
        const InvoiceSnapshot printed = screen->snapshot();
        // 2 * 150 + 250 = 550, and 28 of tax makes 578; five percent is 27.5, rounded up.
        QCOMPARE(printed.total, QStringLiteral("578"));

        Click(*screen, "Command2");
        // The same steps as in recordedPrintWithDrawer without the drawer, this time started from
        // the screen and read from its log box.
        QCOMPARE(LogBoxTail(*screen, 7),
                 QStringList({"發票列印設備 (LPT1)", "列印--LPT1", "列印--產生備份檔",
                              "列印--新增客戶(大華公司)", "列印--扣除留抵稅額",
                              "列印--寫入銷項資料", "列印--往下增加一號"}));
        QCOMPARE(FileBytes(lpt1()), ParallelPortText(printed));
        // The backup is built from the same snapshot as the printed text, so paper and file must
        // agree with what the screen showed at the click.
        QCOMPARE(FileBytes(app_->file("backup/115-12-1/WW12345678.txt")), BackupText(printed));
        QCOMPARE(Status(app_->context().books(), "12345678"), QStringLiteral("應稅"));
        {
            Db db(app_->context().books());
            QSqlQuery row =
                db.exec(QStringLiteral("SELECT 客戶名稱,品名2,小計2,含稅 FROM 銷項 WHERE "
                                       "發票八碼='12345678'"));
            QVERIFY(row.next());
            QCOMPARE(row.value(0).toString(), QStringLiteral("大華公司"));
            QCOMPARE(row.value(1).toString(), QStringLiteral("馬克杯"));
            QCOMPARE(row.value(2).toDouble(), 250.0);
            QCOMPARE(row.value(3).toDouble(), 578.0);
            QSqlQuery customer =
                db.exec(QStringLiteral("SELECT 交易統計 FROM 客戶 WHERE 客戶名稱='大華公司'"));
            QVERIFY(customer.next());
            // The customer was added by this print, so the sales total equals this one invoice.
            QCOMPARE(customer.value(0).toDouble(), 578.0);
        }
        // The screen moved on to the next, blank number.
        QCOMPARE(Box(*screen, "Text24")->text(), QStringLiteral("12345679"));
        QCOMPARE(Box(*screen, "Text32")->text(), QStringLiteral("空白"));
        QVERIFY(Box(*screen, "Text15")->text().isEmpty());
        // Reads the settings file itself, so the new number is shown to be on disk and not just in
        // memory.
        QVERIFY(TestAppFolder::readLines(SettingsFilePath()).contains("發票八碼=12345679"));
    }

    void chosenTaxTypeIsPrintedAndStored_data() {
        // The number of Down presses that lead from the first entry of the tax type list to the
        // wanted one.
        QTest::addColumn<int>("downs");
        QTest::addColumn<QString>("type");
        QTest::newRow("exempt") << 1 << QStringLiteral("免稅");
        QTest::newRow("zero-rated") << 2 << QStringLiteral("零稅");
    }
    void chosenTaxTypeIsPrintedAndStored() {
        QFETCH(int, downs);
        QFETCH(QString, type);
        const auto screen = openScreen();
        Box(*screen, "Text16")->setText("12345676");
        AddItem(*screen, QStringLiteral("紙杯"), "2", "143", "100");
        // 2 * 143 = 286, and five percent is 14.3, rounded to 14. The tax is checked before the
        // change to show that the later 0 comes from the chosen type.
        QCOMPARE(Box(*screen, "Text4")->text(), QStringLiteral("14"));
        auto* combo = screen->findChild<QComboBox*>(QStringLiteral("Combo1"));
        for (int i = 0; i < downs; ++i) QTest::keyClick(combo, Qt::Key_Down);
        QCOMPARE(combo->currentText(), type);
        QCOMPARE(Box(*screen, "Text4")->text(), QStringLiteral("0"));
        QCOMPARE(Box(*screen, "Text5")->text(), QStringLiteral("286"));
        // Taken after the type was chosen, so the printed text is compared with the changed
        // amounts.
        const InvoiceSnapshot printed = screen->snapshot();
        Click(*screen, "Command2");
        QCOMPARE(Status(app_->context().books(), "12345678"), type);
        QCOMPARE(FileBytes(lpt1()), ParallelPortText(printed));
        Db db(app_->context().books());
        QSqlQuery row =
            db.exec(QStringLiteral("SELECT 未稅,稅金,含稅 FROM 銷項 WHERE 發票八碼='12345678'"));
        QVERIFY(row.next());
        // Net and total are both 286 once the tax is 0, in the books as on the screen.
        QCOMPARE(row.value(0).toDouble(), 286.0);
        QCOMPARE(row.value(1).toDouble(), 0.0);
        QCOMPARE(row.value(2).toDouble(), 286.0);
    }

    void screenReprintsAnIssuedInvoice() {
        {
            Db db(app_->context().books());
            db.exec(QStringLiteral(
                "INSERT INTO 銷項 (發票日期,年度,月份,字軌,發票八碼,客戶名稱,"
                "客戶統編,品名1,數量1,單價1,小計1,未稅,稅率,稅金,含稅,狀態) "
                "VALUES ('115-12-01','115','11-12','WW','12345677','老客戶','12345676','紙杯',"
                "2,150,300,300,0.05,15,315,'應稅')"));
        }
        set(&AppSettingsRecord::CurrentNumber, "12345677");
        // The current number was saved just before, so the screen opens on the issued invoice and
        // not on the blank one from init().
        const auto screen = openScreen();
        QCOMPARE(Box(*screen, "Text32")->text(), QStringLiteral("應稅"));
        Click(*screen, "Command2");
        // Without the reprint tick an issued invoice is refused, and the empty port below shows
        // that nothing was printed.
        QCOMPARE(LogBoxTail(*screen, 1), QStringList({"列印--非空白發票只能重印"}));
        QVERIFY(FileBytes(lpt1()).isEmpty());

        Tick(*screen, "Check1")->setChecked(true);
        const InvoiceSnapshot shown = screen->snapshot();
        Click(*screen, "Command2");
        QCOMPARE(LogBoxTail(*screen, 2), QStringList({"列印--LPT1", "列印--本次是補印發票不儲存"}));
        QCOMPARE(FileBytes(lpt1()), ParallelPortText(shown));
        // Looks for the stored customer name in the bytes, so the comparison above cannot pass
        // with an invoice that was loaded empty.
        QVERIFY(FileBytes(lpt1()).contains(Cp950Encode(QStringLiteral("老客戶"))));
        QVERIFY(!Tick(*screen, "Check1")->isChecked());
        QCOMPARE(Box(*screen, "Text24")->text(), QStringLiteral("12345677"));
        QCOMPARE(Box(*screen, "Text15")->text(), QStringLiteral("老客戶"));
        // After a reprint the screen stays on the same invoice and the number is not raised; no
        // backup folder is made either.
        QCOMPARE(app_->context().settings().CurrentNumber, QStringLiteral("12345677"));
        QVERIFY(!QDir(app_->file("backup/115-12-1")).exists());
    }
};

// Widgets need the application object that QTEST_MAIN creates. The moc output is included because
// the Q_OBJECT class is defined in this source file.
QTEST_MAIN(PrintingTest)
#include "test_printing.moc"
