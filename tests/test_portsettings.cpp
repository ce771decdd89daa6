/*
 * Exercises the port settings window and the checks behind it, from plain functions fed with table
 * rows up to mouse clicks in a shown dialog. The window tests store settings in an app folder of
 * their own, open the dialog through a small wrapper, then compare its lists and combo boxes, the
 * message boxes it raised, the log and the saved settings. Message boxes land in one shared list
 * that reading empties, so each check sees what came since the last one. Serial ports are pty
 * pairs or dangling links and the stopped printer is a real CUPS queue; tests that need socat or
 * CUPS skip without them.
 */
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPrinterInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

#include "app/mainwindow.h"
#include "common/gui/messagebox.h"
#include "common/gui/reportlist.h"
#include "core/settings.h"
#include "devices/gui/portsettings.h"
#include "devices/gui/printerfacts.h"
#include "devices/ports.h"
#include "fixture.h"
#include "issuing/gui/invoicescreen.h"
#include "serialpeer.h"

namespace {

// Texts come in box order, so a comparison checks the order of the entries as well as their
// presence.
QStringList Entries(const QComboBox* box) {
    QStringList texts;
    for (int i = 0; i < box->count(); ++i) texts << box->itemText(i);
    return texts;
}

QStringList Column(const ReportList* list, int column) {
    QStringList texts;
    for (int i = 0; i < list->rowCount(); ++i) texts << list->text(i, column);
    return texts;
}

// Reading takes the messages away: a second call right after gives an empty list. A caller that
// polls must therefore add up the results.
QStringList ShownTexts() {
    QStringList texts;
    for (const MessageBox::Shown& shown : MessageBox::takeShown()) texts << shown.text;
    return texts;
}

// The window as the operator has it, with its controls found by name.
class PortForm {
  public:
    // Messages left from before the window opened are thrown away, so the first ShownTexts() of a
    // test holds only what its own clicks caused.
    explicit PortForm(Context& context) : dialog_(context) {
        dialog_.show();
        MessageBox::takeShown();
    }

    PortSettingsDialog& dialog() { return dialog_; }
    // Looks the control up by object name at each call. findChild() gives null for a name or type
    // that does not match, and callers use the result at once, so a control renamed in the dialog
    // must be renamed here too.
    QComboBox* combo(const char* name) { return dialog_.findChild<QComboBox*>(name); }
    QComboBox* printer() { return combo("Combo1"); }
    QComboBox* drawer() { return combo("Combo2"); }
    QComboBox* display() { return combo("Combo3"); }
    QCheckBox* lineCheck() { return dialog_.findChild<QCheckBox*>(QStringLiteral("Check1")); }
    QAbstractButton* button(const char* name) { return dialog_.findChild<QAbstractButton*>(name); }
    ReportList* printers() { return dialog_.findChild<ReportList*>(QStringLiteral("ListView7")); }
    ReportList* ports() { return dialog_.findChild<ReportList*>(QStringLiteral("ListView9")); }
    void click(const char* name) { QTest::mouseClick(button(name), Qt::LeftButton); }
    // The single click selects the row before the double-click reaches it. Both go to the
    // viewport, because visualItemRect() answers in viewport coordinates.
    void doubleClick(ReportList* list, int row) {
        const QRect rect = list->visualItemRect(list->row(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    }
    // Gives -1 when no row has this name; check it before using it as a row.
    int printerRow(const QString& name) { return Column(printers(), 0).indexOf(name); }

  private:
    // Held by value, so the window is destroyed when the form leaves its scope.
    PortSettingsDialog dialog_;
};

// COM1 and COM3 as pty pairs; every other port a link to nothing, so that the machine's own
// serial devices do not count.
class TwoPorts {
  public:
    explicit TwoPorts(const TestAppFolder& app)
        : com1_(app.path(), "COM1"), com3_(app.path(), "COM3") {
        // COM1 and COM3 are left to the pty peers. With 16 ports this makes 14 links.
        for (int n = 1; n <= kComPortCount; ++n) {
            if (n == 1 || n == 3) continue;
            // The first argument is the target, the second the link itself. Nothing creates the
            // target here, so opening such a port finds no device.
            QFile::link(app.file(QStringLiteral("missing-device")),
                        app.port(QStringLiteral("COM%1").arg(n)));
        }
    }
    bool ready() const { return com1_.ready() && com3_.ready(); }

  private:
    SerialPeer com1_;
    SerialPeer com3_;
};

// Another program that opens a port and claims it for itself, as serial programs do.
class PortHolder {
  public:
    // TIOCEXCL makes later opens of the terminal fail while this process holds it. start() returns
    // before socat has got that far, so the caller has to wait until the port really is refused.
    // The sleep keeps the port held for up to 60 seconds.
    explicit PortHolder(const QString& device) {
        process_.start(QStringLiteral("socat"),
                       {QStringLiteral("-u"),
                        QStringLiteral("OPEN:%1,nonblock,ioctl-void=%2").arg(device).arg(TIOCEXCL),
                        QStringLiteral("EXEC:sleep 60")});
    }
    // Waits after the kill, so that the process is gone and the port free before the test goes on,
    // and QProcess is not destroyed with a running child.
    ~PortHolder() {
        process_.kill();
        process_.waitForFinished(3000);
    }

  private:
    QProcess process_;
};

// A CUPS queue of the test's own on the PDF backend, removed again at the end.
class OwnQueue {
  public:
    // The process id in the name keeps two test runs on one machine from sharing a queue. Without
    // lpadmin the constructor leaves early and made() stays false.
    OwnQueue()
        : name_(QStringLiteral("TalvornScanTest%1").arg(QCoreApplication::applicationPid())) {
        if (QStandardPaths::findExecutable(QStringLiteral("lpadmin")).isEmpty()) return;
        // The place of -E matters: after -p it enables the queue and lets it accept jobs, while
        // before -p lpadmin reads it as a request for encryption.
        QStringList arguments{QStringLiteral("-p"), name_, QStringLiteral("-E"),
                              QStringLiteral("-v"), QStringLiteral("cups-pdf:/")};
        // The first PPD found serves; without one the queue is made raw.
        const QStringList ppds = QDir(QStringLiteral("/usr/share/ppd/cups-pdf"))
                                     .entryList({QStringLiteral("*.ppd")}, QDir::Files);
        if (ppds.isEmpty()) {
            arguments << QStringLiteral("-m") << QStringLiteral("raw");
        } else {
            arguments << QStringLiteral("-P")
                      << QStringLiteral("/usr/share/ppd/cups-pdf/") + ppds.first();
        }
        // Only exit code 0 counts. execute() gives a negative value when the program cannot start
        // or crashes, so that is a failure too.
        made_ = QProcess::execute(QStringLiteral("lpadmin"), arguments) == 0;
    }
    // Removes the queue only if this object created it.
    ~OwnQueue() {
        if (made_) QProcess::execute(QStringLiteral("lpadmin"), {QStringLiteral("-x"), name_});
    }
    bool made() const { return made_; }
    const QString& name() const { return name_; }

  private:
    QString name_;
    bool made_ = false;
};

}  // namespace

// Qt Test runs the slots in this order; one ending in _data fills the table for the slot of the
// same name. The class has no fields, so no state passes from one test to the next through it.
class TestPortSettings : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void refusals_data();
    void refusals();
    void paperSizes_data();
    void paperSizes();
    void openingShowsTheStoredChoices();
    void scanListsUsablePortsAndStoredChoices();
    void heldPortIsUnusable();
    void portWithoutPermissionSaysHowToGetIn();
    void portTest_data();
    void portTest();
    void offlinePrinterCannotBeConfirmed();
    void screenRefreshesAfterTheWindow();
};

// The rows fix the order of the refusals as well as their texts: a conflict is reported before an
// unusable port, and an unusable port before an offline printer. An empty text means the choices
// are accepted.
void TestPortSettings::refusals_data() {
    QTest::addColumn<QStringList>("choices");  // printer, drawer, display
    QTest::addColumn<QStringList>("unusablePorts");
    QTest::addColumn<QStringList>("offlinePrinters");
    QTest::addColumn<QString>("refusal");
    const QString none = QStringLiteral("不使用");
    const QStringList scanned{QStringLiteral("COM5")};
    // Three equal choices, yet no conflict: "not used" may be chosen any number of times.
    QTest::newRow("nothing used") << QStringList{none, none, none} << scanned << QStringList{}
                                  << "";
    QTest::newRow("printer and drawer")
        << QStringList{"COM2", "COM2", none} << QStringList{} << QStringList{} << "連接埠衝突";
    QTest::newRow("drawer and display")
        << QStringList{none, "COM2", "COM2"} << QStringList{} << QStringList{} << "連接埠衝突";
    QTest::newRow("printer and display")
        << QStringList{"COM4", none, "COM4"} << QStringList{} << QStringList{} << "連接埠衝突";
    // Names are compared whole. "COM2 印表機" only begins like the drawer's COM2, so it is a printer
    // and no conflict.
    QTest::newRow("printer named like a port")
        << QStringList{"COM2 印表機", "COM2", none} << QStringList{} << QStringList{} << "";
    QTest::newRow("LPT1") << QStringList{"LPT1", "COM1", "COM3"} << scanned << QStringList{} << "";
    QTest::newRow("unusable drawer")
        << QStringList{"LPT1", "COM5", none} << scanned << QStringList{} << "連接埠無法使用";
    // COM5 is both chosen twice and unusable; the conflict is the one reported.
    QTest::newRow("conflict before unusable")
        << QStringList{none, "COM5", "COM5"} << scanned << QStringList{} << "連接埠衝突";
    QTest::newRow("offline printer")
        << QStringList{"HP", none, none} << scanned << QStringList{"HP"} << "印表機未連線";
    // Two reasons apply here, the offline HP and the unusable COM5, and the port wins.
    QTest::newRow("unusable before offline")
        << QStringList{"HP", none, "COM5"} << scanned << QStringList{"HP"} << "連接埠無法使用";
    // HP is offline but only listed, not chosen, so it does not matter.
    QTest::newRow("offline printer not chosen")
        << QStringList{"LPT1", none, none} << scanned << QStringList{"HP"} << "";
}

void TestPortSettings::refusals() {
    QFETCH(QStringList, choices);
    QFETCH(QStringList, unusablePorts);
    QFETCH(QStringList, offlinePrinters);
    QFETCH(QString, refusal);
    QList<ListedPort> ports;
    // Every port gets an entry, usable unless the row names it. For the scanned rows that is COM5
    // unusable and the rest normal.
    for (int n = 1; n <= kComPortCount; ++n) {
        const QString name = QStringLiteral("COM%1").arg(n);
        ports.append({name, unusablePorts.contains(name) ? QStringLiteral("無法使用")
                                                         : QStringLiteral("正常")});
    }
    QList<ListedPrinter> printers{{QStringLiteral("PDF"), QStringLiteral("是")}};
    // A single blank, not an empty text, is the mark of a printer that is not online; the scanned
    // list shows the same.
    for (const QString& name : offlinePrinters) printers.append({name, QStringLiteral(" ")});
    QCOMPARE(DeviceChoiceRefusal({choices[0], choices[1], choices[2]}, ports, printers), refusal);
}

// The codes are Windows paper ids, the numbers QPageSize::windowsId() gives. Texts are compared
// exactly, down to the blank after the comma, and 0 and 300 both come out as unknown.
void TestPortSettings::paperSizes_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    QTest::newRow("A4") << 9 << "A4, 210 x 297 mm";
    QTest::newRow("executive") << 7 << "Executive, 7 1/4 x 10 1/2 英吋";
    QTest::newRow("no blank after comma") << 34 << "B5 信封,176 x 250 mm";
    QTest::newRow("user defined") << 256 << "使用者自訂";
    QTest::newRow("unknown") << 300 << "未知";
    QTest::newRow("none") << 0 << "未知";
}

void TestPortSettings::paperSizes() {
    QFETCH(int, code);
    QFETCH(QString, text);
    QCOMPARE(PaperSizeText(code), text);
}

// The stored choices show from the start, a stored printer among them before any scan; 確定
// pressed just to leave keeps the settings file byte for byte, a change stores all four.
void TestPortSettings::openingShowsTheStoredChoices() {
    TestAppFolder app;
    AppSettingsRecord s = app.context().settings();
    s.InvoicePrinter = QStringLiteral("櫃台印表機");
    s.CashDrawerPort = QStringLiteral("COM2");
    s.CustomerDisplayPort = QStringLiteral("COM3");
    s.CheckComConnection = QStringLiteral("1");
    // saveSettings() answers with an error text, so an empty one means the file was written.
    QCOMPARE(app.context().saveSettings(s), QString());
    QFile file(SettingsFilePath());
    QVERIFY(file.open(QIODevice::Append));
    file.write("\n");  // an owner's edit the program would not write itself
    file.close();
    // Read back after the extra newline went in, so the later comparison would notice the program
    // rewriting the file even with equal values.
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray stored = file.readAll();
    file.close();

    {
        PortForm form(app.context());
        QStringList ports;
        for (int n = 1; n <= 16; ++n) ports << QStringLiteral("COM%1").arg(n);
        // Before a scan all 16 ports are offered. The stored printer, which is neither a port nor
        // LPT1, is added at the end, making 19 entries.
        QCOMPARE(Entries(form.printer()),
                 QStringList({"不使用", "LPT1"}) + ports + QStringList{"櫃台印表機"});
        QCOMPARE(Entries(form.drawer()), QStringList{"不使用"} + ports);
        QCOMPARE(Entries(form.display()), QStringList{"不使用"} + ports);
        QCOMPARE(form.printer()->currentText(), QStringLiteral("櫃台印表機"));
        QCOMPARE(form.drawer()->currentText(), QStringLiteral("COM2"));
        QCOMPARE(form.display()->currentText(), QStringLiteral("COM3"));
        QVERIFY(form.lineCheck()->isChecked());
        // Without a scan there is no port row to test, so the test button is off.
        QVERIFY(!form.button("Command1")->isEnabled());
        QCOMPARE(form.ports()->rowCount(), 0);
        QCOMPARE(form.printers()->rowCount(), 0);

        form.click("Command2");
        QVERIFY(ShownTexts().isEmpty());
        QVERIFY(!form.dialog().isVisible());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), stored);
        file.close();
        // Confirming is logged even when the file is left alone.
        QVERIFY(app.logLines().last().endsWith(QStringLiteral("連接埠--設定")));
    }

    PortForm form(app.context());
    // Index 0 is "not used", so this changes the display from COM3 and leaves the other three
    // values as stored.
    form.display()->setCurrentIndex(0);
    form.click("Command2");
    QVERIFY(ShownTexts().isEmpty());
    const AppSettingsRecord saved = ReadSettingsFile();
    QCOMPARE(saved.InvoicePrinter, QStringLiteral("櫃台印表機"));
    QCOMPARE(saved.CashDrawerPort, QStringLiteral("COM2"));
    QCOMPARE(saved.CustomerDisplayPort, QStringLiteral("不使用"));
    QCOMPARE(saved.CheckComConnection, QStringLiteral("1"));
}

void TestPortSettings::scanListsUsablePortsAndStoredChoices() {
    TestAppFolder app;
    // Declared after the app folder it puts its ports in, and so destroyed before it.
    const TwoPorts pair(app);
    if (!pair.ready()) QSKIP("socat is needed for the pty pairs");
    AppSettingsRecord s = app.context().settings();
    s.InvoicePrinter = QStringLiteral("COM1");
    s.CashDrawerPort = QStringLiteral("COM3");
    s.CustomerDisplayPort = QStringLiteral("COM2");  // gone since it was stored
    s.CheckComConnection = QStringLiteral("1");
    QCOMPARE(app.context().saveSettings(s), QString());

    PortForm form(app.context());
    form.click("Command3");
    QStringList names, states;
    // The port list keeps all 16 ports with their state, while the combo boxes below offer just
    // the two usable ones.
    for (int n = 1; n <= 16; ++n) {
        names << QStringLiteral("COM%1").arg(n);
        states << (n == 1 || n == 3 ? QStringLiteral("正常") : QStringLiteral("無法使用"));
    }
    QCOMPARE(Column(form.ports(), 0), names);
    QCOMPARE(Column(form.ports(), 1), states);
    QCOMPARE(Entries(form.drawer()), QStringList({"不使用", "COM1", "COM3"}));
    QCOMPARE(Entries(form.display()), QStringList({"不使用", "COM1", "COM3"}));
    // Taken from the machine, so the test holds with any set of installed printers, even none.
    QStringList printers;
    for (const QPrinterInfo& info : QPrinterInfo::availablePrinters())
        printers << info.printerName();
    QCOMPARE(Entries(form.printer()), QStringList({"不使用", "LPT1", "COM1", "COM3"}) + printers);
    QCOMPARE(Column(form.printers(), 0), printers);

    // The stored choices, where the scan still offers them.
    QCOMPARE(form.printer()->currentText(), QStringLiteral("COM1"));
    QCOMPARE(form.drawer()->currentText(), QStringLiteral("COM3"));
    // COM2 is no longer offered after the scan, so the display falls back to "not used".
    QCOMPARE(form.display()->currentText(), QStringLiteral("不使用"));
    // Stored as "1", yet off after the scan. Choosing COM1 for the display further down does not
    // turn it on again, hence the "0" saved at the end.
    QVERIFY(!form.lineCheck()->isChecked());
    QVERIFY(form.button("Command1")->isEnabled());
    QCOMPARE(form.button("Command1")->text(), QStringLiteral("COM1 測試"));
    QVERIFY(app.logLines().last().endsWith(QStringLiteral("連接埠--掃瞄")));

    // An unusable port is not taken by a double-click; a usable one is, and then conflicts.
    form.doubleClick(form.ports(), 1);
    // Rows count from 0, so row 1 is COM2. The click still selects it and the button follows, but
    // the printer stays on COM1.
    QCOMPARE(form.button("Command1")->text(), QStringLiteral("COM2 測試"));
    QCOMPARE(form.printer()->currentText(), QStringLiteral("COM1"));
    // Row 2 is COM3, which the drawer already has. The choice itself goes through; the conflict is
    // reported only on confirming, and the window then stays open.
    form.doubleClick(form.ports(), 2);
    QCOMPARE(form.printer()->currentText(), QStringLiteral("COM3"));
    form.click("Command2");
    QCOMPARE(ShownTexts(), QStringList{"連接埠衝突"});
    QVERIFY(form.dialog().isVisible());

    // Printer LPT1, drawer COM3 and display COM1 are all different and usable, so this time
    // confirming saves.
    form.printer()->setCurrentIndex(form.printer()->findText(QStringLiteral("LPT1")));
    form.display()->setCurrentIndex(form.display()->findText(QStringLiteral("COM1")));
    form.click("Command2");
    QVERIFY(ShownTexts().isEmpty());
    const AppSettingsRecord saved = ReadSettingsFile();
    QCOMPARE(saved.InvoicePrinter, QStringLiteral("LPT1"));
    QCOMPARE(saved.CashDrawerPort, QStringLiteral("COM3"));
    QCOMPARE(saved.CustomerDisplayPort, QStringLiteral("COM1"));
    QCOMPARE(saved.CheckComConnection, QStringLiteral("0"));
}

void TestPortSettings::heldPortIsUnusable() {
    TestAppFolder app;
    const TwoPorts pair(app);
    if (!pair.ready()) QSKIP("socat is needed for the pty pairs");
    // Shows the port usable beforehand, so that the refusal below can only come from the holder.
    QVERIFY(TestComPort(3));
    {
        const PortHolder holder(app.port(QStringLiteral("COM3")));
        // Polls, because socat claims the port some time after the holder is constructed. The scan
        // must not start earlier or it might still find COM3 free.
        QTRY_VERIFY_WITH_TIMEOUT(!TestComPort(3), 5000);
        PortForm form(app.context());
        form.click("Command3");
        QCOMPARE(form.ports()->text(2, 1), QStringLiteral("無法使用"));
        QCOMPARE(form.ports()->row(2)->toolTip(1),
                 QStringLiteral("COM3 正被其他程式使用, 請先關閉那個程式"));
        QCOMPARE(Entries(form.drawer()), QStringList({"不使用", "COM1"}));
        form.ports()->selectRow(2);
        // Set before the click, since the click raises the question that takes this answer.
        MessageBox::setNextAnswer(MessageBox::Answer::Ok);
        form.click("Command1");
        QStringList texts;
        // The macro evaluates its expression again and again, and each reading empties the message
        // list. Adding to texts keeps the question while the error message is still on its way; a
        // plain comparison would see them one at a time and never match.
        QTRY_COMPARE_WITH_TIMEOUT(
            texts += ShownTexts(),
            QStringList({"確定要測試 COM3 的連線能力嗎?",
                         "COM PORT 錯誤, 代碼 2\nCOM3 正被其他程式使用, 請先關閉那個程式"}),
            10000);
    }
    // Port numbers start at 1, so 0 is never usable.
    QVERIFY(!TestComPort(0));
}

// A device of the dialout group opened by a user outside it (root is let in everywhere, so the
// check runs in a child process that has given up root).
void TestPortSettings::portWithoutPermissionSaysHowToGetIn() {
    TestAppFolder app;
    // An ordinary file stands in for the device: only its permissions matter here.
    const QString device = app.port(QStringLiteral("COM5"));
    QFile file(device);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    // No permission bits at all, so even the owner is refused when the test is not run as root.
    QVERIFY(QFile::setPermissions(device, QFileDevice::Permissions()));
    // The user outside the group still reaches the folder the device is in.
    for (const QString& folder : {app.path(), app.file(QStringLiteral("ports"))}) {
        // On a folder the execute bit is the right to pass through it. Without it the child would
        // be stopped at the folder and never get to the file's own permissions.
        QVERIFY(QFile::setPermissions(folder, QFile::permissions(folder) | QFileDevice::ExeOther));
    }
    // Made before the fork, so that both processes have it.
    int pipeEnds[2];
    QCOMPARE(::pipe(pipeEnds), 0);
    const pid_t child = ::fork();
    // The child leaves through _exit() on both paths. A normal return would run the destructors
    // and the rest of the tests a second time in the copied process.
    if (child == 0) {
        ::close(pipeEnds[0]);
        // The group goes first: once the user id is given up, the process may no longer change its
        // group. Exit code 2 reports that this failed.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(2);
        const QByteArray reason = CheckComPort(5).reason.toUtf8();
        ::_exit(::write(pipeEnds[1], reason.constData(), reason.size()) == reason.size() ? 0 : 3);
    }
    ::close(pipeEnds[1]);
    // The parent has closed its own writing end by now; otherwise read() would never report the
    // end of the data and the loop below would hang.
    QByteArray reason;
    char buffer[512];
    for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;) reason.append(buffer, n);
    ::close(pipeEnds[0]);
    int status = 0;
    // Waits only after the pipe has been emptied, so the child cannot be stuck writing while the
    // parent waits for it.
    QCOMPARE(::waitpid(child, &status, 0), child);
    // 0 means the whole reason was sent, 2 that root could not be given up, 3 that the write fell
    // short.
    QCOMPARE(WEXITSTATUS(status), 0);
    const QString text = QString::fromUtf8(reason);
    // Only the fixed parts are checked: port, the word for group and the start of the command. The
    // group itself depends on who owns the file.
    QVERIFY2(text.startsWith(QStringLiteral("COM5 沒有使用權限")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("群組")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("sudo usermod -aG ")), qPrintable(text));
}

void TestPortSettings::portTest_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("usable") << 0 << true
                            << QStringList{"確定要測試 COM1 的連線能力嗎?", "COM1 正常"};
    // Row 3 is COM4, a dangling link. The %1 stands for the device path, which is known only once
    // the test has its app folder.
    QTest::newRow("unusable") << 3 << true
                              << QStringList{"確定要測試 COM4 的連線能力嗎?",
                                             "COM PORT 錯誤, 代碼 1\nCOM4 不存在, "
                                             "請檢查裝置是否接好 (%1)"};
    // After Cancel the question is the only message.
    QTest::newRow("cancelled") << 0 << false << QStringList{"確定要測試 COM1 的連線能力嗎?"};
}

void TestPortSettings::portTest() {
    QFETCH(int, row);
    QFETCH(bool, ok);
    QFETCH(QStringList, shown);
    TestAppFolder app;
    const TwoPorts pair(app);
    if (!pair.ready()) QSKIP("socat is needed for the pty pairs");
    PortForm form(app.context());
    form.click("Command3");
    form.ports()->selectRow(row);
    // Taken after the scan, which writes its own log line; the port test must add none.
    const QStringList logBefore = app.logLines();
    MessageBox::setNextAnswer(ok ? MessageBox::Answer::Ok : MessageBox::Answer::Cancel);
    QElapsedTimer clock;
    clock.start();
    form.click("Command1");
    // Until the test has ended the window takes no click: 確定 neither checks nor closes it.
    if (ok) form.click("Command2");
    // Fills in the path for the unusable row. The other texts have no placeholder and come back
    // unchanged.
    shown.last() = shown.last().arg(DevicePath(QStringLiteral("COM4")));
    QStringList texts;
    // Gathers the messages over several readings, as the result arrives after the question.
    QTRY_COMPARE_WITH_TIMEOUT(texts += ShownTexts(), shown, 10000);
    QVERIFY(form.dialog().isVisible());
    // Only an opened port is held for its second.
    QCOMPARE(clock.elapsed() >= 1000, shown.last().endsWith(QStringLiteral("正常")));
    QCOMPARE(app.logLines(), logBefore);
    // Opening COM1 again shows that the port test has let go of it.
    QVERIFY(TestComPort(1));
}

void TestPortSettings::offlinePrinterCannotBeConfirmed() {
    TestAppFolder app;
    if (QPrinterInfo::printerInfo(QStringLiteral("TalvornPDF")).isNull())
        QSKIP("no CUPS queue TalvornPDF: run scripts/cups-pdf-queue.sh");
    // Declared before the form, so the queue is removed only after the window is gone.
    const OwnQueue queue;
    if (!queue.made()) QSKIP("lpadmin cannot add a queue here");
    // A disabled queue stays installed, so the scan still lists it, but as not online.
    QCOMPARE(QProcess::execute(QStringLiteral("cupsdisable"), {queue.name()}), 0);

    PortForm form(app.context());
    form.click("Command3");
    const int pdf = form.printerRow(QStringLiteral("TalvornPDF"));
    const int stopped = form.printerRow(queue.name());
    QVERIFY(pdf >= 0 && stopped >= 0);
    const QStringList pdfRow = form.printers()->rowTexts(pdf);
    QCOMPARE(pdfRow[3], QStringLiteral("cups-pdf:/"));
    QCOMPARE(pdfRow[4], QStringLiteral("是"));
    // The expected text is worked out from the queue's own default page size, so the test does not
    // depend on how the queue is set up.
    QCOMPARE(pdfRow[5],
             PaperSizeText(QPrinterInfo::printerInfo("TalvornPDF").defaultPageSize().windowsId()));
    QVERIFY(pdfRow[6] == QStringLiteral("直印") || pdfRow[6] == QStringLiteral("橫印"));
    QVERIFY(pdfRow[7] == QStringLiteral("單色") || pdfRow[7] == QStringLiteral("灰階/彩色"));
    QVERIFY2(QRegularExpression(QStringLiteral("^\\d+/\\d+$")).match(pdfRow[2]).hasMatch(),
             qPrintable(pdfRow[2]));
    QCOMPARE(form.printers()->text(stopped, 4), QStringLiteral(" "));

    // Unlike an unusable port, an offline printer is taken by the double-click; it is refused on
    // confirming.
    form.doubleClick(form.printers(), stopped);
    QCOMPARE(form.printer()->currentText(), queue.name());
    form.click("Command2");
    QCOMPARE(ShownTexts(), QStringList{"印表機未連線"});

    // Same window, now with the online printer: the earlier refusal leaves nothing behind that
    // blocks saving.
    form.doubleClick(form.printers(), pdf);
    form.click("Command2");
    QVERIFY(ShownTexts().isEmpty());
    const AppSettingsRecord saved = ReadSettingsFile();
    QCOMPARE(saved.InvoicePrinter, QStringLiteral("TalvornPDF"));
}

void TestPortSettings::screenRefreshesAfterTheWindow() {
    TestAppFolder app;
    MainWindow main(app.context());
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    QString seen;
    // Set up before the click below, which does not return while the modal window is open. The
    // timer fires inside that window's event loop and works it from there.
    QTimer::singleShot(0, [&] {
        QWidget* form11 = QApplication::activeModalWidget();
        // With no modal window seen stays empty, and the comparison further down fails instead of
        // a null pointer being used.
        if (!form11) return;
        seen = form11->objectName() + u' ' + form11->windowTitle();
        auto* drawer = form11->findChild<QComboBox*>(QStringLiteral("Combo2"));
        // COM9 can be chosen because no scan has narrowed the list.
        drawer->setCurrentIndex(drawer->findText(QStringLiteral("COM9")));
        // Confirming closes the window, which lets the click that opened it return.
        form11->findChild<QAbstractButton*>(QStringLiteral("Command2"))->click();
    });
    main.invoiceScreen()->findChild<QAbstractButton*>(QStringLiteral("Command10"))->click();
    QCOMPARE(seen, QStringLiteral("Form11 設定連接埠"));
    // Read right after the window has closed, so the screen must have refreshed by then without
    // further events.
    QCOMPARE(main.invoiceScreen()->findChild<QLineEdit*>(QStringLiteral("Text26"))->text(),
             QStringLiteral("電子錢櫃 (COM9)"));
}

// Supplies a main() with a QApplication, which widgets need. The moc file is included below
// because the Q_OBJECT class is defined in this .cpp.
QTEST_MAIN(TestPortSettings)
#include "test_portsettings.moc"
