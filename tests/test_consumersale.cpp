/*
 * Qt tests of a sale to a buyer without a business number, followed from the invoice value or the
 * counter screen to the e-invoice message, the printed proof, the tax filing records and the
 * stored row. Some tests build an EInvoice from a shared example and look straight at the text or
 * picture made of it. The others first call useEInvoiceBox, which fills a temporary application
 * folder, an upload folder and a box of blank numbers, and then drive the real screen. Those two
 * folders are the state the helper and the tests share, and cleanup drops them between tests. A
 * buyer keeps an invoice by printed proof, carrier or donation, and much of the checking is that
 * this choice survives each step unchanged.
 */
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlRecord>
#include <QtTest>
#include <memory>

#include "book/blankbox.h"
#include "book/correction.h"
#include "common/consumer.h"
#include "core/settings.h"
#include "db/database.h"
#include "db/schema.h"
#include "einvoice/consumer.h"
#include "einvoice/einvoicesettings.h"
#include "einvoice/proof.h"
#include "einvoice/proofcodes.h"
#include "einvoice_testkit.h"
#include "fixture.h"
#include "invoicesample.h"
#include "invoicescreen_testkit.h"
#include "issuing/consumersale.h"
#include "issuing/einvoiceprint.h"
#include "issuing/invoicerows.h"
#include "issuing/pendingqueue.h"
#include "issuing/printing.h"
#include "printing_testkit.h"
#include "reports/mediafile.h"

using namespace einvoicetest;

namespace {

// A consumer's sale of the example's items, as issued: the random code stands in for the name.
EInvoice ConsumerInvoice() {
    // The example has a business buyer; here the buyer number becomes ten zeros and the name the
    // random code. The total of 3569 is what the customer pays, tax included, and the proof test
    // below counts on it being 3399 untaxed plus 170 tax.
    EInvoice invoice = ExampleInvoice();
    invoice.buyer = {QStringLiteral("0000000000"), QStringLiteral("1234"), QString()};
    invoice.totalAmount = 3569;
    StateTaxIncluded(invoice);
    return invoice;
}

// The text of an element the message has once, or "-" when it has none.
QString Field(const QByteArray& xml, const QString& name) {
    // The pattern wants a start tag without attributes and content without a nested tag, and takes
    // the first match. An element that is there but empty as a tag pair gives an empty string, so
    // it stays distinct from the "-" of a missing one.
    const QRegularExpression element(u'<' + name + QStringLiteral(">([^<]*)</") + name + u'>');
    const QRegularExpressionMatch match = element.match(QString::fromUtf8(xml));
    return match.hasMatch() ? match.captured(1) : QStringLiteral("-");
}

// Flattens the cells in line order, so tests can look for a text without knowing where on the
// paper it stands. The barcode and QR contents are held apart in proof.codes and do not show up
// here.
QStringList Texts(const Proof& proof) {
    QStringList texts;
    for (const ProofLine& line : proof.lines) {
        for (const ProofCell& cell : line.cells) texts << cell.text;
    }
    return texts;
}

}  // namespace

// The folders stay null until a test calls useEInvoiceBox, so a test that reaches for app_ or
// upload_ has to make that call first. Tests on plain values leave them null or hold a
// TestAppFolder of their own.
class ConsumerSaleTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<TestAppFolder> app_;
    // Its path is saved in the e-invoice settings, so the folder must live as long as a test may
    // write or read messages.
    std::unique_ptr<QTemporaryDir> upload_;

    // Leaves the application ready to issue number WW12345678 as an e-invoice. The seller's
    // details and the e-invoice settings are saved first, then the blank numbers are generated and
    // the range they come from is allocated.
    void useEInvoiceBox() {
        app_ = std::make_unique<TestAppFolder>();
        upload_ = std::make_unique<QTemporaryDir>();
        AppSettingsRecord shop = app_->context().settings();
        shop.MyCompanyName = QStringLiteral("好好商行");
        shop.MyBusinessNumber = QStringLiteral("12345675");
        shop.MyAddress = QStringLiteral("臺北市中正區範例路1號");
        // Saving answers with an error text, and an empty one means the settings were stored.
        QCOMPARE(app_->context().saveSettings(shop), QString());
        EInvoiceSettingsRecord s;
        s.Enabled = QStringLiteral("1");
        s.UploadFolder = upload_->path();
        s.QrKey = DummyKey();
        s.ProofPaper = QStringLiteral("5.7");
        s.ProofPrinter = QStringLiteral("TalvornPDF");
        QCOMPARE(app_->context().saveEInvoice(s), QString());
        Db db(app_->context().books());
        // The closing true makes this an e-invoice box; the paper box in the screen test leaves
        // that argument out. The range allocated next, 12345650 to 12345699, takes in the number
        // 12345678 that the tests issue.
        GenerateBox(db, MakeBlankBox("115", "11-12", "WW", "12345678", 5, true));
        Allocate(app_->context().books(), "115", "11-12", "WW", "12345650", "12345699");
    }

  private Q_SLOTS:
    // Qt runs this after each test function and after each data row, also when a check failed.
    // Screens and Db objects are locals of the tests, so they are already gone when the folders
    // are removed.
    void cleanup() {
        app_.reset();
        upload_.reset();
    }

    // Every way a buyer keeps an invoice: the valid ones become messages that state it exactly,
    // the others are refused in one sentence.
    void keepingCombinations_data() {
        // Column names and types must match the QFETCH calls in keepingCombinations. An empty
        // refusal marks a valid row, and then fields holds the six expected element texts; a
        // refused row carries an empty list, as it never gets to a message.
        QTest::addColumn<bool>("consumer");
        QTest::addColumn<QString>("carrierType");
        QTest::addColumn<QString>("carrierId");
        QTest::addColumn<QString>("donateCode");
        QTest::addColumn<bool>("printed");
        QTest::addColumn<QString>("refusal");
        // PrintMark, DonateMark, NPOBAN, CarrierType, CarrierId1, CarrierId2
        QTest::addColumn<QStringList>("fields");
        const QString phone = QStringLiteral("3J0002");
        const QString citizen = QStringLiteral("CQ0001");
        const QStringList none;
        QTest::newRow("consumer, printed proof")
            << true << ""
            << ""
            << "" << true << "" << QStringList{"Y", "0", "-", "-", "-", "-"};
        // Slash plus the seven characters A + B - . 0 9, so each permitted punctuation mark occurs
        // once. The same code is expected in both CarrierId1 and CarrierId2.
        QTest::newRow("consumer, phone barcode with + - .")
            << true << phone << "/A+B-.09"
            << "" << false << "" << QStringList{"N", "0", "-", phone, "/A+B-.09", "/A+B-.09"};
        QTest::newRow("consumer, citizen certificate")
            << true << citizen << "AB12345678901234"
            << "" << false << ""
            << QStringList{"N", "0", "-", citizen, "AB12345678901234", "AB12345678901234"};
        QTest::newRow("consumer, donation code")
            << true << ""
            << ""
            << "168001" << false << "" << QStringList{"N", "1", "168001", "-", "-", "-"};
        // A receiver may be named by an eight-digit business number as well as by a code of three
        // to seven digits. 12345675 passes the number's check, while 12345678 is used further down
        // as one that fails it.
        QTest::newRow("consumer, donated to a business number")
            << true << ""
            << ""
            << "12345675" << false << "" << QStringList{"N", "1", "12345675", "-", "-", "-"};
        QTest::newRow("business, printed")
            << false << ""
            << ""
            << "" << true << "" << QStringList{"Y", "0", "-", "-", "-", "-"};
        // A carrier and a printed proof together are valid for a business buyer. The same pair is
        // refused for a consumer below.
        QTest::newRow("business, printed with a phone barcode")
            << false << phone << "/ABC+123"
            << "" << true << "" << QStringList{"Y", "0", "-", phone, "/ABC+123", "/ABC+123"};

        // Builds a refused row. The values are streamed in the order of the columns above, and the
        // expected sentence comes as UTF-8 bytes, hence fromUtf8.
        const auto refused = [&](const char* name, bool consumer, const QString& type,
                                 const QString& id, const QString& donate, bool printed,
                                 const char* refusal) {
            QTest::newRow(name) << consumer << type << id << donate << printed
                                << QString::fromUtf8(refusal) << none;
        };
        const char* phoneForm = "手機條碼必須是斜線(/)加7個字元(數字、大寫英文字母、+、-、.)";
        refused("phone barcode in lower case", true, phone, "/abc+123", "", false, phoneForm);
        refused("phone barcode one short", true, phone, "/ABC+12", "", false, phoneForm);
        // ABC+1234 has the right length of eight, so the missing slash is the sole reason to
        // refuse it.
        refused("phone barcode without its slash", true, phone, "ABC+1234", "", false, phoneForm);
        // This code is also too long for the form rule, yet the answer expected is the one about
        // blanks. The check for blanks therefore has to come before the check of the form, or the
        // cashier would be told about the wrong mistake.
        refused("phone barcode with a blank after", true, phone, "/ABC+123 ", "", false,
                "載具號碼前後不可有空白");
        // The full-width blank U+3000 must count as a blank just like the ASCII one.
        refused("certificate after a full-width blank", true, citizen,
                QStringLiteral("\u3000AB12345678901234"), "", false, "載具號碼前後不可有空白");
        refused("certificate in lower case", true, citizen, "ab12345678901234", "", false,
                "自然人憑證條碼必須是2個大寫英文字母加14個數字");
        // Type and code only make sense as a pair, so each half alone gets its own sentence, here
        // and in the next row.
        refused("carrier type without a code", true, phone, "", "", false, "請掃描或輸入載具號碼");
        refused("carrier code without a type", true, "", "/ABC+123", "", false,
                "有載具號碼時要選擇載具類別");
        refused("foreign carrier type", true, "5G0001", "a@b.tw", "", false,
                "載具只能是手機條碼或自然人憑證");
        refused("donation code of two digits", true, "", "", "12", false,
                "愛心碼必須是3到7個數字(或受贈單位的8位統編)");
        refused("donation to a wrong business number", true, "", "", "12345678", false,
                "受贈單位的統編檢查不合格");
        // As with the carrier, the blank is reported ahead of the rule on digits, which this code
        // breaks too.
        refused("donation code with a blank", true, "", "", " 168", false, "愛心碼前後不可有空白");
        refused("consumer, neither printed nor kept", true, "", "", "", false,
                "不列印證明聯時要有載具或愛心碼");
        refused("consumer, carrier and printed", true, phone, "/ABC+123", "", true,
                "存入載具或捐贈的發票不列印證明聯");
        refused("consumer, donated and printed", true, "", "", "168001", true,
                "存入載具或捐贈的發票不列印證明聯");
        // Unprinted on purpose: with a proof as well, the rule of the two rows above would be
        // broken at the same time.
        refused("consumer, carrier and donated", true, phone, "/ABC+123", "168001", false,
                "捐贈的發票不能同時存入載具");
        refused("business, donated", false, "", "", "168001", true, "有統編的發票不能捐贈");
        // The certificate code itself is well formed and the proof is printed, which leaves the
        // carrier type as the thing refused.
        refused("business, citizen certificate", false, citizen, "AB12345678901234", "", true,
                "有統編的發票只能另外存入手機條碼");
        refused("business, carrier without a proof", false, phone, "/ABC+123", "", false,
                "有統編的發票一定要列印證明聯");
    }
    void keepingCombinations() {
        QFETCH(bool, consumer);
        QFETCH(QString, carrierType);
        QFETCH(QString, carrierId);
        QFETCH(QString, donateCode);
        QFETCH(bool, printed);
        QFETCH(QString, refusal);
        QFETCH(QStringList, fields);
        // Both starting points are valid for their kind of buyer, and the four keeping fields are
        // then all overwritten, so the outcome depends on the row's combination alone.
        EInvoice invoice = consumer ? ConsumerInvoice() : ExampleInvoice();
        invoice.carrierType = carrierType;
        invoice.carrierId = carrierId;
        invoice.donateCode = donateCode;
        invoice.proofPrinted = printed;
        // The rows hold the bare sentence; the prefix is added here. For a valid row the refusal
        // must be empty, without even the prefix.
        QCOMPARE(EInvoiceRefusal(invoice),
                 refusal.isEmpty() ? QString() : QStringLiteral("電子發票--") + refusal);
        if (!refusal.isEmpty()) return;
        const QByteArray xml = F0401Xml(invoice);
        QVERIFY(Validates(xml, QStringLiteral("F0401.xsd")));
        QStringList written;
        // The order of these names is the order of the values in the fields column.
        for (const char* name :
             {"PrintMark", "DonateMark", "NPOBAN", "CarrierType", "CarrierId1", "CarrierId2"}) {
            written << Field(xml, QString::fromLatin1(name));
        }
        QCOMPARE(written, fields);
    }

    // The random code stands in for a consumer's name, which may never be 0000.
    void randomCodeIsNeverZero() {
        // Pins both ends of the range exactly: the lowest draw gives 0001 and the highest 9999.
        QCOMPARE(RandomCodeOf(0), QStringLiteral("0001"));
        QCOMPARE(RandomCodeOf(kRandomCodeDraws - 1), QStringLiteral("9999"));
        // A spot check on the real generator beside the exact ends above. If 0000 were one of
        // 10000 equally likely codes, 2000 draws would meet it about 18 times in 100 runs.
        for (int i = 0; i < 2000; ++i) QVERIFY(NewRandomCode() != u"0000");
        // The code is checked again on the invoice itself, so one that was not drawn by the
        // generator is refused too.
        EInvoice invoice = ConsumerInvoice();
        invoice.randomCode = QStringLiteral("0000");
        QCOMPARE(EInvoiceRefusal(invoice), QStringLiteral("電子發票--隨機碼不可為0000"));
    }

    // Prices typed with tax are what the customer pays, in the totals and in every item.
    void consumerAmountsAreTaxIncluded_data() {
        // The first two lists run in parallel, one entry for each item, as do unitPrices and
        // amounts. In the rounding row the untaxed sum is 7.8, or 8.19 with tax, so 8 is paid; 8 /
        // 1.05 is 7.62, which rounds to 8 untaxed and leaves 0 tax.
        QTest::addColumn<QStringList>("quantities");
        QTest::addColumn<QStringList>("untaxedPrices");
        QTest::addColumn<QString>("taxType");
        QTest::addColumn<QStringList>("screenTotals");  // untaxed, tax, total
        QTest::addColumn<QStringList>("unitPrices");
        QTest::addColumn<QStringList>("amounts");
        // 10, 50 and 15 with tax, taken back to untaxed prices by the screen.
        QTest::newRow("typed with tax")
            << QStringList{"3", "1", "2"} << QStringList{"9.52381", "47.61905", "14.28571"}
            << QStringLiteral("應稅") << QStringList{"105", "5", "110"}
            << QStringList{"10", "50", "15"} << QStringList{"30", "50", "30"};
        // 5.25, 1.47 and 1.47 round to 5, 1 and 1; the customer pays 8: the largest takes 1.
        QTest::newRow("rounding difference")
            << QStringList{"1", "1", "1"} << QStringList{"5", "1.4", "1.4"}
            << QStringLiteral("應稅") << QStringList{"8", "0", "8"}
            << QStringList{"5.25", "1.47", "1.47"} << QStringList{"6", "1", "1"};
        // Without tax the price stays as typed: 2 at 12.5 make 25, and nothing is added or split
        // off.
        QTest::newRow("tax-free") << QStringList{"2"} << QStringList{"12.5"}
                                  << QStringLiteral("免稅") << QStringList{"25", "0", "25"}
                                  << QStringList{"12.5"} << QStringList{"25"};
    }
    void consumerAmountsAreTaxIncluded() {
        TestAppFolder app;
        QFETCH(QStringList, quantities);
        QFETCH(QStringList, untaxedPrices);
        QFETCH(QString, taxType);
        QFETCH(QStringList, screenTotals);
        QFETCH(QStringList, unitPrices);
        QFETCH(QStringList, amounts);
        InvoiceSnapshot invoice = SampleInvoice();
        invoice.items.clear();
        QStringList subtotals;
        for (qsizetype i = 0; i < quantities.size(); ++i) {
            // QString::number keeps six significant digits, so 3 times 9.52381 becomes "28.5714".
            // The totals and item amounts have to come out whole in spite of such cut-off
            // subtotals.
            const QString subtotal =
                QString::number(quantities.at(i).toDouble() * untaxedPrices.at(i).toDouble());
            subtotals << subtotal;
            invoice.items << InvoiceItemRow{QStringLiteral("品%1").arg(i),
                                            quantities.at(i),
                                            untaxedPrices.at(i),
                                            "0",
                                            subtotal,
                                            "0"};
        }
        const TotalsTexts totals = ConsumerTotals(subtotals, "0.05", taxType);
        QCOMPARE((QStringList{totals.untaxed, totals.tax, totals.total}), screenTotals);
        // An empty business number is what makes this a consumer's sale; the buyer in the message
        // is then expected to be ten zeros.
        invoice.businessNumber.clear();
        invoice.taxType = taxType;
        invoice.untaxed = totals.untaxed;
        invoice.tax = totals.tax;
        invoice.total = totals.total;
        invoice.randomCode = QStringLiteral("0420");
        const EInvoice e =
            EInvoiceOf(invoice, AppSettingsRecord{}, EInvoiceSettingsRecord{}, QTime(10, 0));
        QCOMPARE(e.buyer.identifier, QStringLiteral("0000000000"));
        QStringList prices, lines;
        for (const EInvoiceItem& item : e.items) {
            prices << item.unitPrice;
            lines << item.amount;
        }
        QCOMPARE(prices, unitPrices);
        QCOMPARE(lines, amounts);
        const QByteArray xml = F0401Xml(e);
        // Taxed and tax-free sales are stated in different elements. Adding the two lets one check
        // serve both kinds of row, and a missing element reads "-", which converts to 0.
        QCOMPARE(
            Field(xml, "SalesAmount").toLongLong() + Field(xml, "FreeTaxSalesAmount").toLongLong(),
            totals.total.toLongLong());
        // The tax is already inside the amounts, so stating it again would count it twice.
        QCOMPARE(Field(xml, "TaxAmount"), QStringLiteral("0"));
        QCOMPARE(Field(xml, "TotalAmount"), totals.total);
    }

    // A consumer's e-invoice is filed with the untaxed amount and tax inside what was paid, and
    // no buyer; a business buyer's as stored.
    void mediaFileLineOfAConsumerSale() {
        TestAppFolder app;
        MediaPeriod period{"123456789", "12345676", "115", "11-12", {}, {}};
        MediaSale consumer{"115-11-20", "XA", "00000001", "00000000", QStringLiteral("應稅"),
                           "0",         "0",  true};
        // The row stores 0 for untaxed and tax, so both must be worked out from the total: 110 /
        // 1.05 is 104.76, rounded to 105, which leaves 5 of tax.
        consumer.total = "110";
        consumer.rate = "0.05";
        // The copy keeps the rate of 0.05, yet the full 110 is expected as the amount with no tax.
        // The tax-free status has to win over the rate.
        MediaSale exempt = consumer;
        exempt.number = "00000002";
        exempt.status = QStringLiteral("免稅");
        MediaSale business{"115-11-21", "XA", "00000003", "22099131", QStringLiteral("應稅"),
                           "1000",      "50", true};
        business.total = "1050";
        period.sales = {consumer, exempt, business};
        const MediaFile file = MakeMediaFile(period);
        QCOMPARE(file.refusal, QString());
        // The records are fixed-width, so blanks and leading zeros count. After 11511 come eight
        // blanks for a consumer, where the third record has 22099131; then the seller, track and
        // number, the amount in twelve digits, one digit that is 1 for the taxed and 3 for the
        // tax-free sale, and the tax in ten digits.
        QCOMPARE(
            file.records,
            (QStringList{
                "35123456789000000111511        12345676XA0000000100000000010510000000005         ",
                "35123456789000000211511        12345676XA0000000200000000011030000000000         ",
                "351234567890000003115112209913112345676XA0000000300000000100010000000050        "
                " "}));
        // 21 / 1.05 is exactly 20 on paper and must not slip to 19 or 21 in floating point. For 1
        // the untaxed part is 0.95, which rounds up to 1 and leaves no tax.
        QCOMPARE(SplitTaxIncluded(21, 0.05).untaxed, 20);
        QCOMPARE(SplitTaxIncluded(1, 0.05).tax, 0);
    }

    // The consumer's proof is the first sheet alone, without format and buyer, the buyer as eight
    // zeros in the left code; the details come on a slip of their own.
    void consumerProofAndDetailSlip() {
        const EInvoice invoice = ConsumerInvoice();
        QString error;
        const ProofCodes codes = MakeProofCodes(invoice, DummyKey(), &error);
        // 3569 paid: 3399 untaxed (0xd47), 3569 total (0xdf1), buyer 00000000, seller.
        QVERIFY2(codes.leftQr.startsWith(QStringLiteral("XY12345678115031612340000"
                                                        "0d4700000df10000000012345675")),
                 qPrintable(codes.leftQr));
        // The item is stated as name, quantity and price with tax: 2 at 1260, the same figures the
        // slip must show.
        QVERIFY2(codes.leftQr.contains(QStringLiteral(":影印紙A4:2:1260:")),
                 qPrintable(codes.leftQr));
        const Proof proof = RollProof(invoice, codes, false);
        const QStringList texts = Texts(proof);
        // The list is searched for whole cells, so each text must stand alone in its cell exactly
        // as written here.
        for (const char* expected : {"電子發票證明聯", "115年03-04月", "XY-12345678", "隨機碼 1234",
                                     "總計 3569", "賣方 12345675"}) {
            QVERIFY2(texts.contains(QString::fromUtf8(expected)), expected);
        }
        // These are looked for at the start or anywhere in a cell, as a stray format, buyer or
        // item text would probably come with more text around it.
        for (const QString& text : texts) {
            QVERIFY2(!text.startsWith(QStringLiteral("格式")) && !text.startsWith(u"買方") &&
                         !text.contains(QStringLiteral("影印紙")),
                     qPrintable(text));
        }
        const QImage image = RenderProof(proof, 300, &error);
        QVERIFY2(!image.isNull(), qPrintable(error));
        // Reads the codes back out of the rendered picture, which shows that they can be scanned
        // and not merely that the right strings were passed in. The order matters in the
        // comparison, with the right QR code ahead of the left one.
        QCOMPARE(DecodedCodes(image), (QStringList{QStringLiteral("CODE-39:") + codes.barcode,
                                                   QStringLiteral("QR-Code:") + codes.rightQr,
                                                   QStringLiteral("QR-Code:") + codes.leftQr}));

        const Proof slip = DetailSlip(invoice, false);
        QVERIFY(slip.codes.barcode.isEmpty());
        const QStringList slipTexts = Texts(slip);
        // 2 pieces at 1260 make 2520, and the total is the 3569 paid, so all prices on the slip
        // include tax.
        for (const char* expected :
             {"交易明細", "XY-12345678", "影印紙A4", "1260", "2520", "總計", "3569"}) {
            QVERIFY2(slipTexts.contains(QString::fromUtf8(expected)), expected);
        }
        // Looking at the picture covers the QR codes as well, where the check above covers the
        // barcode string.
        QVERIFY(DecodedCodes(RenderProof(slip, 300, &error)).isEmpty());

        // A donated invoice's slip hides the number's end; it says it is no proof.
        EInvoice donated = invoice;
        donated.donateCode = QStringLiteral("168001");
        donated.proofPrinted = false;
        const QStringList donatedTexts = Texts(DetailSlip(donated, true));
        QVERIFY(donatedTexts.contains(QStringLiteral("XY-12345***")));
        QVERIFY(donatedTexts.contains(QStringLiteral("本明細不是電子發票證明聯")));
        // Searches each cell for the full number, in case it is repeated somewhere other than in
        // the masked heading.
        for (const QString& text : donatedTexts) QVERIFY(!text.contains(u"12345678"));
    }

    // The first three characters stay readable and each further one becomes a star: /ABC+123 turns
    // into /AB and five stars, 168001 into 168 and three. The carrier is cleared before the
    // donation code is set, since an invoice cannot have both.
    void codesAreMaskedInLogLines() {
        EInvoice invoice = ConsumerInvoice();
        invoice.carrierType = QStringLiteral("3J0002");
        invoice.carrierId = QStringLiteral("/ABC+123");
        invoice.proofPrinted = false;
        QCOMPARE(KeepingLogText(invoice), QStringLiteral("載具 手機條碼 /AB*****"));
        invoice.carrierType.clear();
        invoice.carrierId.clear();
        invoice.donateCode = QStringLiteral("168001");
        QCOMPARE(KeepingLogText(invoice), QStringLiteral("捐贈 愛心碼 168***"));
        QCOMPARE(KeepingLogText(ConsumerInvoice()), QStringLiteral("列印證明聯"));
    }

    // A carrier sale at the counter: nothing printed, the message and the row state the carrier,
    // the log masks it, and loading the invoice shows it again.
    void carrierSaleIsStoredAndWrittenAsScanned() {
        useEInvoiceBox();
        InvoiceScreen screen(app_->context());
        const ScreenControls c{screen};
        auto* carrierType = screen.findChild<QComboBox*>(QStringLiteral("CarrierType"));
        QVERIFY(carrierType);
        c.type("Text16", QString());
        // Entry 1 is the phone barcode, as the text compared after reloading and the stored type
        // 3J0002 confirm. The business number was emptied before, which makes this a consumer's
        // sale.
        carrierType->setCurrentIndex(1);
        c.type("CarrierId", QStringLiteral("/ABC+123"));
        QVERIFY(!c.check("PrintProof")->isChecked());
        QVERIFY(!c.check("PrintProof")->isEnabled());
        // Remembers the length of the log so that the checks below look at the lines this sale
        // added.
        const int before = c.logBoxLines().size();
        InvoiceSnapshot invoice = screen.snapshot();
        // The snapshot supplies the number and the carrier from the screen; the items are put in
        // directly, so the totals have to be set to match. 300 and 250 make 550, or 577.5 with
        // tax, which rounds to 578.
        invoice.items = SampleInvoice(2).items;
        const TotalsTexts totals = ConsumerTotals({"300", "250"}, "0.05", QStringLiteral("應稅"));
        QCOMPARE(totals.total, QStringLiteral("578"));
        invoice.untaxed = totals.untaxed;
        invoice.tax = totals.tax;
        invoice.total = totals.total;
        DeviceQueue devices;
        // Recorded is the end of a sale that is stored without a printout, so no entry with the
        // printer's name may follow in the log.
        QCOMPARE(IssueAndWait(app_->context(), invoice, false, true, devices).end,
                 PrintEnd::Recorded);
        const QStringList logged = c.loggedMessagesSince(before);
        QVERIFY2(logged.contains(QStringLiteral("列印--載具 手機條碼 /AB*****")),
                 qPrintable(logged.join(u'\n')));
        QVERIFY(!logged.contains(QStringLiteral("列印--TalvornPDF")));
        // The log file is searched as well as the box on screen, as the unmasked code must reach
        // neither.
        for (const QString& line : app_->logLines()) QVERIFY(!line.contains(u"/ABC+123"));
        QCOMPARE(Column(app_->context().books(), "載具類別", "12345678"), QStringLiteral("3J0002"));
        QCOMPARE(Column(app_->context().books(), "載具號碼", "12345678"),
                 QStringLiteral("/ABC+123"));
        QCOMPARE(Column(app_->context().books(), "列印證明聯", "12345678"), QStringLiteral("0"));
        // The book keeps a consumer as eight zeros although the box on screen was empty; the
        // message uses ten.
        QCOMPARE(Column(app_->context().books(), "客戶統編", "12345678"),
                 QStringLiteral("00000000"));
        QFile message(upload_->filePath("UpCast/B2SSTORAGE/F0401/SRC/F0401_WW12345678.xml"));
        QVERIFY(message.open(QIODevice::ReadOnly));
        const QByteArray xml = message.readAll();
        QVERIFY(Validates(xml, QStringLiteral("F0401.xsd")));
        QCOMPARE(Field(xml, "CarrierId2"), QStringLiteral("/ABC+123"));
        QCOMPARE(Field(xml, "PrintMark"), QStringLiteral("N"));
        QCOMPARE(Field(xml, "TaxAmount"), QStringLiteral("0"));

        // Back on the issued number the carrier shows, and stays as stored.
        screen.setNumberBox(QStringLiteral("12345678"));
        screen.LoadCurrentInvoice();
        QCOMPARE(carrierType->currentText(), QStringLiteral("手機條碼"));
        QCOMPARE(c.text("CarrierId"), QStringLiteral("/ABC+123"));
        // The carrier belongs to an invoice already issued, so its box is locked against typing.
        QVERIFY(!c.box("CarrierId")->isEnabled());
        // A carrier invoice has no proof to reprint.
        invoice = screen.snapshot();
        QCOMPARE(IssueAndWait(app_->context(), invoice, true, true, devices).end,
                 PrintEnd::Refused);
        QCOMPARE(c.lastLoggedMessage(),
                 QStringLiteral("列印--電子發票--存入載具或捐贈的發票沒有證明聯, 可以列印明細"));

        // Data correction, whose form has no box for them, leaves the carrier alone.
        const QString serial =
            ListPeriodInvoices(app_->context().books(), "115", "11-12").value(0).last();
        SalesRowTexts texts = *LoadSalesRow(app_->context().books(), serial);
        // Takes the keeping columns out, as the correction form would. Saving must then leave
        // columns it is not given as they are, instead of blanking them.
        for (const QString& column : KeepingColumns()) texts.remove(column);
        texts.insert(QStringLiteral("客戶名稱"), QStringLiteral("改過"));
        QVERIFY(SaveSalesRow(app_->context().books(), serial, texts, QStringLiteral("應稅")));
        // The changed name proves that the save went through; without it, an unchanged carrier
        // would say nothing.
        QCOMPARE(Column(app_->context().books(), "客戶名稱", "12345678"), QStringLiteral("改過"));
        QCOMPARE(Column(app_->context().books(), "載具號碼", "12345678"),
                 QStringLiteral("/ABC+123"));
    }

    // The rules on screen: a carrier or a donation takes the proof away, a business buyer
    // always has it, a paper box shows none of it; a refused combination prints nothing.
    void screenFollowsTheKeepingRules() {
        useEInvoiceBox();
        InvoiceScreen screen(app_->context());
        const ScreenControls c{screen};
        QCheckBox* proof = c.check("PrintProof");
        QVERIFY(proof->isChecked() && proof->isEnabled());
        c.type("DonateCode", QStringLiteral("168001"));
        QVERIFY(!proof->isChecked() && !proof->isEnabled());
        c.type("DonateCode", QString());
        QVERIFY(proof->isChecked() && proof->isEnabled());
        // Unticked by hand first, so the next check shows that a business number ticks the box
        // again and does not merely lock it.
        proof->setChecked(false);
        c.type("Text16", QStringLiteral("12345676"));
        QVERIFY(proof->isChecked() && !proof->isEnabled());
        // Eight zeros stand for no business buyer, so the choice is free again.
        c.type("Text16", QStringLiteral("00000000"));
        QVERIFY(proof->isEnabled());

        // Unticked without a carrier or donation: refused, nothing recorded.
        proof->setChecked(false);
        InvoiceSnapshot invoice = screen.snapshot();
        invoice.items = SampleInvoice().items;
        DeviceQueue devices;
        QCOMPARE(IssueAndWait(app_->context(), invoice, false, true, devices).end,
                 PrintEnd::Refused);
        QCOMPARE(c.lastLoggedMessage(),
                 QStringLiteral("列印--電子發票--不列印證明聯時要有載具或愛心碼"));
        // After a refusal the number must still be blank and the upload folder empty, so that the
        // same number can be used for the corrected sale.
        QCOMPARE(Column(app_->context().books(), "狀態", "12345678"), QStringLiteral("空白"));
        QVERIFY(QDir(upload_->path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());

        // A paper box hides the row.
        Db db(app_->context().books());
        GenerateBox(db, MakeBlankBox("115", "11-12", "WX", "00000001", 2));
        AppSettingsRecord paper = app_->context().settings();
        paper.CurrentTrack = QStringLiteral("WX");
        paper.CurrentNumber = QStringLiteral("00000001");
        // The open screen is not told directly: saving a new current track and number has to be
        // enough to make it hide the row.
        QCOMPARE(app_->context().saveSettings(paper), QString());
        // The screen itself is never shown in this test, so isVisible would be false in any case.
        // isVisibleTo asks whether the widget would show if the screen did.
        QVERIFY(!c.box("CarrierId")->isVisibleTo(&screen));
        QVERIFY(!c.check("PrintProof")->isVisibleTo(&screen));
        QVERIFY(
            !screen.findChild<QPushButton*>(QStringLiteral("PrintDetails"))->isVisibleTo(&screen));
    }

    // A keyboard-wedge scanner types the code at full speed and presses Enter.
    void scannedCarrierLandsWholeAndMovesOn() {
        useEInvoiceBox();
        InvoiceScreen screen(app_->context());
        const ScreenControls c{screen};
        screen.show();
        // Keyboard focus needs an active window; without the wait, focusWidget below could be
        // null.
        QVERIFY(QTest::qWaitForWindowActive(&screen));
        QLineEdit* id = c.box("CarrierId");
        id->setFocus();
        // The keys are sent without a delay between them, so anything done for each character must
        // not drop or reorder the next.
        QTest::keyClicks(id, QStringLiteral("/ABC+123"));
        QTest::keyClick(id, Qt::Key_Return);
        QCOMPARE(id->text(), QStringLiteral("/ABC+123"));
        // Enter moves on to the next box, and must neither issue the invoice nor stay in the
        // carrier box.
        QCOMPARE(QApplication::focusWidget(), c.box("DonateCode"));
    }

    // A parked consumer sale comes back with its carrier; an old book gains the columns, its
    // invoices counting as printed.
    void keepingTravelsThroughTheQueueAndOldBooks() {
        useEInvoiceBox();
        // The last group is given by position: carrier type, carrier code, donation code, and
        // whether to print the proof.
        PendingInvoice parked{
            QString(),
            QStringLiteral("00000000"),
            "0",
            SampleInvoice().items,
            {QStringLiteral("CQ0001"), QStringLiteral("AB12345678901234"), QString(), false}};
        std::optional<PendingInvoice> fetched;
        {
            Db db(app_->context().books());
            StorePending(db, parked);
            // The result is declared outside the block because it is read after this Db has gone
            // out of scope. Field 33 of the first parked row is what identifies it to
            // FetchPending.
            fetched = FetchPending(db, ListPending(app_->context().books()).value(0).value(33),
                                   false, false);
        }
        QVERIFY(fetched);
        QCOMPARE(fetched->keeping.carrierType, QStringLiteral("CQ0001"));
        QCOMPARE(fetched->keeping.carrierId, QStringLiteral("AB12345678901234"));
        QVERIFY(!fetched->keeping.printProof);

        const QString path = app_->file("old.db");
        {
            // A named connection stays apart from the application's own. Qt wants the database and
            // query objects gone before removeDatabase, which is why they live in a block that
            // ends first.
            QSqlDatabase raw =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("old"));
            raw.setDatabaseName(path);
            QVERIFY(raw.open());
            QSqlQuery q(raw);
            // Taking the keeping columns out of today's list gives a table as it was before they
            // existed, and the list needs no second copy here.
            QStringList columns = SalesColumns();
            for (const QString& column : KeepingColumns()) columns.removeAll(column);
            QVERIFY(q.exec(CreateTableStatement({QStringLiteral("銷項"), columns})));
            QVERIFY(
                q.exec(QStringLiteral("INSERT INTO 銷項 (年度,月份,字軌,發票八碼) "
                                      "VALUES ('115','11','AB','00000001')")));
            raw.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("old"));
        // Opening the old file this way has to add the missing columns and keep the row already in
        // it.
        EnsureDatabase(path);
        Db db(path);
        const std::optional<StoredInvoice> old =
            ReadInvoiceRow(db, {"115", "11", "AB", "00000001"});
        QVERIFY(old);
        // An invoice from before the columns has no carrier and must read as printed; otherwise it
        // would look like one kept without any proof.
        QVERIFY(old->keeping.carrierType.isEmpty() && old->keeping.printProof);
    }
};

// Supplies main with the application object the widgets need. The moc file is included below
// because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(ConsumerSaleTest)
#include "test_consumersale.moc"
