/*
 * Checks how an invoice is laid out as fixed-width text lines and how those lines become CP950
 * bytes for each output device. The expected lines are put together from shared constants, and
 * Joined encodes them with the line end a device uses, so one list can check both text and bytes.
 * The backup file and the parallel port end lines with CR LF, the serial printer with LF alone.
 * The serial test also checks how the output is cut into separate writes and how long the pause
 * after each one is.
 */
#include <QtTest>

#include "common/cp950.h"
#include "invoicesample.h"
#include "issuing/printlayout.h"

namespace {

const QStringList kHeadOfEveryOutput{QStringLiteral("好好商行"), QStringLiteral("台北市中山路1號"),
                                     QStringLiteral("電話 02-1234567"),
                                     QStringLiteral("      大華公司")};
// Not part of the shared head, because the system printer puts labels before the number and the
// date while the other three outputs print them bare.
const QString kBareNumberDate = QStringLiteral("        12345676  115-12-15");
// The columns are 8, 8 and 10 characters wide, joined by " x " and " = ". The 2 thus gets seven
// spaces before it and the 300 gets seven after the separator.
const QStringList kOneItem{QStringLiteral("紙杯"),
                           QStringLiteral("       2 x      150 =        300")};
// Each value is right-aligned in 12 characters after its label, so 300 has nine spaces before it.
const QStringList kOneItemAmounts{QStringLiteral("        銷售額:         300"),
                                  QStringLiteral("        營業稅:          15"),
                                  QStringLiteral("        總金額:         315")};
const QString kRemark1 = QStringLiteral("謝謝惠顧");

// The end follows the last line too, so the result finishes with a line end and not with text.
QByteArray Joined(const QStringList& lines, const QByteArray& end) {
    QByteArray bytes;
    for (const QString& line : lines) bytes += Cp950Encode(line) + end;
    return bytes;
}

}  // namespace

class PrintLayoutTest : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void rightAligned_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("aligned");
        QTest::newRow("short") << "300" << 10 << "       300";
        QTest::newRow("exact") << "1234567890" << 10 << "1234567890";
        // Text that is too long keeps its last characters: eleven in a width of 10 drop the
        // leading 1.
        QTest::newRow("eleven characters lose the first") << "12345678901" << 10 << "2345678901";
        QTest::newRow("empty") << "" << 8 << "        ";
        // Width counts characters and not encoded bytes. Three Chinese characters in a width of 4
        // get one space, although they take six bytes in CP950.
        QTest::newRow("chinese counts characters")
            << QStringLiteral("一二三") << 4 << QStringLiteral(" 一二三");
    }
    void rightAligned() {
        QFETCH(QString, text);
        QFETCH(int, width);
        QFETCH(QString, aligned);
        QCOMPARE(RightAligned(text, width), aligned);
    }

    void longValuesAreCutFromTheLeft() {
        // The two "0" fields do not appear in the amounts line. The quantity and the price are cut
        // to 8 characters and the amount to 10, each losing its leading digits.
        const InvoiceItemRow item{"x", "123456789", "1234567890", "0", "12345678901", "0"};
        QCOMPARE(ItemAmountsLine(item), QStringLiteral("23456789 x 34567890 = 2345678901"));
        InvoiceSnapshot invoice = SampleInvoice();
        // Thirteen digits in a column of 12, so the leading 1 is lost.
        invoice.total = "1234567890123";
        QCOMPARE(AmountLines(invoice).last(), QStringLiteral("        總金額:234567890123"));
    }

    void backupLinesOfOneItem() {
        // The two spacer lines hold one space here; the parallel and serial outputs have empty
        // lines in the same place.
        const QStringList expected = kHeadOfEveryOutput + QStringList{kBareNumberDate, " ", " "} +
                                     kOneItem + QStringList{kRemark1, ""} + kOneItemAmounts;
        QCOMPARE(expected.size(), 14);
        QCOMPARE(InvoiceLines(SampleInvoice(), InvoiceOutput::BackupFile), expected);
        QCOMPARE(BackupText(SampleInvoice()), Joined(expected, "\r\n"));
    }

    void systemPrinterPageOfSixItems() {
        // Four empty lines come first on this page, and a line with one space stands between the
        // last item and the remark. The item amounts add up to 2115.5, which is shown as 2116
        // without decimals.
        const QStringList expected{"",
                                   "",
                                   "",
                                   "",
                                   QStringLiteral("好好商行"),
                                   QStringLiteral("台北市中山路1號"),
                                   QStringLiteral("電話 02-1234567"),
                                   QStringLiteral("      大華公司"),
                                   QStringLiteral("   統編:12345676 日期:115-12-15"),
                                   " ",
                                   " ",
                                   QStringLiteral("紙杯"),
                                   "       2 x      150 =        300",
                                   QStringLiteral("馬克杯"),
                                   "       1 x      250 =        250",
                                   QStringLiteral("保溫杯"),
                                   "       3 x      400 =       1200",
                                   QStringLiteral("原子筆"),
                                   "      10 x       12 =        120",
                                   QStringLiteral("筆記本"),
                                   "       5 x       30 =        150",
                                   QStringLiteral("影印紙"),
                                   "       1 x     95.5 =       95.5",
                                   " ",
                                   kRemark1,
                                   "",
                                   QStringLiteral("        銷售額:        2116"),
                                   QStringLiteral("        營業稅:         106"),
                                   QStringLiteral("        總金額:        2222")};
        QCOMPARE(expected.size(), 29);
        QCOMPARE(InvoiceLines(SampleInvoice(6), InvoiceOutput::SystemPrinter), expected);
    }

    void parallelPortBytes() {
        // The form feed is a line of its own in this output, so it is followed by CR LF as well.
        const QStringList expected = kHeadOfEveryOutput + QStringList{kBareNumberDate, "", ""} +
                                     kOneItem + QStringList{kRemark1, ""} + kOneItemAmounts +
                                     QStringList{QString(QChar(0x0C))};
        const QByteArray bytes = ParallelPortText(SampleInvoice());
        QCOMPARE(bytes, Joined(expected, "\r\n"));
        QVERIFY(bytes.endsWith("315\r\n\x0c\r\n"));
        // Code page 950: 銷售額: is BE 50 B0 E2 C3 42 3A.
        QVERIFY(bytes.contains("\xbe\x50\xb0\xe2\xc3\x42\x3a"));
    }

    void serialPrinterWritesAndPauses() {
        const auto lf = [](const QString& line) { return Cp950Encode(line) + "\n"; };
        // The number in each pair is the pause in milliseconds after that write. An item's amounts
        // go out in three writes, and only the last one carries the line end and the pause. The
        // seven pauses of 300 add up to 2100.
        const QList<std::pair<QByteArray, int>> expected{
            {lf(kHeadOfEveryOutput.at(0)), 0},
            {lf(kHeadOfEveryOutput.at(1)), 0},
            {lf(kHeadOfEveryOutput.at(2)), 300},
            {lf(kHeadOfEveryOutput.at(3)), 0},
            {lf(kBareNumberDate), 300},
            {"\n", 0},
            {"\n", 0},
            {lf(QStringLiteral("紙杯")), 300},
            {"       2 x ", 0},
            {"     150 = ", 0},
            {"       300\n", 300},
            {lf(kRemark1), 0},
            {"\n", 300},
            {lf(kOneItemAmounts.at(0)), 0},
            {lf(kOneItemAmounts.at(1)), 0},
            {lf(kOneItemAmounts.at(2)), 300},
            {"\n", 0},
            {"\x0c", 300},
        };
        // Copied into pairs so that bytes and pause are compared together, in order.
        QList<std::pair<QByteArray, int>> writes;
        for (const PacedWrite& w : SerialPrinterWrites(SampleInvoice())) {
            writes.append({w.bytes, w.pauseMs});
        }
        QCOMPARE(writes, expected);

        // The same lines as the other devices, LF only, then the form feed without a line end.
        QByteArray all;
        for (const auto& w : writes) all += w.first;
        QCOMPARE(all, Joined(InvoiceLines(SampleInvoice(), InvoiceOutput::SerialPrinter), "\n") +
                          "\x0c");
        QVERIFY(!all.contains('\r'));

        // Each further item adds two pauses of 0.3 s.
        int pauses = 0;
        // One item pauses 2100 ms in total. Two more items add 600 each, one pause after the name
        // and one after the amounts, which gives 3300.
        for (const PacedWrite& w : SerialPrinterWrites(SampleInvoice(3))) pauses += w.pauseMs;
        QCOMPARE(pauses, 2100 + 2 * 600);
    }
};

// Starts without a GUI application, which is enough because the layout functions are called
// without opening a window.
QTEST_GUILESS_MAIN(PrintLayoutTest)
#include "test_printlayout.moc"
