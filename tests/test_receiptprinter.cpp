/*
 * Checks printing on a receipt printer, from the bytes of one proof up to a whole sale. Proofs
 * become ESC/POS bytes, are decoded back into paper, rows and codes, and are compared with the
 * codes read from the system printer's rendering of the same proof. PrinterPeer plays the printer
 * on a serial or network link: it gives preset status answers and keeps what it receives, so the
 * answers must be set before a job is sent. The settings tests cover what is stored, refused and
 * shown again, and the last test joins settings, books, drawer and printer.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QtTest>
#include <memory>

#include "book/blankbox.h"
#include "common/cp950.h"
#include "core/program.h"
#include "core/settings.h"
#include "db/database.h"
#include "devices/ports.h"
#include "devices/receiptprinter.h"
#include "einvoice/consumer.h"
#include "einvoice/einvoicesettings.h"
#include "einvoice/escposproof.h"
#include "einvoice/gui/einvoicesettingsdialog.h"
#include "einvoice/proof.h"
#include "einvoice/proofcodes.h"
#include "einvoice_testkit.h"
#include "escposdecoder.h"
#include "fixture.h"
#include "invoicesample.h"
#include "issuing/consumersale.h"
#include "issuing/einvoiceprint.h"
#include "issuing/printing.h"
#include "issuing/recording.h"
#include "printerpeer.h"
#include "printing_testkit.h"

using namespace einvoicetest;

// Lets an invoice be a column of a test table and be fetched from it. It has to stand outside any
// namespace and before the first use in addColumn.
Q_DECLARE_METATYPE(EInvoice)

namespace {

EInvoice ConsumerInvoice() {
    EInvoice invoice = ExampleInvoice();
    // Ten zeros stand for a buyer without a business number.
    invoice.buyer = {QStringLiteral("0000000000"), QStringLiteral("1234"), QString()};
    StateTaxIncluded(invoice);
    return invoice;
}

// A business sale whose item name and remark are longer than a row of the roll.
EInvoice LongBusinessInvoice() {
    EInvoice invoice = ExampleInvoice();
    // At 12 dots a byte this needs 504 dots: 20 Chinese characters of two bytes and the two of A4
    // make 42 bytes.
    invoice.items[0].description = QStringLiteral("特級再生影印紙A4規格八十磅五百張裝一箱五包");
    invoice.mainRemark = QStringLiteral("請於月底前匯款至本公司帳戶, 逾期恕不另行通知, 謝謝");
    return invoice;
}

// What zbarimg reads from the roll a printer would give; the paper is doubled dot for dot, as
// a scanner sees 1-dot bars.
QStringList RollCodes(const escpos::Roll& roll) {
    return DecodedCodes(roll.paper.scaled(roll.paper.size() * 2));
}

QStringList SystemProofCodes(const Proof& proof) {
    QString error;
    const QImage page = RenderProof(proof, 300, &error);
    // When the page can't be drawn, the reason takes the place of the codes, so the failing
    // comparison prints it.
    return page.isNull() ? QStringList{error} : DecodedCodes(page);
}

Proof RollProofOf(const EInvoice& invoice, bool reprint) {
    QString error;
    return RollProof(invoice, MakeProofCodes(invoice, DummyKey(), &error), reprint);
}

// The answers to status requests 1, 2 and 4, in that order. They are joined as single characters
// because one of them may be 0x00, which would end a C string.
QByteArray Status(int printer, int offlineCause, int paper) {
    return QByteArray(1, char(printer)) + char(offlineCause) + char(paper);
}

}  // namespace

// Each test, and each row of a test table, runs between its own init and cleanup, so settings,
// books, ports and uploaded files do not carry over.
class ReceiptPrinterTest : public QObject {
    Q_OBJECT

  private:
    // Held by pointer so that init can make new folders for every run of the same test object.
    std::unique_ptr<TestAppFolder> app_;
    std::unique_ptr<QTemporaryDir> upload_;

    // The upload settings with no system printer named, plus the receipt printer's kind and port.
    // It reads upload_, so it works only between init and cleanup.
    EInvoiceSettingsRecord receiptSettings(const QString& kind, const QString& port) const {
        EInvoiceSettingsRecord s = UploadSettings(upload_->path(), QString());
        s.ProofPrinterKind = kind;
        s.ProofPrinterPort = port;
        return s;
    }

    // Where the upload of invoice WW12345678 appears. The sale test uses its presence to tell a
    // recorded sale from a stopped one or a reprint.
    QString uploaded() const {
        return upload_->filePath(
            QStringLiteral("UpCast/B2SSTORAGE/F0401/SRC/F0401_WW12345678.xml"));
    }

  private Q_SLOTS:
    void init() {
        app_ = std::make_unique<TestAppFolder>();
        upload_ = std::make_unique<QTemporaryDir>();
        QDir(app_->path()).mkpath(QStringLiteral("ports"));
        {
            AppSettingsRecord changed = app_->context().settings();
            changed.MyCompanyName = QStringLiteral("好好商行");
            changed.MyBusinessNumber = QStringLiteral("12345675");
            // An empty text means the settings were saved. A failure here keeps the test itself
            // from running.
            QCOMPARE(app_->context().saveSettings(changed), QString());
        }
    }
    void cleanup() {
        app_.reset();
        upload_.reset();
    }

    // The printer's own job carries the same codes as the system printer's proof of the same
    // invoice; every text row fits the paper, the large ones at double size where they fit.
    void proofJobCarriesTheSystemProofsCodes_data() {
        QTest::addColumn<EInvoice>("invoice");
        QTest::addColumn<bool>("reprint");
        QTest::addColumn<int>("dots");
        QTest::addColumn<int>("profile");
        // The profile travels through the table as an int and is cast back when the job is made,
        // so the enum needs no metatype.
        const auto escpos = int(ReceiptProfile::EscPos);
        QTest::newRow("consumer 58 mm") << ConsumerInvoice() << false << kReceipt58Dots << escpos;
        QTest::newRow("consumer reprint") << ConsumerInvoice() << true << kReceipt58Dots << escpos;
        QTest::newRow("business, long texts")
            << LongBusinessInvoice() << false << kReceipt58Dots << escpos;
        QTest::newRow("consumer 80 mm") << ConsumerInvoice() << false << kReceipt80Dots << escpos;
        QTest::newRow("images only")
            << LongBusinessInvoice() << true << kReceipt58Dots << int(ReceiptProfile::Images);
    }
    void proofJobCarriesTheSystemProofsCodes() {
        QFETCH(EInvoice, invoice);
        QFETCH(bool, reprint);
        QFETCH(int, dots);
        QFETCH(int, profile);
        const Proof proof = RollProofOf(invoice, reprint);
        QString error;
        const QByteArray bytes =
            ReceiptProofBytes(proof, {dots, ReceiptProfile(profile), ReceiptCut::Partial}, &error);
        QVERIFY2(!bytes.isEmpty(), qPrintable(error));
        const escpos::Roll roll = escpos::Decode(bytes, dots);
        QVERIFY2(roll.faults.isEmpty(), qPrintable(roll.faults.join(u'\n')));
        // One cut, of the kind that first feeds the paper to the cutter.
        QCOMPARE(roll.cuts, QList<char>{'B'});
        // The cut command ends in a zero byte. A plain literal would lose it, so the length is
        // given and the zero is added on its own.
        QVERIFY(bytes.endsWith(QByteArray("\x1d"
                                          "VB",
                                          3) +
                               '\0'));

        const QStringList codes = RollCodes(roll);
        // The barcode and the two QR codes.
        QCOMPARE(codes.size(), 3);
        // This also compares the order, so the codes must lie in the same places on both papers.
        QCOMPARE(codes, SystemProofCodes(proof));
        for (const QImage& raster : roll.rasters) QVERIFY(raster.width() <= dots);
        // In this profile the whole proof is sent as pictures, codes included. There are no text
        // rows or barcode commands, so the checks below have nothing to look at.
        if (profile == int(ReceiptProfile::Images)) {
            QVERIFY(roll.rows.isEmpty() && roll.barcodes.isEmpty() && !roll.chineseMode);
            return;
        }
        // One raster holds both codes, side by side.
        QCOMPARE(roll.rasters.size(), 1);
        const QImage& qr = roll.rasters.first();
        // The picture alone gives two codes, so the third comes from the printer's own barcode
        // command, checked next.
        QCOMPARE(DecodedCodes(qr.scaled(qr.size() * 2)).size(), 2);
        QCOMPARE(roll.barcodes, QStringList{MakeProofCodes(invoice, DummyKey(), &error).barcode});
        QVERIFY(roll.chineseMode);

        const QStringList texts = roll.texts();
        const QString title =
            reprint ? QStringLiteral("電子發票證明聯補印") : QStringLiteral("電子發票證明聯");
        for (const escpos::Row& row : roll.rows) {
            // A byte is 12 dots wide, so a Chinese character of two bytes takes 24, and twice that
            // at double width.
            QVERIFY2(row.bytes.size() * row.wide * 12 <= dots, qPrintable(row.text));
            const QString trimmed = row.text.trimmed();
            if (trimmed == title || trimmed == QStringLiteral("115年03-04月")) {
                // The width follows from the length: the plain title has 14 bytes and needs 336
                // dots at double width, the reprint's 18 bytes need 432. The height is double
                // either way.
                QVERIFY2(row.high == 2, qPrintable(row.text));
                // Nine characters are too wide for 58 mm at double width.
                QCOMPARE(row.wide, Cp950Length(trimmed) * 24 <= dots ? 2 : 1);
            }
        }
        QVERIFY2(texts.filter(title).size() == 1, qPrintable(texts.join(u'\n')));
        QVERIFY(!texts.filter(QStringLiteral("隨機碼 1234")).isEmpty());
        if (HasBusinessBuyer(invoice)) {
            // A text wider than the row goes on over the next rows, none of it lost.
            const QString joined = texts.join(QString()).remove(u' ');
            QVERIFY2(joined.contains(invoice.items[0].description), qPrintable(texts.join(u'\n')));
            QVERIFY2(joined.contains(QString(invoice.mainRemark).remove(u' ')),
                     qPrintable(texts.join(u'\n')));
        }
    }

    // The slips carry their texts and no codes; a donated invoice's number is masked.
    void slipsPrintTheirTextsWithoutCodes() {
        EInvoice donated = ConsumerInvoice();
        // A donation code and no printed proof are what make the slip mask the number.
        donated.donateCode = QStringLiteral("168001");
        donated.proofPrinted = false;
        EInvoiceAllowance allowance;
        allowance.number = QStringLiteral("AL2026121500001");
        allowance.issued = QDateTime(QDate(2026, 12, 15), QTime(10, 0));
        allowance.seller = donated.seller;
        allowance.buyer = donated.buyer;
        // One item at 150 against an invoice of 16 March 2026; 5% of 150 is 7.5, rounded up to a
        // tax of 8.
        allowance.items = {{QStringLiteral("XY12345678"), QDate(2026, 3, 16), 1,
                            QStringLiteral("影印紙A4"), QStringLiteral("1"), QStringLiteral("150"),
                            150, 8}};
        struct Slip {
            Proof proof;
            QStringList wanted;
            QString unwanted;
        };
        // The donated slip must show XY-12345*** and nowhere the full number. The allowance names
        // its invoice in full and is not marked as a reprint.
        const QList<Slip> slips{{DetailSlip(donated, true),
                                 {QStringLiteral("交易明細"), QStringLiteral("XY-12345***"),
                                  QStringLiteral("本明細不是電子發票證明聯")},
                                 QStringLiteral("XY-12345678")},
                                {AllowanceSlip(allowance, ProofPaper::Roll57),
                                 {QStringLiteral("證明聯"), QStringLiteral("AL2026121500001"),
                                  QStringLiteral("XY-12345678"), QStringLiteral("簽收人")},
                                 QStringLiteral("補印")}};
        for (const Slip& slip : slips) {
            QString error;
            // Without a layout the default one applies, and decoding at 58 mm relies on it being
            // that width.
            const QByteArray bytes = ReceiptProofBytes(slip.proof, {}, &error);
            const escpos::Roll roll = escpos::Decode(bytes, kReceipt58Dots);
            QVERIFY2(roll.faults.isEmpty(), qPrintable(roll.faults.join(u'\n')));
            QVERIFY(roll.rasters.isEmpty() && roll.barcodes.isEmpty());
            QCOMPARE(roll.cuts, QList<char>{'B'});
            const QString all = roll.texts().join(u'\n');
            for (const QString& text : slip.wanted) QVERIFY2(all.contains(text), qPrintable(all));
            QVERIFY2(!all.contains(slip.unwanted), qPrintable(all));
        }
        QString error;
        // A page laid out for A4 gives no bytes at all, and the reason names the paper width that
        // is needed.
        QVERIFY(ReceiptProofBytes(A4Proof(ExampleInvoice(), false), {}, &error).isEmpty());
        QVERIFY2(error.contains(QStringLiteral("5.7公分")), qPrintable(error));
    }

    // The three status bytes the printer answers, read as it means them; a problem stops the job
    // before any of it is sent.
    void statusStopsTheJobBeforeItsBytes_data() {
        QTest::addColumn<QByteArray>("answers");
        QTest::addColumn<QString>("said");
        // 0x12 is the answer with nothing to report, and the other rows add bits to it: 0x1a is
        // 0x12 with 0x08, set in the first byte of the rows where the printer is offline.
        QTest::newRow("ready") << Status(0x12, 0x12, 0x12) << QString();
        // Low paper is no reason to stop. Only 0x72, the answer for paper that has run out, holds
        // the job back.
        QTest::newRow("paper near its end") << Status(0x12, 0x12, 0x1e) << QString();
        QTest::newRow("paper out") << Status(0x1a, 0x32, 0x72) << QStringLiteral("沒有紙了");
        QTest::newRow("cover open") << Status(0x1a, 0x16, 0x12) << QStringLiteral("上蓋沒有蓋好");
        QTest::newRow("cutter fault") << Status(0x1a, 0x52, 0x12) << QStringLiteral("發生錯誤");
        // Offline without a cause in the second byte gets the general message.
        QTest::newRow("offline") << Status(0x1a, 0x12, 0x12) << QStringLiteral("離線中");
        // 0x00 lacks the bits of 0x12 that the other answers share, so it isn't read as a printer
        // with nothing to report.
        QTest::newRow("not a status") << Status(0x12, 0x00, 0x12) << QStringLiteral("無法辨識");
    }
    void statusStopsTheJobBeforeItsBytes() {
        QFETCH(QByteArray, answers);
        QFETCH(QString, said);
        PrinterPeer peer(app_->path(), QStringLiteral("COM5"));
        QVERIFY(peer.ready());
        // Set before the job goes out, because the answers are given while SendToReceiptPrinter is
        // running.
        peer.answer(uchar(answers[0]), uchar(answers[1]), uchar(answers[2]));
        ReceiptPrinterPlace place{ReceiptLink::Serial, QStringLiteral("COM5")};
        const QByteArray job = QByteArray("\x1b@job\n\x1dVB", 10) + '\0';
        QString error;
        const QByteArray requests =
            ReceiptStatusRequest(1) + ReceiptStatusRequest(2) + ReceiptStatusRequest(4);
        if (said.isEmpty()) {
            QVERIFY2(SendToReceiptPrinter(place, job, &error), qPrintable(error));
            // The three questions come first, in the order 1, 2, 4, and the job follows only after
            // the last answer.
            QCOMPARE(peer.waitForTail(job), requests + job);
            return;
        }
        QVERIFY(!SendToReceiptPrinter(place, job, &error));
        QVERIFY2(error.startsWith(QStringLiteral("證明聯印表機")) && error.contains(said),
                 qPrintable(error));
        // Gives a job sent by mistake the time to arrive. Without the wait the comparison could
        // pass before the bytes came in.
        QTest::qWait(200);
        // The three questions are asked in each of these cases, even when the first answer already
        // says offline.
        QCOMPARE(peer.bytes(), requests);
    }

    // A printer that never answers, one whose port is gone, one nobody listens for: each a
    // clear reason within a bounded time, and a network printer gets the job whole.
    void unreachablePrintersSayWhy() {
        QString error;
        const QByteArray job = QByteArray("\x1b@net\n\x1dVB", 10) + '\0';
        {
            PrinterPeer silent(app_->path(), QStringLiteral("COM5"));
            QVERIFY(silent.ready());
            silent.answerNothing();
            QElapsedTimer clock;
            clock.start();
            QVERIFY(
                !SendToReceiptPrinter({ReceiptLink::Serial, QStringLiteral("COM5")}, job, &error));
            QVERIFY2(error.contains(QStringLiteral("沒有回應")), qPrintable(error));
            // A loose upper limit: it catches a wait without end, not a slow machine.
            QVERIFY(clock.elapsed() < 30000);
            // After one question without an answer the other two are not asked.
            QCOMPARE(silent.bytes(), ReceiptStatusRequest(1));
            // Wine's ports are pinned for the whole run and cannot be unplugged.
#ifndef Q_OS_WIN
            silent.unplug();
            QVERIFY(
                !SendToReceiptPrinter({ReceiptLink::Serial, QStringLiteral("COM5")}, job, &error));
            QVERIFY2(error.contains(QStringLiteral("COM5 不存在")), qPrintable(error));
#endif
        }

        // Without a folder and a port name the peer listens on the network.
        PrinterPeer network;
        QVERIFY(network.ready());
        const ReceiptPrinterPlace place{ReceiptLink::Network, network.address()};
        QVERIFY2(SendToReceiptPrinter(place, job, &error), qPrintable(error));
        // Only the end is compared, since the status questions arrive ahead of the job.
        QCOMPARE(network.waitForTail(job).right(job.size()), job);
        // The same connection settings now meet a printer without paper, so the status stops a
        // network job as it does a serial one.
        network.answer(0x12, 0x12, 0x72);
        QVERIFY(!SendToReceiptPrinter(place, job, &error));
        QVERIFY2(error.contains(QStringLiteral("沒有紙了")), qPrintable(error));
        // The peer exists only inside the lambda. Its address is a well-formed one that was in use
        // a moment ago, but nobody listens there any more.
        const QString closed = [] {
            const PrinterPeer gone;
            return gone.address();
        }();
        QVERIFY(!SendToReceiptPrinter({ReceiptLink::Network, closed}, job, &error));
        QVERIFY2(error.startsWith(QStringLiteral("無法連上證明聯印表機 ") + closed),
                 qPrintable(error));

        // A USB printer is a device file, written whole and never asked; a missing one says so.
        QFile usb(app_->port(QStringLiteral("USB1")));
        // Opening for writing creates the empty file that stands for the device. USB9 below gets
        // no such file and is therefore reported as not writable.
        QVERIFY(usb.open(QIODevice::WriteOnly));
        usb.close();
        QVERIFY2(SendToReceiptPrinter({ReceiptLink::Usb, QStringLiteral("USB1")}, job, &error),
                 qPrintable(error));
        QVERIFY(usb.open(QIODevice::ReadOnly));
        // The file holds the job and nothing else, so no status questions were written to it.
        QCOMPARE(usb.readAll(), job);
        QVERIFY(!SendToReceiptPrinter({ReceiptLink::Usb, QStringLiteral("USB9")}, job, &error));
        QVERIFY2(error.contains(QStringLiteral("USB9 無法寫入")), qPrintable(error));
    }

    // The settings keep what an older file lacks as the system printer, and refuse what the
    // receipt printer cannot use.
    void settingsKeepOlderFilesAndRefuseUnusableValues() {
        EInvoiceSettingsRecord old = UploadSettings(upload_->path(), QStringLiteral("TalvornPDF"));
        QString error;
        QCOMPARE(app_->context().saveEInvoice(old), QString());
        QFile file(EInvoiceSettingsPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QByteArray lines;
        // The lines an older program wrote: those before the receipt printer's.
        for (const QByteArray& line : file.readAll().split('\n')) {
            // The settings file is in CP950, so the keys have to be encoded the same way before
            // they are looked for in its bytes.
            if (!line.contains(Cp950Encode(QStringLiteral("證明聯印表機種類="))) &&
                !line.contains(Cp950Encode(QStringLiteral("證明聯連接埠=")))) {
                lines += line + '\n';
            }
        }
        // Closed first, because the same QFile is opened again for writing and emptied.
        file.close();
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(lines);
        file.close();
        QString problem;
        const EInvoiceSettingsRecord read = ReadEInvoiceSettingsFile(&problem);
        QCOMPARE(problem, QString());
        // Without its line the kind reads as the system printer, and the printer named in the
        // remaining lines is kept.
        QVERIFY(!UsesReceiptPrinter(read));
        QCOMPARE(read.ProofPrinter, QStringLiteral("TalvornPDF"));

        // Starts from a record that is accepted and makes one change, so a refusal can only come
        // from that change. It takes a plain function pointer, which means the lambdas passed in
        // must not capture anything.
        const auto refusal = [&](void (*change)(EInvoiceSettingsRecord&)) {
            EInvoiceSettingsRecord s = receiptSettings(QStringLiteral("serial"), "COM3");
            change(s);
            return EInvoiceSettingsRefusal(s, app_->context().settings());
        };
        // No change, no refusal: this proves the starting record for the cases below.
        QCOMPARE(refusal([](EInvoiceSettingsRecord&) {}), QString());
        QCOMPARE(refusal([](EInvoiceSettingsRecord& s) {
                     s.ProofPrinterKind = QStringLiteral("network");
                     s.ProofPrinterPort = QStringLiteral("192.168.1.50:9100");
                 }),
                 QString());
        using Change = void (*)(EInvoiceSettingsRecord&);
        const QList<std::pair<Change, QString>> refused{
            {[](EInvoiceSettingsRecord& s) { s.ProofPrinterPort = QStringLiteral("COM17"); },
             QStringLiteral("COM1到COM16")},
            {[](EInvoiceSettingsRecord& s) {
                 s.ProofPrinterKind = QStringLiteral("network");
                 // A host without a port number, while the accepted case above has both.
                 s.ProofPrinterPort = QStringLiteral("192.168.1.50");
             },
             QStringLiteral("主機:埠號")},
            {[](EInvoiceSettingsRecord& s) {
                 s.ProofPrinterKind = QStringLiteral("usb");
                 s.ProofPrinterPort = QStringLiteral("/dev/usb/lp0");
             },
             QStringLiteral("USB1到USB9")},
            {[](EInvoiceSettingsRecord& s) { s.ProofPaperWidth = QStringLiteral("57"); },
             QStringLiteral("紙寬")},
            {[](EInvoiceSettingsRecord& s) { s.ProofPaper = QStringLiteral("A4"); },
             QStringLiteral("5.7公分")},
            {[](EInvoiceSettingsRecord& s) {
                 // Without a kind the proof goes to the system printer, which can't be given the
                 // drawer.
                 s.ProofPrinterKind.clear();
                 s.DrawerOnPrinter = QStringLiteral("1");
             },
             QStringLiteral("必須是收據印表機")}};
        // The text is checked too, so a case refused for some other reason does not pass.
        for (const auto& [change, said] : refused) {
            const QString why = refusal(change);
            QVERIFY2(why.contains(said), qPrintable(why));
        }
        AppSettingsRecord clash = app_->context().settings();
        // COM3 is accepted above and is refused here only because the customer display now uses it
        // as well.
        clash.CustomerDisplayPort = QStringLiteral("COM3");
        const QString why =
            EInvoiceSettingsRefusal(receiptSettings(QStringLiteral("serial"), "COM3"), clash);
        QVERIFY2(why.contains(QStringLiteral("連接埠衝突")), qPrintable(why));
    }

    // The settings window stores the receipt printer as typed and shows it again; the system
    // printer's choice is off while a receipt printer is chosen.
    void settingsWindowStoresTheReceiptPrinter() {
        {
            EInvoiceSettingsDialog dialog(app_->context());
            auto* kind = dialog.findChild<QComboBox*>("proofPrinterKind");
            auto* drawer = dialog.findChild<QCheckBox*>("drawerOnPrinter");
            // Nothing is stored yet, so the system printer is chosen and the drawer can't be put
            // on it.
            QVERIFY(!drawer->isEnabled());
            // Chosen by the stored value and not by the text on show, so new wording in the window
            // does not break the test.
            kind->setCurrentIndex(kind->findData(QStringLiteral("network")));
            QVERIFY(!dialog.findChild<QComboBox*>("ProofPrinter")->isEnabled());
            // The speed belongs to a serial line and is off for a network printer.
            QVERIFY(!dialog.findChild<QComboBox*>("proofPrinterBaud")->isEnabled());
            dialog.findChild<QLineEdit*>("proofPrinterPort")
                ->setText(QStringLiteral("10.0.0.7:9100"));
            auto* width = dialog.findChild<QComboBox*>("proofPaperWidth");
            width->setCurrentIndex(width->findData(QStringLiteral("80")));
            auto* profile = dialog.findChild<QComboBox*>("proofPrinterProfile");
            profile->setCurrentIndex(profile->findData(QStringLiteral("image")));
            drawer->setChecked(true);
            dialog.findChild<QPushButton*>("SaveEInvoice")->click();
            // The window closes as accepted only if the settings were taken, so a refusal shows
            // here first.
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
        }
        const EInvoiceSettingsRecord stored = app_->context().eInvoice();
        QCOMPARE(ReceiptPlaceOf(stored).link, ReceiptLink::Network);
        QCOMPARE(ReceiptPlaceOf(stored).port, QStringLiteral("10.0.0.7:9100"));
        // As stored by this window, with the image profile on a network printer, the job goes out
        // without status questions.
        QVERIFY(!ReceiptPlaceOf(stored).askStatus);
        QCOMPARE(ReceiptLayoutOf(stored).widthDots, kReceipt80Dots);
        QVERIFY(stored.drawerOnPrinter());
        // A second window, opened after the first is gone, can have these values only from the
        // stored settings.
        EInvoiceSettingsDialog again(app_->context());
        QCOMPARE(again.findChild<QLineEdit*>("proofPrinterPort")->text(),
                 QStringLiteral("10.0.0.7:9100"));
        QVERIFY(again.findChild<QCheckBox*>("drawerOnPrinter")->isChecked());
    }

    // A consumer's sale with the drawer on the receipt printer: the pulse, the status, the proof
    // with the codes of the system printer's proof; paper out stops a sale before the drawer and
    // the books, and a reprint, here over the network, records nothing.
    void consumerSaleOnTheReceiptPrinter() {
        PrinterPeer printer(app_->path(), QStringLiteral("COM3"));
        QVERIFY(printer.ready());
        {
            Db db(app_->context().books());
            GenerateBox(db, MakeBlankBox("115", "11-12", "WW", "12345678", 5, true));
        }
        // The number sold, 12345678, lies within the allotted 12345650 to 12345699.
        Allocate(app_->context().books(), "115", "11-12", "WW", "12345650", "12345699");
        EInvoiceSettingsRecord s = receiptSettings(QStringLiteral("serial"), "COM3");
        s.DrawerOnPrinter = QStringLiteral("1");
        QString error;
        // Saved before the sale, because issuing takes its printer from the context and not from
        // this record.
        QCOMPARE(app_->context().saveEInvoice(s), QString());
        InvoiceSnapshot invoice = SampleInvoice(2);
        // In the books eight zeros mark a consumer. The totals are then worked out anew for a
        // consumer's sale and replace those of the sample.
        invoice.businessNumber = QStringLiteral("00000000");
        invoice.customerName.clear();
        const TotalsTexts totals = ConsumerTotals({"300", "250"}, "0.05", QStringLiteral("應稅"));
        invoice.untaxed = totals.untaxed;
        invoice.tax = totals.tax;
        invoice.total = totals.total;
        DeviceQueue devices;
        // The end of a printed proof, by which the test knows that the whole job has arrived.
        const QByteArray cut = QByteArray("\x1dVB", 3) + '\0';
        const QByteArray pulse = ReceiptDrawerPulse();

        // No paper: the drawer stays shut, nothing is recorded, the number stays blank.
        printer.answer(0x1a, 0x32, 0x72);
        // The first flag tells a reprint from a sale: it is false here and in the next sale, and
        // true for the copies further down.
        QCOMPARE(IssueAndWait(app_->context(), invoice, false, true, devices).end,
                 PrintEnd::Failed);
        QVERIFY2(app_->logMessages().last().contains(QStringLiteral("沒有紙了")),
                 qPrintable(app_->logMessages().last()));
        QCOMPARE(Column(app_->context().books(), "狀態", "12345678"), QStringLiteral("空白"));
        QVERIFY(!QFile::exists(uploaded()));
        QVERIFY(!printer.bytes().contains(pulse));

        // The earlier status questions have to go, or the recorded bytes would not start with
        // those of this sale.
        printer.clear();
        printer.answer(0x12, 0x12, 0x12);
        QCOMPARE(IssueAndWait(app_->context(), invoice, false, true, devices).end,
                 PrintEnd::Recorded);
        QCOMPARE(Column(app_->context().books(), "狀態", "12345678"), QStringLiteral("應稅"));
        QVERIFY(QFile::exists(uploaded()));
        const QByteArray sale = printer.waitForTail(cut);
        // The pulse comes only after the three answers, so a printer that can't print never opens
        // the drawer.
        QVERIFY(sale.startsWith(ReceiptStatusRequest(1) + ReceiptStatusRequest(2) +
                                ReceiptStatusRequest(4) + pulse));
        const escpos::Roll roll = escpos::Decode(sale, kReceipt58Dots);
        QVERIFY2(roll.faults.isEmpty(), qPrintable(roll.faults.join(u'\n')));
        QCOMPARE(roll.drawerPulses, 1);

        const InvoiceKey key{"115", "11-12", "WW", "12345678"};
        invoice.status = QStringLiteral("應稅");
        // The expected proof is built from the row as recorded, with its own time of issue, and
        // not from the snapshot that was sent. The codes on paper are thus checked against what
        // the books hold.
        const InvoiceSnapshot again = PrintedSnapshot(invoice,
                                                      [&] {
                                                          Db db(app_->context().books());
                                                          return ReadInvoiceRow(db, key);
                                                      }(),
                                                      true, {});
        const EInvoice issued =
            EInvoiceOf(again, app_->context().settings(), s, IssueTimeOf(again));
        const Proof system = RollProofOf(issued, false);
        QCOMPARE(RollCodes(roll), SystemProofCodes(system));
        QVERIFY(roll.texts().filter(QStringLiteral("補印")).isEmpty());

        // A reprint the paper stops, then one that prints: marked, and nothing recorded again.
        QFile::remove(uploaded());
        const QString number = app_->context().settings().CurrentNumber;
        printer.clear();
        printer.answer(0x1a, 0x32, 0x72);
        // A reprint asks for the status as well and fails without paper.
        QCOMPARE(IssueAndWait(app_->context(), invoice, true, true, devices).end, PrintEnd::Failed);
        // The printer moved onto the network: the copy goes there, the drawer opens there.
        PrinterPeer network;
        QVERIFY(network.ready());
        s.ProofPrinterKind = QStringLiteral("network");
        s.ProofPrinterPort = network.address();
        // Saving is enough for the move: the next job goes to the network printer, with the same
        // device queue and no restart.
        QCOMPARE(app_->context().saveEInvoice(s), QString());
        QCOMPARE(IssueAndWait(app_->context(), invoice, true, true, devices).end,
                 PrintEnd::Reprinted);
        const escpos::Roll copy = escpos::Decode(network.waitForTail(cut), kReceipt58Dots);
        QCOMPARE(copy.drawerPulses, 1);
        QCOMPARE(copy.texts().filter(QStringLiteral("電子發票證明聯補印")).size(), 1);
        // The copy differs from the first proof in its title only as far as the codes go, so the
        // unmarked proof still serves for comparison.
        QCOMPARE(RollCodes(copy), SystemProofCodes(system));
        QVERIFY(!QFile::exists(uploaded()));
        QCOMPARE(app_->context().settings().CurrentNumber, number);
        Db db(app_->context().books());
        // A failed sale, a sale, a failed copy and a copy leave one issued row; the unused numbers
        // of the box still count as blank.
        QSqlQuery issuedRows =
            db.exec(QStringLiteral("SELECT COUNT(*) FROM 銷項 WHERE 狀態<>'空白'"));
        QVERIFY(issuedRows.next());
        QCOMPARE(issuedRows.value(0).toInt(), 1);
    }
};

// The settings window needs the application object this main creates. The moc file comes after the
// class it describes.
QTEST_MAIN(ReceiptPrinterTest)
#include "test_receiptprinter.moc"
