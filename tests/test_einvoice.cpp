/*
 * Checks the e-invoice code from invoice data through to its outputs: XML messages, refusal texts,
 * ranges of unused numbers, files in the upload folder, QR and bar codes, and printed proofs. Many
 * tests take ExampleInvoice() and change a few fields, so its figures recur: 2 x 1200 + 3 x 333 =
 * 3399 in sales, 170 in tax, 3569 in total. For a roll proof, MakeProofCodes comes first,
 * RollProof lays out its result with the invoice, and RenderProof turns the layout into an image.
 * One test runs the openssl program.
 */
#include <QDir>
#include <QFile>
#include <QtTest>

#include "einvoice/consumer.h"
#include "einvoice/messages.h"
#include "einvoice/proof.h"
#include "einvoice/proofcodes.h"
#include "einvoice/uploadfolder.h"
#include "einvoice_testkit.h"

using namespace einvoicetest;

namespace {

QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Filled by position, so the order counts: invoice number, invoice date, buyer, seller, time of
// the void, reason. The values have to agree with example-F0501.xml.
EInvoiceVoid ExampleVoid() {
    return {QStringLiteral("XY12345678"),
            QDate(2026, 3, 16),
            QStringLiteral("87654322"),
            QStringLiteral("12345675"),
            QDateTime(QDate(2026, 3, 17), QTime(9, 30)),
            QStringLiteral("品名錯誤")};
}

}  // namespace

class EInvoiceTest : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void exampleMessagesAreReproduced() {
        const QByteArray issue = F0401Xml(ExampleInvoice());
        QVERIFY(issue.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
        QCOMPARE(Canonical(issue), Canonical(ReadFile(SchemaPath("example-F0401.xml"))));
        QCOMPARE(Canonical(F0501Xml(ExampleVoid())),
                 Canonical(ReadFile(SchemaPath("example-F0501.xml"))));
        QVERIFY(Validates(issue, QStringLiteral("F0401.xsd")));
        QVERIFY(Validates(F0501Xml(ExampleVoid()), QStringLiteral("F0501.xsd")));
    }

    // Invoices the shop issues beyond the example: each must pass our checks and the schema.
    void variedInvoicesValidate_data() {
        QTest::addColumn<EInvoice>("invoice");
        // Parts that end in the bracket after the value match the whole value: a sales amount of 0
        // isn't found in 0.5.
        QTest::addColumn<QStringList>("mustContain");
        EInvoice zero = ExampleInvoice();
        zero.tax = EInvoiceTax::ZeroRated;
        zero.taxRate = QStringLiteral("0");
        // Tax and total move together, because sales plus tax must equal the total: 3399 + 0 =
        // 3399. The sum is then expected under the zero-rated sales, with 0 under the ordinary
        // ones.
        zero.taxAmount = 0;
        zero.totalAmount = 3399;
        zero.customsMark = QStringLiteral("2");
        zero.zeroTaxReason = QStringLiteral("71");
        QTest::newRow("zero-rated")
            << zero
            << QStringList{"<CustomsClearanceMark>2<", "<ZeroTaxRateReason>71<",
                           "<ZeroTaxSalesAmount>3399<", "<SalesAmount>0<", "<TaxType>2<"};
        EInvoice six = ExampleInvoice();
        six.items.clear();
        for (int i = 1; i <= 6; ++i) {
            // 1.5 x 10.25 = 15.375, which has to come through unrounded. The totals stay at the
            // example's 3399 and 3569 although six such items make 92.25, so the refusal check
            // must not hold the items' sum against them.
            six.items.append({QStringLiteral("品項%1").arg(i), QStringLiteral("1.5"),
                              QStringLiteral("10.25"), QStringLiteral("15.375")});
        }
        QTest::newRow("six items with decimals")
            << six << QStringList{"<SequenceNumber>0006<", "<UnitPrice>10.25<", "<Amount>15.375<"};
        EInvoice marks = ExampleInvoice();
        marks.buyer.name = QStringLiteral("<&>\"公司");
        marks.items[0].description = QStringLiteral("A&B <型>");
        QTest::newRow("markup characters")
            << marks << QStringList{"&lt;&amp;&gt;", "A&amp;B &lt;型&gt;"};
        EInvoice consumer = ExampleInvoice();
        consumer.buyer = {QStringLiteral("0000000000"), QStringLiteral("1234"), QString()};
        // Turns the figures into tax-included ones: 1200 x 1.05 = 1260 for the first price, 3399 +
        // 170 = 3569 for sales, and 0 as the tax shown.
        StateTaxIncluded(consumer);
        QTest::newRow("consumer") << consumer
                                  << QStringList{"<Identifier>0000000000<", "<TaxAmount>0<",
                                                 "<SalesAmount>3569<", "<UnitPrice>1260<"};
    }
    void variedInvoicesValidate() {
        QFETCH(EInvoice, invoice);
        QFETCH(QStringList, mustContain);
        QCOMPARE(EInvoiceRefusal(invoice), QString());
        const QByteArray xml = F0401Xml(invoice);
        for (const QString& part : mustContain)
            QVERIFY2(xml.contains(part.toUtf8()), qPrintable(part));
        QVERIFY(Validates(xml, QStringLiteral("F0401.xsd")));
    }

    void refusals_data() {
        QTest::addColumn<EInvoice>("invoice");
        QTest::addColumn<QString>("refusal");
        const auto with = [](const std::function<void(EInvoice&)>& change) {
            EInvoice invoice = ExampleInvoice();
            change(invoice);
            return invoice;
        };
        // Items are counted from 1 in the messages, so items[1] is the second. The colon separates
        // the fields of the QR text, as codesOfTheWorkedExample shows.
        QTest::newRow("colon in item name")
            << with([](EInvoice& i) { i.items[1].description = QStringLiteral("碳粉:黑"); })
            << "電子發票--第2項品名不可含半形冒號(:)";
        QTest::newRow("negative quantity")
            << with([](EInvoice& i) { i.items[0].quantity = QStringLiteral("-2"); })
            << "電子發票--第1項數量必須是不小於0的數字, 最多7位小數(畫面上-2)";
        QTest::newRow("seller without address")
            << with([](EInvoice& i) { i.seller.address.clear(); }) << "電子發票--賣方地址不可空白";
        QTest::newRow("seller number missing")
            << with([](EInvoice& i) { i.seller.identifier.clear(); })
            << "電子發票--賣方統編必須是8個數字(請在公司資料設定)";
        QTest::newRow("buyer name too long")
            << with([](EInvoice& i) { i.buyer.name = QString(61, u'名'); })
            << "電子發票--買方名稱最多60字";
        QTest::newRow("total not sales plus tax")
            << with([](EInvoice& i) { i.totalAmount = 3570; })
            << "電子發票--金額不可為負數, 總計必須是銷售額加稅額";
        // The customs mark is given, yet 80 isn't taken as a reason, while 71 passes in
        // variedInvoicesValidate. The one message covers both fields.
        QTest::newRow("zero-rated without reason") << with([](EInvoice& i) {
            i.tax = EInvoiceTax::ZeroRated;
            i.customsMark = QStringLiteral("1");
            i.zeroTaxReason = QStringLiteral("80");
        }) << "電子發票--零稅率發票要在電子發票設定選擇通關方式和零稅率原因";
        QTest::newRow("rate not in the table")
            << with([](EInvoice& i) { i.taxRate = QStringLiteral("0.06"); })
            << "電子發票--稅率只能是 0, 0.01, 0.02, 0.05, 0.15, 0.25";
    }
    void refusals() {
        QFETCH(EInvoice, invoice);
        QFETCH(QString, refusal);
        QCOMPARE(EInvoiceRefusal(invoice), refusal);
    }

    // One to twenty characters, none of them a control character: the message would lose it,
    // the server would cut the reason at a NUL and the log would hold it raw.
    void cancelReasonRefusals_data() {
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("refusal");
        const QString length = QStringLiteral("作廢原因必須是1到20個字");
        const QString control = QStringLiteral("作廢原因不可含有 Tab 或其他控制字元");
        QTest::newRow("empty") << QString() << length;
        // Blanks don't count as a reason, so this gets the same answer as an empty text.
        QTest::newRow("blanks") << QStringLiteral("   ") << length;
        QTest::newRow("21 characters") << QString(21, u'錯') << length;
        QTest::newRow("20 characters") << QString(20, u'錯') << QString();
        QTest::newRow("tab") << QStringLiteral("品名\t錯誤") << control;
        // The control check has to see the text before any trimming; a trailing tab would
        // otherwise vanish and the reason pass.
        QTest::newRow("trailing tab") << QStringLiteral("品名錯誤\t") << control;
        QTest::newRow("ESC") << QStringLiteral("品名\x1b錯誤") << control;
        QTest::newRow("VT") << QStringLiteral("品名\v錯誤") << control;
        QTest::newRow("NUL") << (QStringLiteral("品名") + QChar(0) + QStringLiteral("錯誤"))
                             << control;
    }
    void cancelReasonRefusals() {
        QFETCH(QString, reason);
        QFETCH(QString, refusal);
        QCOMPARE(CancelReasonRefusal(reason), refusal);
    }

    void blankNumbersCollapseIntoRanges() {
        // Out of order and with 00000005 twice. Sorted, it reads 3, 4, 5, 5, 7, 9, 10: the repeat
        // doesn't break the run, the gaps at 6 and 8 do, and the lone 7 becomes a range whose ends
        // are equal.
        QCOMPARE(
            CollapseRanges({"00000007", "00000003", "00000004", "00000005", "00000005", "00000010",
                            "00000009"}),
            (QList<NumberRange>{
                {"00000003", "00000005"}, {"00000007", "00000007"}, {"00000009", "00000010"}}));
        QVERIFY(CollapseRanges({}).isEmpty());
        const BlankTrack blanks{QStringLiteral("12345675"), QStringLiteral("115"),
                                QStringLiteral("03-04"), QStringLiteral("XY"),
                                CollapseRanges({"12345679", "12345680", "12345699"})};
        const QByteArray xml = E0402Xml(blanks);
        // Year 115 and the later month of 03-04 give 11504.
        QVERIFY(xml.contains("<YearMonth>11504</YearMonth>"));
        // The line break and indent are part of the expected text, so a change in XML formatting
        // fails here.
        QVERIFY(
            xml.contains("<InvoiceBeginNo>12345679</InvoiceBeginNo>\n      "
                         "<InvoiceEndNo>12345680</InvoiceEndNo>"));
        QVERIFY(Validates(xml, QStringLiteral("E0402.xsd")));
    }

    void messageFileLandsInTheDropFolderWhole() {
        QTemporaryDir home;
        QString error;
        // The folders below home don't exist yet and are made by the write. On success the path
        // comes back, on failure an empty text with the reason in error.
        const QString path =
            WriteMessageFile(home.path(), QStringLiteral("till-1"), QStringLiteral("F0401"),
                             QStringLiteral("XY12345678"), "<x/>", &error);
        QCOMPARE(path, home.filePath("UpCast/B2SSTORAGE/F0401/SRC/F0401_XY12345678.xml"));
        QCOMPARE(ReadFile(path), QByteArray("<x/>"));
        // Nothing but the message sits in the watched folder, and no temporary file is left.
        QCOMPARE(QDir(home.filePath("UpCast/B2SSTORAGE/F0401/SRC")).entryList(QDir::Files),
                 QStringList{"F0401_XY12345678.xml"});
        // Hidden is asked for because a temporary file with a leading dot would otherwise go
        // unseen.
        QCOMPARE(
            QDir(home.filePath("UpCast/B2SSTORAGE/F0401")).entryList(QDir::Files | QDir::Hidden),
            QStringList());
        QCOMPARE(MessageDropFolder(home.path(), QStringLiteral("E0402")),
                 home.filePath("UpCast/B2PMESSAGE/E0402/SRC"));

        // A missing home is refused and not created, unlike the folders below it.
        QVERIFY(WriteMessageFile(home.filePath("missing"), QStringLiteral("till-1"),
                                 QStringLiteral("F0401"), QStringLiteral("XY12345678"), "<x/>",
                                 &error)
                    .isEmpty());
        QVERIFY(error.startsWith(QStringLiteral("找不到電子發票上傳目錄")));
        // A file where the folder should be stops the write even for root.
        QTemporaryDir blocked;
        QFile(blocked.filePath("UpCast")).open(QIODevice::WriteOnly);
        QVERIFY(WriteMessageFile(blocked.path(), QStringLiteral("till-1"), QStringLiteral("F0401"),
                                 QStringLiteral("XY12345678"), "<x/>", &error)
                    .isEmpty());
        QVERIFY(error.startsWith(QStringLiteral("電子發票檔無法寫入")));
    }

    void verificationBlockMatchesTheWorkedExampleAndOpenssl() {
        QString error;
        // The number and the random code make 10 + 4 = 14 bytes, which padding brings to one AES
        // block of 16; in base64 that is 24 characters.
        const QString block = QrVerificationBlock(DummyKey(), QStringLiteral("XY12345678"),
                                                  QStringLiteral("1234"), &error);
        QCOMPARE(block, QStringLiteral("wsVRKpZKTS4Ooo85zjwQ2g=="));
        // Decrypting with a separate program shows that the key is read as hex and that mode,
        // padding and base64 are the ordinary ones, which a comparison with our own output
        // couldn't.
        const QByteArray plain = Run(QStringLiteral("openssl"),
                                     {"enc", "-d", "-aes-128-cbc", "-K", DummyKey(), "-iv",
                                      "0edf25c93a28d7b5ff5e45da42f8a1b8", "-base64", "-A"},
                                     block.toLatin1() + '\n');
        QCOMPARE(plain, QByteArray("XY123456781234"));
    }

    void keyMustBeThirtyTwoHexDigits_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("valid");
        QTest::newRow("upper") << DummyKey() << true;
        QTest::newRow("lower") << DummyKey().toLower() << true;
        QTest::newRow("31 digits") << DummyKey().chopped(1) << false;
        QTest::newRow("33 digits") << DummyKey() + u'0' << false;
        QTest::newRow("not hex") << QString(DummyKey()).replace(0, 1, u'G') << false;
        QTest::newRow("blank inside") << QString(DummyKey()).replace(5, 1, u' ') << false;
        QTest::newRow("empty") << QString() << false;
    }
    void keyMustBeThirtyTwoHexDigits() {
        QFETCH(QString, key);
        QFETCH(bool, valid);
        QCOMPARE(IsValidQrKey(key), valid);
        QString error;
        // A bad key must give empty results from both calls, a good one must not.
        QCOMPARE(QrVerificationBlock(key, "XY12345678", "1234", &error).isEmpty(), !valid);
        QCOMPARE(MakeProofCodes(ExampleInvoice(), key, &error).leftQr.isEmpty(), !valid);
    }

    void codesOfTheWorkedExample() {
        QString error;
        const ProofCodes codes = MakeProofCodes(ExampleInvoice(), DummyKey(), &error);
        QCOMPARE(codes.barcode, QStringLiteral("11504XY123456781234"));
        // After the number come the date 1150316 (2026 - 1911 = 115), the random code 1234, sales
        // as 8 hex digits (00000d47 = 3399), the total (00000df1 = 3569), the buyer and the
        // seller. With the 24 characters of the verification block that is 10 + 7 + 4 + 8 + 8 + 8
        // + 8 + 24 = 77, where the first colon stands. The items follow as name, quantity and
        // price.
        QCOMPARE(codes.leftQr,
                 QStringLiteral("XY123456781150316123400000d4700000df18765432212345675"
                                "wsVRKpZKTS4Ooo85zjwQ2g==:**********:2:2:1:影印紙A4:2:1200:"
                                "碳粉匣:3:333"));
        QCOMPARE(codes.leftQr.indexOf(u':'), 77);
        // With both items in the left code, the right one holds just its two-star mark.
        QCOMPARE(codes.rightQr, QStringLiteral("**"));
    }

    void itemsBeyondTheLeftCodeGoToTheRightOne() {
        EInvoice invoice = ExampleInvoice();
        invoice.items.clear();
        for (int i = 1; i <= 6; ++i) {
            // In UTF-8 the name takes 30 bytes and the whole entry with quantity, price and colons
            // 38. The left code has 94 bytes before its first item, so two entries make 170 and a
            // third would make 208, past the 180 allowed.
            invoice.items.append({QStringLiteral("第%1種高級影印紙A4規格").arg(i),
                                  QStringLiteral("2"), QStringLiteral("1200"),
                                  QStringLiteral("2400")});
        }
        QString error;
        const ProofCodes codes = MakeProofCodes(invoice, DummyKey(), &error);
        QVERIFY(codes.leftQr.toUtf8().size() <= 180);
        QVERIFY(codes.rightQr.startsWith(QStringLiteral("**第")));
        // Both counts say 6 although some of the items sit in the right code.
        QVERIFY(codes.leftQr.contains(QStringLiteral(":**********:6:6:1:第1種")));
        QVERIFY(codes.rightQr.endsWith(QStringLiteral("第6種高級影印紙A4規格:2:1200")));
    }

    // A phone-style reader finds the barcode and both QR codes on the printed roll.
    void rollProofCodesAreReadable() {
        QString error;
        const EInvoice invoice = ExampleInvoice();
        const ProofCodes codes = MakeProofCodes(invoice, DummyKey(), &error);
        const QImage image = RenderProof(RollProof(invoice, codes, false), 300, &error);
        QVERIFY2(!image.isNull(), qPrintable(error));
        QCOMPARE(DecodedCodes(image), (QStringList{QStringLiteral("CODE-39:") + codes.barcode,
                                                   QStringLiteral("QR-Code:") + codes.rightQr,
                                                   QStringLiteral("QR-Code:") + codes.leftQr}));
    }

    void proofLayouts() {
        const EInvoice invoice = ExampleInvoice();
        QString error;
        const Proof roll = RollProof(invoice, MakeProofCodes(invoice, DummyKey(), &error), true);
        QStringList texts;
        for (const ProofLine& line : roll.lines) {
            for (const ProofCell& cell : line.cells) texts << cell.text;
        }
        for (const char* expected :
             {"電子發票證明聯補印", "115年03-04月", "XY-12345678", "2026-03-16 14:05:09", "格式25",
              "隨機碼 1234", "總計 3569", "賣方 12345675", "買方 87654322"}) {
            QVERIFY2(texts.contains(QString::fromUtf8(expected)), expected);
        }
        QVERIFY(ProofPageMm(roll).height() > 100);

        const Proof a4 = A4Proof(invoice, false);
        // Cleared, or a text left from the roll could satisfy an A4 check.
        texts.clear();
        for (const ProofLine& line : a4.lines) {
            for (const ProofCell& cell : line.cells) texts << cell.text;
        }
        for (const char* expected :
             {"電子發票證明聯", "格式：25", "買方：買方股份有限公司", "統一編號：87654322",
              "總計新台幣（中文大寫）：參仟伍佰陸拾玖元整", "營業稅  ■應稅  □零稅率  □免稅",
              "賣方：範例商行有限公司"}) {
            QVERIFY2(texts.contains(QString::fromUtf8(expected)), expected);
        }
        QVERIFY(a4.codes.barcode.isEmpty());
        QVERIFY(!RenderProof(a4, 100, &error).isNull());
    }

    // Long names and remarks once ran over the labels and amounts beside them, or were cut off
    // at the paper's edge.
    void longFreeTextsKeepToTheirOwnRoom() {
        // Lengths come to 60 for the names, 40 for the item, 100 for the addresses and 200 for the
        // remark. The different last character of the seller and the item shows whether the end of
        // the text was printed.
        EInvoice invoice = ExampleInvoice();
        invoice.buyer.name = QString(60, QChar(0x9577));                          // 長
        invoice.seller.name = QString(59, QChar(0x8ce3)) + QStringLiteral("司");  // 賣…司
        invoice.items[0].description = QString(39, QChar(0x54c1)) + QStringLiteral("紙");
        invoice.buyer.address = QStringLiteral("台北市") + QString(97, QChar(0x8def));
        invoice.seller.address = invoice.buyer.address;
        invoice.mainRemark = QStringLiteral("AB") + QString(198, QChar(0x8a3b));
        QString error;
        const ProofCodes codes = MakeProofCodes(invoice, DummyKey(), &error);
        for (const Proof& proof : {RollProof(invoice, codes, false), A4Proof(invoice, false)}) {
            const QImage page = RenderProof(proof, 300, &error);
            QVERIFY2(!page.isNull(), qPrintable(error));
            const double dotsPerMm = 300 / 25.4;
            QString printed;
            for (const ProofLine& line : proof.lines) {
                // The width is measured with the font rebuilt from the line and the page as
                // device, so points turn into dots at the page's own resolution. The cell width is
                // in millimetres: 300 / 25.4 gives about 11.8 dots for each.
                QFont font(QStringLiteral("AR PL UMing TW"));
                font.setPointSizeF(line.points);
                font.setBold(line.bold);
                const QFontMetricsF metrics(font, &page);
                for (const ProofCell& cell : line.cells) {
                    QVERIFY2(metrics.horizontalAdvance(cell.text) <= cell.widthMm * dotsPerMm,
                             qPrintable(cell.text));
                    printed += cell.text;
                }
                // Two cells with the same left edge share one stretch of paper, so it is their
                // joint width that has to fit.
                if (line.cells.size() == 2 && line.cells[0].leftMm == line.cells[1].leftMm) {
                    QVERIFY2(metrics.horizontalAdvance(line.cells[0].text + line.cells[1].text) <=
                                 line.cells[0].widthMm * dotsPerMm,
                             qPrintable(line.cells[0].text));
                }
            }
            for (const QString& text : {invoice.buyer.name, invoice.mainRemark, invoice.seller.name,
                                        invoice.items[0].description}) {
                // A long text may be split over several cells, so it isn't looked up whole: its
                // first ten characters must appear together, and its last character at least as
                // often as in the text, 60 times for the buyer's name.
                QVERIFY2(printed.contains(text.left(10)) &&
                             printed.count(text.back()) >= text.count(text.back()),
                         qPrintable(text.left(10)));
            }
        }
    }

    void chineseCapitalAmounts_data() {
        QTest::addColumn<qlonglong>("amount");
        QTest::addColumn<QString>("text");
        // The LL suffix matches the qlonglong column; Qt Test wants the streamed type to be the
        // column's.
        QTest::newRow("0") << 0LL << "零元整";
        QTest::newRow("7") << 7LL << "柒元整";
        QTest::newRow("10") << 10LL << "壹拾元整";
        QTest::newRow("105") << 105LL << "壹佰零伍元整";
        QTest::newRow("3569") << 3569LL << "參仟伍佰陸拾玖元整";
        QTest::newRow("10000") << 10000LL << "壹萬元整";
        QTest::newRow("100010") << 100010LL << "壹拾萬零壹拾元整";
        // The empty 萬 group leaves out 萬 itself, and the whole run of zeros gives one 零.
        QTest::newRow("1000000005") << 1000000005LL << "壹拾億零伍元整";
        // No 零 here: the group 1200 ends in zeros, but 3400 starts with a thousands digit.
        QTest::newRow("12003400") << 12003400LL << "壹仟貳佰萬參仟肆佰元整";
    }
    void chineseCapitalAmounts() {
        QFETCH(qlonglong, amount);
        QFETCH(QString, text);
        QCOMPARE(ChineseCapitalAmount(amount), text);
    }
};

QTEST_MAIN(EInvoiceTest)
#include "test_einvoice.moc"
