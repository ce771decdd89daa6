/*
 * Checks the life of an e-invoice from the settings file to printing, reprinting, voiding and the
 * report of blank numbers, comparing the books, the log and the XML in the upload folder. init
 * gives each slot new folders, a shop and one small e-invoice box. A slot that works through a
 * screen or a print job must save its settings into the context first; one that calls the
 * recording or message functions directly can pass the record along. Messages are also validated
 * against their schemas, and the proof is read back with a barcode reader.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QInputDialog>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPrinterInfo>
#include <QPushButton>
#include <QtTest>
#include <memory>
#include <optional>

#include "book/blankbox.h"
#include "book/gui/blankboxdialog.h"
#include "common/cp950.h"
#include "common/gui/messagebox.h"
#include "common/roc.h"
#include "core/program.h"
#include "core/settings.h"
#include "cupspdf.h"
#include "db/database.h"
#include "einvoice/blanknumbers.h"
#include "einvoice/einvoicesettings.h"
#include "einvoice/gui/einvoicesettingsdialog.h"
#include "einvoice/migfields.h"
#include "einvoice/proof.h"
#include "einvoice/proofcodes.h"
#include "einvoice_testkit.h"
#include "fixture.h"
#include "invoicesample.h"
#include "issuing/einvoiceprint.h"
#include "issuing/gui/invoicescreen.h"
#include "issuing/printing.h"
#include "issuing/recording.h"
#include "printing_testkit.h"
#include "reportkit.h"

using namespace einvoicetest;

namespace {

// Drops the first three blank-separated fields of each log line. Blanks within the message itself
// are kept, because section runs from field 3 to the end.
QStringList Messages(const TestAppFolder& app) {
    QStringList messages;
    for (const QString& line : app.logLines()) messages << line.section(u' ', 3);
    return messages;
}

}  // namespace

// The box holds 12345678 to 12345682, and a new app folder has the first of these as its current
// number.
class EInvoiceIssueTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<TestAppFolder> app_;
    std::unique_ptr<QTemporaryDir> upload_;

    // Builds a record without saving it. The context learns of it through saveSettings, which the
    // slots that print or void on the screen call first.
    EInvoiceSettingsRecord settings(const QString& paper = QStringLiteral("5.7")) const {
        EInvoiceSettingsRecord s = UploadSettings(upload_->path(), QStringLiteral("TalvornPDF"));
        s.ProofPaper = paper;
        return s;
    }

    // Opens its own Db for the one read. Callers that dereference the result rely on the row
    // having been made by init's box.
    std::optional<StoredInvoice> storedRow(const InvoiceKey& key) const {
        Db db(app_->context().books());
        return ReadInvoiceRow(db, key);
    }
    void saveSettings(const EInvoiceSettingsRecord& s) const {
        QCOMPARE(app_->context().saveEInvoice(s), QString());
    }

    // The path is spelled out rather than asked of the program, so a change of the folder layout
    // shows up as a failing test.
    QString uploaded(const QString& number) const {
        return upload_->filePath(QStringLiteral("UpCast/B2SSTORAGE/F0401/SRC/F0401_WW") + number +
                                 QStringLiteral(".xml"));
    }

  private Q_SLOTS:
    void init() {
        app_ = std::make_unique<TestAppFolder>();
        upload_ = std::make_unique<QTemporaryDir>();
        AppSettingsRecord shop = app_->context().settings();
        shop.MyCompanyName = QStringLiteral("好好商行");
        shop.MyBusinessNumber = QStringLiteral("12345675");
        shop.MyAddress = QStringLiteral("臺北市中正區範例路1號");
        QCOMPARE(app_->context().saveSettings(shop), QString());
        Db db(app_->context().books());
        GenerateBox(db, MakeBlankBox("115", "11-12", "WW", "12345678", 5, true));
        // The allocation is one booklet of 50: 28 numbers before the box, its five, and 17 after
        // it. The report of blank numbers below counts on those outside the box.
        Allocate(app_->context().books(), "115", "11-12", "WW", "12345650", "12345699");
    }
    void cleanup() {
        app_.reset();
        upload_.reset();
    }

    void settingsFileIsOwnerOnlyAndKeepsTheKeyOutOfTheLog() {
        // The dialog must write its own file and nothing else, so the main settings are compared
        // line by line after the save.
        const QStringList mainSettings = TestAppFolder::readLines(SettingsFilePath());
        EInvoiceSettingsDialog dialog(app_->context());
        dialog.findChild<QCheckBox*>("EInvoiceOn")->setChecked(true);
        dialog.findChild<QLineEdit*>("UploadFolder")->setText(upload_->path());
        auto* key = dialog.findChild<QLineEdit*>("QrKey");
        QCOMPARE(key->echoMode(), QLineEdit::Password);
        auto* save = dialog.findChild<QPushButton*>("SaveEInvoice");

        // One character short of the 32 hexadecimal digits required. The refused save must not
        // create a settings file at all.
        key->setText(DummyKey().chopped(1));
        save->click();
        QCOMPARE(MessageBox::takeShown().value(0).text,
                 QStringLiteral("QR碼加密金鑰必須是32個16進位數字(0-9, A-F)"));
        QVERIFY(!QFile::exists(EInvoiceSettingsPath()));

        key->setText(DummyKey());
        save->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // Qt reports the owner's rights a second time as those of the current user, so both pairs
        // appear for a file that its owner alone may read and write.
        QCOMPARE(QFile::permissions(EInvoiceSettingsPath()),
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                     QFileDevice::WriteUser);
        QCOMPARE(QFileInfo(EInvoiceSettingsPath()).absolutePath(),
                 QFileInfo(SettingsFilePath()).absolutePath());
        const EInvoiceSettingsRecord loaded = ReadEInvoiceSettingsFile();
        QVERIFY(loaded.enabled());
        QCOMPARE(loaded.QrKey, DummyKey());
        QCOMPARE(loaded.UploadFolder, upload_->path());
        QCOMPARE(TestAppFolder::readLines(SettingsFilePath()), mainSettings);
        QCOMPARE(mainSettings.size(), 31);
        // A save is logged as an action, but the key must not appear in the log.
        for (const QString& line : app_->logLines()) QVERIFY(!line.contains(DummyKey()));

        // Reopened, the key box stays empty, and saving keeps the stored key.
        EInvoiceSettingsDialog again(app_->context());
        // The empty box means no new key was typed, so the save that follows has to take the key
        // from the file and not store an empty one.
        QVERIFY(again.findChild<QLineEdit*>("QrKey")->text().isEmpty());
        again.findChild<QPushButton*>("SaveEInvoice")->click();
        QCOMPARE(ReadEInvoiceSettingsFile().QrKey, DummyKey());
    }

    // A file an owner's editor saved reads as one the program wrote.
    void settingsFileReadsWhateverItsLineEndsAndMark_data() {
        QTest::addColumn<QByteArray>("bytes");
        const QString text =
            QStringLiteral("電子發票=1\n上傳目錄=D:\\上傳程式\nQR金鑰=") + DummyKey() + u'\n';
        const QByteArray cp950 = Cp950Encode(text);
        // The two mark bytes announce UTF-16 with the low byte first. The loop then copies each
        // character's two bytes as the machine holds them, which fits the mark on a little-endian
        // machine.
        QByteArray utf16("\xFF\xFE");
        for (const QChar c : text) utf16 += QByteArray(reinterpret_cast<const char*>(&c), 2);
        QTest::newRow("LF") << cp950;
        // The line end can be replaced in the encoded bytes because the second byte of a code page
        // 950 character is 0x40 or higher and so cannot be a line feed.
        QTest::newRow("CR") << QByteArray(cp950).replace('\n', '\r');
        // The mark promises UTF-8 but code page 950 follows, so the reader cannot choose the
        // encoding by the mark alone.
        QTest::newRow("mark before code page 950") << "\xEF\xBB\xBF" + cp950;
        QTest::newRow("UTF-8 with its mark") << "\xEF\xBB\xBF" + text.toUtf8();
        QTest::newRow("UTF-16 with its mark") << utf16;
    }
    void settingsFileReadsWhateverItsLineEndsAndMark() {
        QFETCH(QByteArray, bytes);
        QFile file(EInvoiceSettingsPath());
        // A short write would make the reader fail for the wrong reason, so the number of bytes
        // written is checked too.
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        file.close();
        QString problem;
        const EInvoiceSettingsRecord loaded = ReadEInvoiceSettingsFile(&problem);
        QCOMPARE(problem, QString());
        QVERIFY(loaded.enabled());
        QCOMPARE(loaded.UploadFolder, QStringLiteral("D:\\上傳程式"));
        QCOMPARE(loaded.QrKey, DummyKey());
    }

    // Blanks around "=" make a line no key, as in the main settings file: the file is reported
    // wherever e-invoices depend on it, and a save that changes nothing leaves it alone.
    void settingsFileThatCannotBeReadIsReportedAndKept() {
        const QByteArray bytes =
            Cp950Encode(QStringLiteral("電子發票 = 1\r\n上傳目錄=") + upload_->path() +
                        QStringLiteral("\r\nQR金鑰 =") + DummyKey() + QStringLiteral("\r\n"));
        QFile file(EInvoiceSettingsPath());
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        file.close();
        // The file was written behind the context's back, so the context has to read it again
        // before a dialog is opened on it.
        app_->reloadContext();
        QString problem;
        QVERIFY(!ReadEInvoiceSettingsFile(&problem).enabled());
        QVERIFY2(problem.contains(QStringLiteral("第1, 3行不是設定")), qPrintable(problem));
        QVERIFY(!problem.contains(DummyKey()));

        {
            EInvoiceSettingsDialog dialog(app_->context());
            auto* shown = dialog.findChild<QLabel*>(QStringLiteral("SettingsProblem"));
            QVERIFY(shown && shown->text().startsWith(problem));
            dialog.findChild<QPushButton*>(QStringLiteral("SaveEInvoice"))->click();
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
            QVERIFY(file.open(QIODevice::ReadOnly));
            // Saving without a change must give back the same bytes. Written anew from what was
            // read, the file would lose the two lines that could not be understood.
            QCOMPARE(file.readAll(), bytes);
            file.close();
        }

        // No box is made while it is unknown whether it should be an e-invoice box.
        {
            BlankBoxDialog boxes(app_->context());
            boxes.findChild<QLineEdit*>(QStringLiteral("Text7"))->setText(QStringLiteral("XY"));
            boxes.findChild<QLineEdit*>(QStringLiteral("Text25"))
                ->setText(QStringLiteral("00000050"));
            // Empties the list of shown messages, so value(0) below is the answer to this click.
            MessageBox::takeShown();
            boxes.findChild<QPushButton*>(QStringLiteral("Command2"))->click();
            QCOMPARE(MessageBox::takeShown().value(0).text,
                     problem + QStringLiteral("\n請先在電子發票設定中確認"));
            // The number has no row, so the refusal came before any part of the box was written.
            QCOMPARE(Column(app_->context().books(), "字軌", "00000050"),
                     QStringLiteral("<no row>"));
        }

        // A change the operator makes is saved whole.
        EInvoiceSettingsDialog dialog(app_->context());
        dialog.findChild<QCheckBox*>(QStringLiteral("EInvoiceOn"))->setChecked(true);
        dialog.findChild<QLineEdit*>(QStringLiteral("UploadFolder"))->setText(upload_->path());
        dialog.findChild<QLineEdit*>(QStringLiteral("QrKey"))->setText(DummyKey());
        dialog.findChild<QPushButton*>(QStringLiteral("SaveEInvoice"))->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // Once the operator has filled in all the fields, the file is written whole in its proper
        // form and reads without a problem.
        const EInvoiceSettingsRecord saved = ReadEInvoiceSettingsFile(&problem);
        QCOMPARE(problem, QString());
        QVERIFY(saved.enabled());
        QCOMPARE(saved.QrKey, DummyKey());
    }

    // The seller's name as registered may hold characters code page 950 lacks: kept in the
    // e-invoice settings and written into the messages, the main settings untouched.
    void sellerAsRegisteredBeyondCodePage950() {
        // Both texts hold a character that code page 950 cannot encode, so a file in that encoding
        // could not give them back.
        const QString name = QStringLiteral("𠀋好商行");
        const QString address = QStringLiteral("臺北市中正區𡘙里範例路1號");
        const QStringList mainSettings = TestAppFolder::readLines(SettingsFilePath());
        {
            EInvoiceSettingsDialog dialog(app_->context());
            dialog.findChild<QCheckBox*>("EInvoiceOn")->setChecked(true);
            dialog.findChild<QLineEdit*>("UploadFolder")->setText(upload_->path());
            dialog.findChild<QLineEdit*>("QrKey")->setText(DummyKey());
            dialog.findChild<QLineEdit*>("SellerName")->setText(name);
            dialog.findChild<QLineEdit*>("SellerAddress")->setText(address);
            dialog.findChild<QPushButton*>("SaveEInvoice")->click();
            // The save is accepted without a warning, because the file can be written in another
            // encoding.
            QCOMPARE(MessageBox::takeShown().size(), 0);
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
        }
        QString problem;
        const EInvoiceSettingsRecord loaded = ReadEInvoiceSettingsFile(&problem);
        QCOMPARE(problem, QString());
        QCOMPARE(loaded.SellerName, name);
        QCOMPARE(loaded.SellerAddress, address);
        QCOMPARE(TestAppFolder::readLines(SettingsFilePath()), mainSettings);
        InvoiceSnapshot invoice = SampleInvoice(2);
        invoice.track = QStringLiteral("WW");
        invoice.businessNumber = QStringLiteral("12345676");
        invoice.randomCode = QStringLiteral("0420");
        const QByteArray xml =
            F0401Xml(EInvoiceOf(invoice, app_->context().settings(), loaded, QTime(10, 0)));
        QVERIFY(Validates(xml, QStringLiteral("F0401.xsd")));
        // The message takes the name from the e-invoice settings here, although the main settings
        // hold 好好商行.
        QVERIFY(xml.contains("<Name>" + name.toUtf8() + "</Name>"));
        QVERIFY(xml.contains("<Address>" + address.toUtf8() + "</Address>"));

        // Names code page 950 holds keep the file as it always was.
        EInvoiceSettingsRecord plain = loaded;
        // A seller's name that code page 950 holds, and no address, take away the need for another
        // encoding.
        plain.SellerName = QStringLiteral("好好商行");
        plain.SellerAddress.clear();
        saveSettings(plain);
        QFile file(EInvoiceSettingsPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The first three bytes are where a UTF-8 mark would stand. They are the start of 電子 in
        // code page 950, so the file has gone back to that encoding without a mark.
        QCOMPARE(file.readAll().left(3), Cp950Encode(QStringLiteral("電子")).left(3));
    }

    // The switch holds what the dialog writes, 0 or 1; any other value, a number too large for
    // any whole number included, is reported as the file's fault (so no box is made on it), and
    // is read as a whole number where one is held.
    void switchOtherThanZeroOrOneIsReported_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("on");
        // The exponents test that a value is checked against the range before it is turned into a
        // whole number.
        QTest::newRow("1e81") << "1e81" << false;
        QTest::newRow("-1e81") << "-1e81" << false;
        // A signed 64-bit number ends near 9.22e18, so 9.3e18 is just past it.
        QTest::newRow("past the whole numbers") << "9.3e18" << false;
        // A 2 is reported like the others but still reads as switched on, since it is a whole
        // number other than zero.
        QTest::newRow("two") << "2" << true;
        QTest::newRow("text") << "是" << false;
        QTest::newRow("empty") << "" << false;
    }
    void switchOtherThanZeroOrOneIsReported() {
        QFETCH(QString, value);
        QFETCH(bool, on);
        // The folder comes first and the switch second, which is why the report must speak of 第2行.
        const QByteArray bytes =
            Cp950Encode(QStringLiteral("上傳目錄=") + upload_->path() +
                        QStringLiteral("\r\n電子發票=") + value + QStringLiteral("\r\n"));
        QFile file(EInvoiceSettingsPath());
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        file.close();
        QString problem;
        QCOMPARE(ReadEInvoiceSettingsFile(&problem).enabled(), on);
        QVERIFY2(problem.endsWith(QStringLiteral("第2行的電子發票只能是0或1")),
                 qPrintable(problem));
    }

    void boxesAreMarkedOnlyWhileEInvoicesAreOn() {
        Db db(app_->context().books());
        // Without the last argument the box is a paper box, and its 電子發票 column stays empty rather
        // than holding 0.
        GenerateBox(db, MakeBlankBox("115", "11-12", "WX", "00000001", 2));
        QCOMPARE(Column(app_->context().books(), "電子發票", "12345678"), QStringLiteral("1"));
        QCOMPARE(Column(app_->context().books(), "電子發票", "12345682"), QStringLiteral("1"));
        QCOMPARE(Column(app_->context().books(), "電子發票", "00000001"), QString());
    }

    // The shop's first e-invoice: the proof on the roll, the message in the upload folder, the
    // random code stored, the recording as for paper. The number is this run's own, and with it
    // the proof's job title and file.
    void printedEInvoiceIsRecordedWithItsMessageAndProof() {
        if (QPrinterInfo::printerInfo(QStringLiteral("TalvornPDF")).isNull()) {
            // The proof needs a real print queue. A machine without it skips the slot instead of
            // failing.
            QSKIP("no CUPS queue TalvornPDF: run scripts/cups-pdf-queue.sh");
        }
        saveSettings(settings());
        // Numbers beginning with 123456 are drawn again, because init's box and its allocation lie
        // in that range on the same track.
        QString number = UniqueDigits();
        while (number.startsWith(QLatin1String("123456"))) number = UniqueDigits();
        {
            Db db(app_->context().books());
            GenerateBox(db, MakeBlankBox("115", "11-12", "WW", number, 1, true));
        }
        // Whole-number division rounds down to the start of the booklet of 50. A number 40000123
        // gives 40000100, and the allocation then runs to 40000149.
        const long long booklet = number.toLongLong() / 50 * 50;
        Allocate(app_->context().books(), "115", "11-12", "WW", EightDigit(booklet),
                 EightDigit(booklet + 49));
        DeviceQueue devices;
        InvoiceSnapshot invoice = SampleInvoice(2);
        invoice.track = QStringLiteral("WW");
        invoice.number = number;
        const PrintResult result = IssueAndWait(app_->context(), invoice, false, true, devices);
        QCOMPARE(result.end, PrintEnd::Recorded);
        const QString code = Column(app_->context().books(), "隨機碼", number);
        // The code is text of four digits, so leading zeros have to survive the storage.
        QVERIFY(QRegularExpression("^[0-9]{4}$").match(code).hasMatch());
        QCOMPARE(Column(app_->context().books(), "狀態", number), QStringLiteral("應稅"));
        // Recording moves the current number on by one; EightDigit brings it back to the
        // eight-digit form of the settings.
        QCOMPARE(app_->context().settings().CurrentNumber, EightDigit(number.toLongLong() + 1));

        QFile message(uploaded(number));
        QVERIFY(message.open(QIODevice::ReadOnly));
        const QByteArray xml = message.readAll();
        message.close();  // Windows removes no file that is open
        QVERIFY(Validates(xml, QStringLiteral("F0401.xsd")));
        QVERIFY(xml.contains("<RandomNumber>" + code.toLatin1() + "</RandomNumber>"));
        QVERIFY(xml.contains("<InvoiceDate>20261215</InvoiceDate>"));
        // The time in the message is compared with the one in the row, since the clock at the
        // moment of printing is not known here.
        QVERIFY(xml.contains("<InvoiceTime>" +
                             Column(app_->context().books(), "開立時間", number).toLatin1() +
                             "</InvoiceTime>"));
        QVERIFY(xml.contains("<TotalAmount>578</TotalAmount>"));
        QVERIFY(Messages(*app_).contains(QStringLiteral("列印--寫入電子發票 F0401_WW") + number +
                                         QStringLiteral(".xml")));

        const QString pdf = WaitForPdf(QStringLiteral("WW") + number);
        QVERIFY2(!pdf.isEmpty(), "no proof from cups-pdf within a minute");
        const QString png = QDir::temp().filePath(QStringLiteral("talvorn-proof-") + number);
        // 300 dots to the inch keep the small codes readable. With -singlefile the tool writes one
        // file and adds .png to the name given.
        Run(QStringLiteral("pdftoppm"), {"-png", "-r", "300", "-singlefile", pdf, png});
        QFile::remove(pdf);
        const QByteArray codes = Run(QStringLiteral("zbarimg"), {"-q", png + ".png"});
        QFile::remove(png + ".png");
        // The barcode is the year with the period's second month, the track and number, and the
        // random code: 115, 12, WW and so on without a separator.
        QVERIFY2(codes.contains("CODE-39:11512WW" + number.toLatin1() + code.toLatin1()),
                 codes.constData());
        // The first QR code starts with the number, the day 1151215 and the random code; the
        // second is known by its two leading asterisks.
        QVERIFY2(codes.contains("QR-Code:WW" + number.toLatin1() + "1151215" + code.toLatin1()),
                 codes.constData());
        QVERIFY2(codes.contains("QR-Code:**"), codes.constData());

        // A reprint keeps the random code and writes no second message.
        QVERIFY(QFile::remove(uploaded(number)));
        // The snapshot has to say the invoice is issued, as the row does by now, before it is
        // printed again.
        invoice.status = QStringLiteral("應稅");
        QCOMPARE(IssueAndWait(app_->context(), invoice, true, true, devices).end,
                 PrintEnd::Reprinted);
        QCOMPARE(Column(app_->context().books(), "隨機碼", number), code);
        QVERIFY(!QFile::exists(uploaded(number)));
        // The reprint makes a proof of the same title, which is collected so that no file stays
        // behind in the queue's folder.
        QFile::remove(WaitForPdf(QStringLiteral("WW") + number));
    }

    // The screen states an e-invoice's whole sales amount and the tax on that amount, and the
    // message says the same; a paper box keeps taxing the unrounded sum.
    void eInvoiceTotalsTaxTheStatedSalesAmount() {
        // Types two items into a screen and returns its sales amount, tax and total, so the same
        // entry can be compared on both kinds of box.
        const auto typeItems = [](InvoiceScreen& screen) {
            const ScreenControls c{screen};
            c.type("Text16", "12345676");  // a business buyer: a consumer pays tax included
            for (const auto& [name, price] :
                 {std::pair{QStringLiteral("紙箱"), "3480"}, {QStringLiteral("膠帶"), "9.5"}}) {
                c.type("Text21", name);
                c.type("Text8", "1");
                c.type("Text9", price);
                c.type("Text28", "1");
                screen.AddInvoiceItem();
            }
            return QStringList{c.text("Text3"), c.text("Text4"), c.text("Text5")};
        };
        InvoiceScreen screen(app_->context());
        // 3480 + 9.5 = 3489.5 is stated as 3490. Five per cent of 3490 is 174.5, rounded to 175,
        // which makes 3665.
        QCOMPARE(typeItems(screen), (QStringList{"3490", "175", "3665"}));
        InvoiceSnapshot invoice = screen.snapshot();
        invoice.businessNumber = QStringLiteral("12345676");
        invoice.randomCode = QStringLiteral("0420");
        const EInvoice e =
            EInvoiceOf(invoice, app_->context().settings(), settings(), QTime(10, 0));
        // An empty answer means there is no ground to refuse the invoice.
        QCOMPARE(EInvoiceRefusal(e), QString());
        const QByteArray xml = F0401Xml(e);
        // The opening bracket after each number closes it off, so 3490 cannot match the start of a
        // longer figure.
        for (const char* part :
             {"<SalesAmount>3490<", "<TaxAmount>175<", "<TotalAmount>3665<", "<Amount>9.5<"}) {
            QVERIFY2(xml.contains(part), part);
        }

        Db db(app_->context().books());
        GenerateBox(db, MakeBlankBox("115", "11-12", "WX", "00000001", 1));
        // The screen takes its box from the current track and number, so these must be saved
        // before the second screen is built.
        AppSettingsRecord changed = app_->context().settings();
        changed.CurrentTrack = QStringLiteral("WX");
        changed.CurrentNumber = QStringLiteral("00000001");
        QCOMPARE(app_->context().saveSettings(changed), QString());
        InvoiceScreen paper(app_->context());
        // Here the tax is five per cent of 3489.5, that is 174.475, rounded to 174. The total is
        // one less than on the e-invoice for the same goods.
        QCOMPARE(typeItems(paper), (QStringList{"3490", "174", "3664"}));
    }

    // A reprint says when the invoice was issued, as its message does; a row recorded before the
    // time was kept prints the date alone.
    void reprintShowsTheIssueTime() {
        InvoiceSnapshot invoice = SampleInvoice();
        const InvoiceKey key{"115", "11-12", "WW", "12345678"};
        // For a first print the time given in the call becomes the issue time; for a reprint,
        // below, the row's time must win over it.
        InvoiceSnapshot printed = PrintedSnapshot(invoice, storedRow(key), false, {9, 5, 7});
        QCOMPARE(printed.issueTime, QStringLiteral("09:05:07"));
        // Without a RecordedFile the row is recorded and no message is written, which is all this
        // slot needs.
        QVERIFY(RecordPrintedInvoice(app_->context(), printed, nullptr));
        QCOMPARE(Column(app_->context().books(), "開立時間", "12345678"),
                 QStringLiteral("09:05:07"));

        invoice.status = QStringLiteral("應稅");
        // Prints again at 16:30 in name only and returns the proof's date line, so that a time
        // taken from the reprint would be noticed.
        const auto dateLine = [&] {
            const InvoiceSnapshot again =
                PrintedSnapshot(invoice, storedRow(key), true, {16, 30, 0});
            QString error;
            const EInvoice e =
                EInvoiceOf(again, app_->context().settings(), settings(), IssueTimeOf(again));
            const Proof proof = RollProof(e, MakeProofCodes(e, DummyKey(), &error), true);
            for (const ProofLine& line : proof.lines) {
                // value(0) gives an empty cell for a line that has none, so such lines are passed
                // over.
                const QString text = line.cells.value(0).text;
                if (text.startsWith(QStringLiteral("2026-"))) return text;
            }
            return QString();
        };
        QCOMPARE(dateLine(), QStringLiteral("2026-12-15 09:05:07"));
        // An empty time stands for a row recorded before the time was kept.
        Db(app_->context().books())
            .exec(QStringLiteral("UPDATE 銷項 SET 開立時間='' WHERE 發票八碼='12345678'"));
        QCOMPARE(dateLine(), QStringLiteral("2026-12-15"));
    }

    void missingUploadFolderRefusesBeforePrinting() {
        EInvoiceSettingsRecord s = settings();
        // The folder is named but not created, so the check before printing has to find it
        // missing.
        s.UploadFolder = upload_->filePath(QStringLiteral("gone"));
        saveSettings(s);
        DeviceQueue devices;
        QCOMPARE(IssueAndWait(app_->context(), SampleInvoice(), false, true, devices).end,
                 PrintEnd::Refused);
        QCOMPARE(Messages(*app_).last(),
                 QStringLiteral("列印--電子發票--找不到上傳目錄, 請在電子發票設定選擇"));
        // The refusal comes before the number is touched, so the row can still be issued once the
        // folder is set right.
        QCOMPARE(Column(app_->context().books(), "狀態", "12345678"), QStringLiteral("空白"));
    }

    void failedMessageWriteUndoesTheRecording() {
        const EInvoiceSettingsRecord s = settings();
        // A file where the client's folder should be: the write fails even for root.
        QFile(upload_->filePath(QStringLiteral("UpCast"))).open(QIODevice::WriteOnly);
        InvoiceSnapshot invoice = SampleInvoice();
        invoice.randomCode = NewRandomCode();
        const EInvoice e = EInvoiceOf(invoice, app_->context().settings(), s, QTime(10, 0));
        QString shown;
        QVERIFY(!RecordPrintedInvoice(app_->context(), invoice, &shown,
                                      IssueMessageFile(e, s, app_->context().till().shownName())));
        // State, random code and current number must all be as before, since the failed write
        // undoes the whole transaction.
        QCOMPARE(Column(app_->context().books(), "狀態", "12345678"), QStringLiteral("空白"));
        QCOMPARE(Column(app_->context().books(), "隨機碼", "12345678"), QString());
        QCOMPARE(app_->context().settings().CurrentNumber, QStringLiteral("12345678"));
        // The paper is already out at this point, so the operator is told both that the invoice
        // was not recorded and that the number stays.
        QVERIFY2(shown.startsWith(QStringLiteral("發票已列印但沒有記錄, 號碼不前進")),
                 qPrintable(shown));
        QVERIFY2(shown.contains(QStringLiteral("電子發票檔無法寫入")), qPrintable(shown));
    }

    void zeroRatedAndConsumerInvoicesBecomeValidMessages() {
        EInvoiceSettingsRecord s = settings();
        s.ZeroTaxCustoms = QStringLiteral("2");
        s.ZeroTaxReason = QStringLiteral("72");
        InvoiceSnapshot invoice = SampleInvoice(6);
        invoice.taxType = QStringLiteral("零稅");
        invoice.tax = QStringLiteral("0");
        // With no tax the total must equal the sales amount, or the amounts of the invoice would
        // contradict each other.
        invoice.total = invoice.untaxed;
        invoice.randomCode = QStringLiteral("0420");
        EInvoice e = EInvoiceOf(invoice, app_->context().settings(), s, QTime(10, 0));
        QCOMPARE(EInvoiceRefusal(e), QString());
        QByteArray xml = F0401Xml(e);
        QVERIFY(xml.contains("<ZeroTaxRateReason>72<"));
        QVERIFY(xml.contains("<UnitPrice>95.5<"));
        QVERIFY(Validates(xml, QStringLiteral("F0401.xsd")));

        invoice = SampleInvoice();
        invoice.businessNumber = QStringLiteral("00000000");
        invoice.randomCode = QStringLiteral("0420");
        e = EInvoiceOf(invoice, app_->context().settings(), s, QTime(10, 0));
        // A business number of eight zeros stands for a consumer. It becomes ten zeros in the
        // message, and the random code takes the place of the buyer's name.
        QCOMPARE(e.buyer.identifier, QStringLiteral("0000000000"));
        QCOMPARE(e.buyer.name, QStringLiteral("0420"));
        QVERIFY(Validates(F0401Xml(e), QStringLiteral("F0401.xsd")));
    }

    void voidingAnEInvoiceWritesItsVoidMessageOrNothing() {
        const EInvoiceSettingsRecord s = settings();
        InvoiceSnapshot invoice = SampleInvoice();
        invoice.randomCode = QStringLiteral("0420");
        QVERIFY(RecordPrintedInvoice(app_->context(), invoice, nullptr));
        const InvoiceKey key{"115", "11-12", "WW", "12345678"};
        // The row is read once and used for both attempts, which works because the first one fails
        // and leaves it unchanged.
        const StoredInvoice row = *storedRow(key);
        const QDateTime now(QDate(2026, 12, 16), QTime(9, 30));

        // A blocked upload folder leaves the invoice issued.
        QFile(upload_->filePath(QStringLiteral("UpCast"))).open(QIODevice::WriteOnly);
        {
            Db db(app_->context().books());
            // The exception undoes the void in the books, so no invoice is voided there without
            // its void message.
            QVERIFY_THROWS_EXCEPTION(
                DbError, VoidEInvoice(db, app_->context(), key, row, "品名錯誤", s, now));
        }
        QCOMPARE(Column(app_->context().books(), "狀態", "12345678"), QStringLiteral("應稅"));
        // With the obstructing file gone the same call succeeds, so the failed attempt left
        // nothing that stands in its way.
        QFile::remove(upload_->filePath(QStringLiteral("UpCast")));

        Db db(app_->context().books());
        QCOMPARE(VoidEInvoice(db, app_->context(), key, row, "品名錯誤", s, now),
                 VoidOutcome::VoidedIssued);
        QCOMPARE(Column(app_->context().books(), "狀態", "12345678"), QStringLiteral("作廢"));
        QFile file(upload_->filePath("UpCast/B2SSTORAGE/F0501/SRC/F0501_WW12345678.xml"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray xml = file.readAll();
        QVERIFY(Validates(xml, QStringLiteral("F0501.xsd")));
        // The invoice date comes from the row, while the void's date and time come from the moment
        // passed in, a day later.
        for (const char* part :
             {"<InvoiceDate>20261215<", "<BuyerId>12345676<", "<SellerId>12345675<",
              "<CancelDate>20261216<", "<CancelTime>09:30:00<", "<CancelReason>品名錯誤<"}) {
            QVERIFY2(xml.contains(part), part);
        }
    }

    // On the invoice screen: the reason prompt takes 1 to 20 characters and no tab, keeps what
    // was typed when it refuses, and Cancel leaves the invoice as it was.
    void voidingOnTheScreenAsksForAReason() {
        saveSettings(settings());
        InvoiceSnapshot invoice = SampleInvoice();
        invoice.randomCode = QStringLiteral("0420");
        QVERIFY(RecordPrintedInvoice(app_->context(), invoice, nullptr));
        AppSettingsRecord changed = app_->context().settings();
        // Recording has moved the current number on, so it is set back for the screen to open on
        // the issued invoice.
        changed.CurrentNumber = QStringLiteral("12345678");
        QCOMPARE(app_->context().saveSettings(changed), QString());
        const QString twenty = QStringLiteral("客戶要求更改品名及數量並重新開立發票一張");
        // Guards the test's own text: one character more or less and the limit of 20 would not be
        // tested from both sides.
        QCOMPARE(twenty.size(), 20);
        const QString twentyOne = twenty + QStringLiteral("。");
        const QDir voidMessages(upload_->filePath(QStringLiteral("UpCast/B2SSTORAGE/F0501/SRC")));
        InvoiceScreen screen(app_->context());
        const ScreenControls c{screen};
        MessageBox::takeShown();
        const QString refusal = QStringLiteral("作廢原因必須是1到20個字");
        const QString withTab = QStringLiteral("品名\t錯誤");

        {
            // Four prompts in turn: an empty reason, one of 21 characters, one with a tab, and
            // Cancel.
            PromptAnswers answers({QString(), twentyOne, withTab, std::nullopt});
            MessageBox::setNextAnswer(MessageBox::Answer::Ok);
            c.button("Command9")->click();
            QVERIFY(answers.allUsed());
            QCOMPARE(answers.unanswered, 0);
            // Each prompt opens with the text just refused: nothing at first, nothing again after
            // the empty answer, then the long text and then the one with the tab.
            QCOMPARE(answers.openedWith, (QStringList{QString(), QString(), twentyOne, withTab}));
            QCOMPARE(answers.buttonTexts,
                     (QStringList{QStringLiteral("確定"), QStringLiteral("取消")}));
        }
        // The first text is the question before the prompt. The empty and the too long reason get
        // the same refusal, the tab gets its own, and Cancel shows nothing.
        QCOMPARE(ShownTexts(),
                 (QStringList{QStringLiteral("確定要作廢畫面上的發票？而且無法復原"), refusal,
                              refusal, QStringLiteral("作廢原因不可含有 Tab 或其他控制字元")}));
        QCOMPARE(Column(app_->context().books(), "狀態", "12345678"), QStringLiteral("應稅"));
        QCOMPARE(c.text("Text32"), QStringLiteral("應稅"));
        // The folder may not exist at all, which also lists as empty.
        QCOMPARE(voidMessages.entryList(QDir::Files | QDir::Hidden), QStringList());

        {
            // Exactly 20 characters is the longest reason allowed and must pass at the first
            // prompt.
            PromptAnswers answers({twenty});
            MessageBox::setNextAnswer(MessageBox::Answer::Ok);
            c.button("Command9")->click();
            QVERIFY(answers.allUsed());
            QCOMPARE(answers.unanswered, 0);
        }
        QCOMPARE(Column(app_->context().books(), "狀態", "12345678"), QStringLiteral("作廢"));
        QCOMPARE(c.text("Text32"), QStringLiteral("作廢"));
        QCOMPARE(c.lastLoggedMessage(), QStringLiteral("作廢--作廢發票"));
        QFile file(voidMessages.filePath(QStringLiteral("F0501_WW12345678.xml")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray xml = file.readAll();
        QVERIFY(Validates(xml, QStringLiteral("F0501.xsd")));
        // The whole reason has to arrive in the message, not one cut short.
        QVERIFY2(xml.contains("<CancelReason>" + twenty.toUtf8() + "</CancelReason>"),
                 xml.constData());
    }

    void periodBlankNumbersOfEInvoiceBoxes() {
        Db db(app_->context().books());
        GenerateBox(db, MakeBlankBox("115", "11-12", "WX", "00000001", 3));
        // The five numbers of the box end up in three groups: 12345678, 12345679 and 12345681
        // unused, 12345680 issued, and 12345682 voided after issue.
        db.exec(QStringLiteral("UPDATE 銷項 SET 狀態='應稅' WHERE 發票八碼='12345680'"));
        // Voided before it was issued, the number stays unused; voided after, it was used.
        db.exec(QStringLiteral("UPDATE 銷項 SET 狀態='作廢' WHERE 發票八碼='12345681'"));
        db.exec(
            QStringLiteral("UPDATE 銷項 SET 狀態='作廢', 隨機碼='0420' WHERE 發票八碼='12345682'"));
        db.exec(QStringLiteral("UPDATE 銷項 SET 狀態='作廢' WHERE 發票八碼='00000002'"));
        // Made as older books made them, past the allocation: not the platform's to hear of.
        GenerateBox(db, MakeBlankBox("115", "11-12", "WW", "12345700", 2, true));
        const QList<BlankTrack> tracks = PeriodBlankTracks(db, "12345675", "115", "11-12");
        QCOMPARE(tracks.size(), 1);  // the paper box WX is not reported
        // The booklets never opened are reported with the box's blanks.
        QCOMPARE(tracks.first().ranges, (QList<NumberRange>{{"12345650", "12345679"},
                                                            {"12345681", "12345681"},
                                                            {"12345683", "12345699"}}));
        QString error;
        const QStringList paths =
            WriteBlankMessages(db, tracks, upload_->path(), app_->context().till().shownName(),
                               QDateTime::currentDateTime(), &error);
        // One track makes one message, named by the track, the year and the period's second month.
        QCOMPARE(paths,
                 QStringList{upload_->filePath("UpCast/B2PMESSAGE/E0402/SRC/E0402_WW11512.xml")});
        QFile file(paths.first());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(Validates(file.readAll(), QStringLiteral("E0402.xsd")));
    }

    // Reported blank before the period ends, a number could still be issued afterwards: the
    // report asks first, and a number it reported is refused at printing.
    void blankNumbersReportedEarlyAskFirstAndAreNeverIssued() {
        saveSettings(settings());
        const QString e0402 = upload_->filePath("UpCast/B2PMESSAGE/E0402/SRC/E0402_WW11512.xml");
        EInvoiceSettingsDialog dialog(app_->context());
        auto* period = dialog.findChild<QComboBox*>(QStringLiteral("BlankPeriod"));
        auto* write = dialog.findChild<QPushButton*>(QStringLiteral("WriteBlankNumbers"));

        // A period that has ended is reported without a question.
        period->setCurrentText(QStringLiteral("09-10"));
        write->click();
        // The period has no e-invoice box, so the single text shown is the one saying there is
        // nothing to report.
        const QList<MessageBox::Shown> ended = MessageBox::takeShown();
        QCOMPARE(ended.size(), 1);
        QCOMPARE(ended.first().text, QStringLiteral("這一期沒有空白的電子發票號碼"));

        period->setCurrentText(QStringLiteral("11-12"));
        write->click();
        // The test's day is 115-12-15, so period 11-12 still has days to run. No answer was
        // prepared, and the click must then write nothing.
        const MessageBox::Shown question = MessageBox::takeShown().value(0);
        QVERIFY(question.question);
        QVERIFY2(question.text.contains(QStringLiteral("115-12-31 才結束")) &&
                     question.text.contains(QStringLiteral("之後就不能再開立")),
                 qPrintable(question.text));
        QVERIFY(!QFile::exists(e0402));
        Db db(app_->context().books());
        // The books must not note a report that was not written, or the numbers would be refused
        // at printing for no reason.
        QCOMPARE(BlankReportMade(db, "115", "11-12"), QString());

        // The answer is set beforehand because the box is answered during the click.
        MessageBox::setNextAnswer(MessageBox::Answer::Ok);
        write->click();
        QVERIFY(QFile::exists(e0402));
        // The note in the books begins with the day of the report, the same day the refusal below
        // shows to the operator.
        QVERIFY(BlankReportMade(db, "115", "11-12").startsWith(QStringLiteral("115-12-15 ")));

        DeviceQueue devices;
        InvoiceSnapshot invoice = SampleInvoice(2);
        invoice.track = QStringLiteral("WW");
        const PrintResult result = IssueAndWait(app_->context(), invoice, false, true, devices);
        QCOMPARE(result.end, PrintEnd::Refused);
        QCOMPARE(result.refusal.message,
                 QStringLiteral("列印--電子發票--這個號碼已在 115-12-15 以期末空白號碼上傳, "
                                "不能再開立, 請改用下一個號碼"));
        // The number stays blank and gets no message, so the report already made remains true.
        QCOMPARE(Column(app_->context().books(), "狀態", "12345678"), QStringLiteral("空白"));
        QVERIFY(!QFile::exists(uploaded("12345678")));
    }
};

// The slots build dialogs and screens, for which QTEST_MAIN makes a QApplication when the test is
// built with Qt Widgets.
QTEST_MAIN(EInvoiceIssueTest)
#include "test_einvoiceissue.moc"
