/*
 * Checks the fixed-width filing file built for one two-month period, from stored rows through to
 * the bytes on disk. Helper functions put sales, purchases and allowances into a test database;
 * ReadMediaPeriod gathers them with the saved company settings, and MakeMediaFile turns the result
 * into records, counts, warnings or a refusal, which are compared with literal record lists. The
 * filer's settings must be saved before the period is read or the filing window is used. Some
 * tests build a MediaPeriod by hand and skip the database, and the last ones cover the upgrade of
 * an old database and the check of a supplier's number.
 */
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QSqlRecord>
#include <QtTest>
#include <functional>

#include "core/settings.h"
#include "db/schema.h"
#include "einvoice/einvoicesettings.h"
#include "fixture.h"
#include "purchases/purchaseallowance.h"
#include "purchases/purchasestore.h"
#include "reportkit.h"
#include "reports/gui/filingwindow.h"
#include "reports/mediafile.h"

namespace {

// A purchase fixed to year 115, period 11-12, whatever its date says. The column list leaves out
// the voucher kind, so the row is filed under format 21, as the purchase records of kExpected
// show.
void InsertPurchase(const Books& books, const QString& date, const QString& track,
                    const QString& number, const QString& supplierNumber, const QString& kind,
                    double untaxed, double tax) {
    Db db(books);
    // The values are bound by position, so the column list, the question marks and the value list
    // have to change together. The total is derived as untaxed plus tax, for example 2000 + 100 =
    // 2100.
    db.exec(QStringLiteral("INSERT INTO 進項 (廠商, 發票日期, 字軌, 發票八碼, 年度, "
                           "月份, 稅別, 未稅, 稅金, 含稅, 廠商統編) "
                           "VALUES (?,?,?,?,?,?,?,?,?,?,?)"),
            {QStringLiteral("大同行"), date, track, number, QStringLiteral("115"),
             QStringLiteral("11-12"), kind, untaxed, tax, untaxed + tax, supplierNumber});
}

// A purchase of the voucher kind (empty as on rows stored before kinds were kept); its serial.
QString InsertPurchaseOf(const Books& books, const QString& date, const QString& period,
                         const QString& track, const QString& number, const QString& supplierNumber,
                         double untaxed, double tax, const QString& voucher) {
    Db db(books);
    // Tax kind and rate are fixed to taxable at 0.05, so callers should pass a tax that fits: 2000
    // goes with 100, 500 with 25.
    const QSqlQuery q = db.exec(
        QStringLiteral("INSERT INTO 進項 (廠商, 發票日期, 字軌, 發票八碼, 年度, 月份, 稅別, "
                       "未稅, 稅率, 稅金, 含稅, 廠商統編, 憑證種類) "
                       "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)"),
        {QStringLiteral("大同行"), date, track, number, QStringLiteral("115"), period,
         QStringLiteral("應稅"), untaxed, 0.05, tax, untaxed + tax, supplierNumber, voucher});
    // The row's key is what StorePurchaseAllowance needs to find the purchase again. It is read
    // here while the connection that made the insert is still alive.
    return q.lastInsertId().toString();
}

// Goes through StorePurchaseAllowance rather than a plain INSERT, so the store itself has to
// accept the test data. A failing QVERIFY2 leaves only this helper: the test is marked as failed,
// but the caller carries on with its next line.
void ReceiveAllowance(const Books& books, const QString& purchase, const QString& date,
                      const QString& untaxed, const QString& tax) {
    const AllowanceStoreResult result =
        StorePurchaseAllowance(books, purchase, {date, untaxed, tax});
    QVERIFY2(result.outcome == AllowanceStoreOutcome::Stored, qPrintable(result.message));
}

// One item line of a sales allowance, as the allowance window stores it.
void AllowanceLine(const Books& books, const QString& allowance, const QString& date,
                   const QString& track, const QString& number, const QString& invoiceDate,
                   double amount, double tax, const QString& status = {}) {
    // Year and period come from the allowance's own date, not from the invoice's. 115-12-02 gives
    // year 115 and month 12, while 116-01-03 gives year 116 and month 01 and so falls outside the
    // period under test.
    const QString month = date.section(u'-', 1, 1);
    Db db(books);
    // One unit at a unit price equal to the amount keeps the line consistent. An empty status, the
    // default, marks an allowance that is in force; AL004 passes the voided status instead.
    db.exec(QStringLiteral("INSERT INTO 折讓 (折讓單號, 折讓日期, 年度, 月份, 字軌, 發票八碼, "
                           "發票日期, 品名, 數量, 單價, 金額, 稅金, 狀態) "
                           "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)"),
            {allowance, date, date.section(u'-', 0, 0), PeriodOfMonthText(month), track, number,
             invoiceDate, QStringLiteral("紙"), 1.0, amount, amount, tax, status});
}

// Purchases of each voucher kind, and allowances received on them: one on a purchase of the
// period before, one voided, one dated in the period's second month.
void ReceivedAllowances(const Context& context) {
    const Books& books = context.books();
    // Each purchase has its own track and number, so a record in kReceivedAllowances can be traced
    // to one call here. The first three belong to the period under test; the fourth is stored in
    // 09-10 and must not be filed itself, though the allowance on it must be.
    const QString eInvoice = InsertPurchaseOf(books, "115-11-03", "11-12", "QA", "00000011",
                                              "04595257", 2000, 100, QStringLiteral("電子發票"));
    const QString cashRegister =
        InsertPurchaseOf(books, "115-11-04", "11-12", "QB", "00000012", "04595257", 1000, 50,
                         QStringLiteral("收銀機或其他"));
    const QString old = InsertPurchaseOf(books, "115-11-05", "11-12", "QC", "00000013", "22099131",
                                         500, 25, QString());
    const QString earlier = InsertPurchaseOf(books, "115-10-20", "09-10", "QD", "00000010",
                                             "22099131", 800, 40, QStringLiteral("三聯式"));
    // Stored deliberately out of date order: 12-05 comes before 11-10 and 11-02. The expected
    // records run 11-02, 11-10, 12-05, so the order in the file cannot come from the order of
    // storing.
    ReceiveAllowance(books, eInvoice, "115-12-05", "300", "15");
    ReceiveAllowance(books, cashRegister, "115-11-10", "100", "5");
    ReceiveAllowance(books, earlier, "115-11-02", "200", "10");
    ReceiveAllowance(books, old, "115-12-01", "50", "2");
    // Voiding needs the allowance's own serial, not the purchase's, so it is looked up first. The
    // row stays dated 115-12-01, inside the period, so only its voided state can keep it out of
    // the expected list.
    QVERIFY(
        VoidPurchaseAllowance(books, PurchaseAllowances(books, old).value(0).serial, "115-12-02"));
}

// Three purchases, then three allowances by date. The voucher kind picks the format: e-invoice 25,
// cash register 22, empty 21. An allowance on the cash register purchase gets 24, those on the
// other two 23. The last line reads 23, filer 123456789, serial 0000006, year 115, month 12, own
// number 12345676, supplier 04595257, voucher QA00000011, amount 300, kind 1, tax 15, deduction
// code 1. On purchases the filer's own number stands in the buyer field and the supplier's in the
// seller field.
const QStringList kReceivedAllowances{
    "251234567890000001115111234567604595257QA00000011000000002000100000001001        ",
    "221234567890000002115111234567604595257QB00000012000000001000100000000501        ",
    "211234567890000003115111234567622099131QC00000013000000000500100000000251        ",
    "231234567890000004115111234567622099131QD00000010000000000200100000000101        ",
    "241234567890000005115111234567604595257QB00000012000000000100100000000051        ",
    "231234567890000006115121234567604595257QA00000011000000000300100000000151        ",
};

// A paper sale, a consumer's e-invoice, an exempt e-invoice to a business, and an invoice of the
// period before; allowances on them: one of two lines, one over two invoices, one on the older
// invoice, one voided and one of the next period.
void SalesAllowances(const Context& context) {
    const Books& books = context.books();
    Db db(books);
    // WW and XA both have a number 00000001, so an allowance can be matched to its invoice only by
    // track and number together. A match by number alone would mix up the buyers.
    InsertSale(context, "00000001", QStringLiteral("應稅"),
               {{QStringLiteral("字軌"), QStringLiteral("WW")},
                {QStringLiteral("發票日期"), QStringLiteral("115-11-20")},
                {QStringLiteral("客戶統編"), QStringLiteral("22099131")},
                {QStringLiteral("未稅"), 1000.0},
                {QStringLiteral("稅金"), 50.0}},
               &db);
    // A consumer's invoice is stored with its total and rate only, without untaxed or tax amounts.
    // The file still needs both: 210 at 0.05 splits into 200 and 10, as the second record of
    // kSalesAllowances shows.
    InsertSale(context, "00000001", QStringLiteral("應稅"),
               {{QStringLiteral("字軌"), QStringLiteral("XA")},
                {QStringLiteral("發票日期"), QStringLiteral("115-11-21")},
                {QStringLiteral("含稅"), 210.0},
                {QStringLiteral("稅率"), 0.05},
                {QStringLiteral("電子發票"), QStringLiteral("1")},
                {QStringLiteral("隨機碼"), QStringLiteral("1234")}},
               &db);
    // The exempt invoice has kind 3 in its record, and the allowance on it must take over the same
    // kind, since an allowance line stores no tax kind of its own.
    InsertSale(context, "00000002", QStringLiteral("免稅"),
               {{QStringLiteral("字軌"), QStringLiteral("XA")},
                {QStringLiteral("發票日期"), QStringLiteral("115-11-22")},
                {QStringLiteral("客戶統編"), QStringLiteral("22099131")},
                {QStringLiteral("未稅"), 300.0},
                {QStringLiteral("電子發票"), QStringLiteral("1")},
                {QStringLiteral("隨機碼"), QStringLiteral("5678")}},
               &db);
    // The explicit period 09-10 keeps this sale out of the file. It has to exist all the same,
    // because the allowance AL003 takes its buyer and tax kind from it.
    InsertSale(context, "00000099", QStringLiteral("應稅"),
               {{QStringLiteral("字軌"), QStringLiteral("WV")},
                {QStringLiteral("月份"), QStringLiteral("09-10")},
                {QStringLiteral("發票日期"), QStringLiteral("115-10-05")},
                {QStringLiteral("客戶統編"), QStringLiteral("12345675")},
                {QStringLiteral("未稅"), 400.0},
                {QStringLiteral("稅金"), 20.0}},
               &db);
    // Two lines of one allowance on one invoice become a single record. The amounts add up to 100
    // + 50.4 = 150.4 and are filed as 150, the taxes to 5 + 3 = 8.
    AllowanceLine(books, "AL001", "115-11-23", "WW", "00000001", "115-11-20", 100, 5);
    AllowanceLine(books, "AL001", "115-11-23", "WW", "00000001", "115-11-20", 50.4, 3);
    // One allowance over two invoices becomes two records, one for each original, because buyer
    // and tax kind can differ: here a consumer with kind 1 and a business with kind 3.
    AllowanceLine(books, "AL002", "115-12-02", "XA", "00000001", "115-11-21", 20, 1);
    AllowanceLine(books, "AL002", "115-12-02", "XA", "00000002", "115-11-22", 100, 0);
    AllowanceLine(books, "AL003", "115-11-25", "WV", "00000099", "115-10-05", 40, 2);
    AllowanceLine(books, "AL004", "115-11-24", "WW", "00000001", "115-11-20", 10, 1,
                  QStringLiteral("作廢"));
    AllowanceLine(books, "AL005", "116-01-03", "WW", "00000001", "115-11-20", 10, 1);
}

// The sales of the period come first, then the allowances by date, with serials running on from
// 0000001 to 0000007. Paper sales have format 31, e-invoices 35, and allowances 33 whichever of
// the two they reduce. The consumer's invoice and the allowance on it leave the eight buyer
// positions blank. AL004 and AL005 have no record.
const QStringList kSalesAllowances{
    "311234567890000001115112209913112345676WW0000000100000000100010000000050         ",
    "35123456789000000211511        12345676XA0000000100000000020010000000010         ",
    "351234567890000003115112209913112345676XA0000000200000000030030000000000         ",
    "331234567890000004115112209913112345676WW0000000100000000015010000000008         ",
    "331234567890000005115111234567512345676WV0000009900000000004010000000002         ",
    "33123456789000000611512        12345676XA0000000100000000002010000000001         ",
    "331234567890000007115122209913112345676XA0000000200000000010030000000000         ",
};

// Saves the nine-digit registration and the company number that every expected record repeats. The
// number must have a valid check digit, or MakeMediaFile refuses the period. An empty string from
// saveSettings means success.
void SetFiler(Context& context) {
    AppSettingsRecord settings = context.settings();
    settings.MyTaxRegistration = QStringLiteral("123456789");
    settings.MyBusinessNumber = QStringLiteral("12345676");
    QCOMPARE(context.saveSettings(settings), QString());
}

// Three issued invoices (one zero-rated, one exempt, one to a buyer without a number), one
// void, blank numbers 10 to 249 and 251, and two purchases, one without its supplier's number
// and with its track typed in small letters.
void SamplePeriod(Context& context) {
    SetFiler(context);
    // The boxes cover 1 to 4, 10 to 249 and 251. The invoices below use up 1 to 4, so no blank of
    // that box is left. Number 250 is in no box, which keeps 251 from joining the run before it.
    InsertBlankBox(context, 1, 4);
    InsertBlankBox(context, 10, 240);
    InsertBlankBox(context, 251, 1);
    Issue(context.books(), "00000001", QStringLiteral("應稅"), 1000, 50);
    Issue(context.books(), "00000002", QStringLiteral("零稅"), 300, 0,
          {{QStringLiteral("客戶統編"), QStringLiteral("22099131")}});
    Issue(context.books(), "00000003", QStringLiteral("免稅"), 200, 0,
          {{QStringLiteral("客戶統編"), QStringLiteral("12345675")}});
    // Amounts and a buyer are given on purpose: the record of a void invoice must show neither,
    // only zeros and kind F.
    Issue(context.books(), "00000004", QStringLiteral("作廢"), 999, 49,
          {{QStringLiteral("客戶統編"), QStringLiteral("12345675")}});
    // These two calls differ in what the file has to cope with: a complete supplier number in the
    // first, an empty one and a track in small letters in the second.
    InsertPurchase(context.books(), "115-11-03", "QA", "00000011", "04595257",
                   QStringLiteral("應稅"), 2000, 100);
    InsertPurchase(context.books(), "115-12-01", "qb", "00000012", "", QStringLiteral("零稅"), 10,
                   0);
}

// The fifth record is the run 10 to 249: the voucher field holds the first number, the buyer field
// the last one, 00000249, kind D marks it as unused and an A stands in position 80. The single
// blank 251 has neither a last number nor the A. Blanks are dated in the period's second month,
// 12. The 1 at the end of the second record is the customs mark of a zero-rated sale. In the last
// record the track qb is written as QB and the missing supplier number as eight spaces.
const QStringList kExpected{
    "31123456789000000111511        12345676WW0000000100000000100010000000050         ",
    "311234567890000002115112209913112345676WW0000000200000000030020000000000        1",
    "311234567890000003115111234567512345676WW0000000300000000020030000000000         ",
    "31123456789000000411511        12345676WW00000004000000000000F0000000000         ",
    "311234567890000005115120000024912345676WW00000010000000000000D0000000000       A ",
    "31123456789000000611512        12345676WW00000251000000000000D0000000000         ",
    "211234567890000007115111234567604595257QA00000011000000002000100000001001        ",
    "2112345678900000081151212345676        QB00000012000000000010200000000001        ",
};

// Stores rows of the sales table as the books and the e-invoice printing leave them.
void StoreSales(const Context& context, const QList<MediaSale>& sales) {
    // Amounts are converted to numbers because the table holds numbers while MediaSale keeps text.
    // A paper row gets an empty e-invoice flag rather than 0, and rows without a date are stored
    // with an empty one.
    for (const MediaSale& s : sales) {
        InsertSale(context, s.number, s.status,
                   {{QStringLiteral("字軌"), s.track},
                    {QStringLiteral("發票日期"), s.date},
                    {QStringLiteral("客戶統編"), s.buyer},
                    {QStringLiteral("未稅"), s.untaxed.toDouble()},
                    {QStringLiteral("稅金"), s.tax.toDouble()},
                    {QStringLiteral("電子發票"), s.eInvoice ? QStringLiteral("1") : QString()},
                    {QStringLiteral("隨機碼"), s.randomCode}});
    }
}

// A taxable sale of 1000 with 50 tax, dated inside the period. The random code is left out of the
// initializer and stays empty.
MediaSale Sold(const QString& track, const QString& number, const QString& buyer, bool eInvoice) {
    return {"115-11-20", track, number, buyer, QStringLiteral("應稅"), "1000", "50", eInvoice};
}
// An issued invoice voided; an issued e-invoice keeps its random code.
MediaSale Voided(const QString& track, const QString& number, bool eInvoice) {
    // Date, buyer and amounts remain as they were when the invoice was issued, which sets this row
    // apart from VoidedUnused. The date puts the record in month 11.
    return {"115-11-21",
            track,
            number,
            "22099131",
            QStringLiteral("作廢"),
            "999",
            "49",
            eInvoice,
            eInvoice ? QStringLiteral("0420") : QString()};
}
// A number voided before anything was issued on it.
MediaSale VoidedUnused(const QString& track, const QString& number, bool eInvoice) {
    // Without a date the record falls into the period's second month, as with a blank number: the
    // paper one in kVoidedUnused is filed under 11512.
    return {"", track, number, "", QStringLiteral("作廢"), "0", "0", eInvoice};
}
// Differs from VoidedUnused only in its status. For an e-invoice the two must end in the same kind
// of record, D.
MediaSale Unused(const QString& track, const QString& number, bool eInvoice) {
    return {"", track, number, "", QStringLiteral("空白"), "0", "0", eInvoice};
}

// Each track is closed off by itself: WW with format 31, XA with 35. XA 3 to 5 become one record
// ending in 00000005 with the A, while 7 stands alone because 6 is not stored. An e-invoice voided
// after issue keeps its number to itself with kind F, just like a paper one.
const QStringList kMixedTracks{
    "31123456789000000111511        12345676WW0000000100000000100010000000050         ",
    "31123456789000000211511        12345676WW00000002000000000000F0000000000         ",
    "31123456789000000311512        12345676WW00000003000000000000D0000000000         ",
    "351234567890000004115112209913112345676XA0000000100000000100010000000050         ",
    "35123456789000000511511        12345676XA00000002000000000000F0000000000         ",
    "351234567890000006115120000000512345676XA00000003000000000000D0000000000       A ",
    "35123456789000000711512        12345676XA00000007000000000000D0000000000         ",
};

// An e-invoice number voided before it was issued joins the run of unused numbers; a spoiled
// paper form is void.
const QStringList kVoidedUnused{
    "31123456789000000111512        12345676WW00000001000000000000F0000000000         ",
    "351234567890000002115120000000312345676XA00000001000000000000D0000000000       A ",
    "35123456789000000311512        12345676XA00000005000000000000D0000000000         ",
};

// Seven consecutive numbers of one track give three runs, 1 to 3, 4 to 5 and 6 to 7. Joining them
// into one would lose the format, which is 31 for the outer runs and 35 for the middle one.
const QStringList kAdjacentBoxes{
    "311234567890000001115120000000312345676WW00000001000000000000D0000000000       A ",
    "351234567890000002115120000000512345676WW00000004000000000000D0000000000       A ",
    "311234567890000003115120000000712345676WW00000006000000000000D0000000000       A ",
};

}  // namespace

// QTest passes column values through the meta-type system, so both types are declared for
// addColumn and QFETCH. The macro has to stand at global scope, hence after the unnamed namespace.
Q_DECLARE_METATYPE(QList<MediaSale>)
Q_DECLARE_METATYPE(std::function<void(const Context&)>)

class MediaFileTest : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    // Qt runs a slot ending in _data before the test of the same name. The rows added here supply
    // the engine column that QFETCH_ENGINE reads, so the test runs once for each row.
    void periodIsWrittenRecordByRecord_data() { AddEngineRows(); }
    void periodIsWrittenRecordByRecord() {
        QFETCH_ENGINE();
        TestAppFolder app(engine);
        SamplePeriod(app.context());
        // Year and period are passed as the books store them. The last argument is the customs
        // mark for paper invoices, which ends up in position 81 of the zero-rated one.
        const MediaFile file =
            MakeMediaFile(ReadMediaPeriod(app.context().books(), app.context().settings(),
                                          app.context().eInvoice(), "115", "11-12", "1"));
        QCOMPARE(file.refusal, QString());
        QCOMPARE(file.records, kExpected);
        // As the records already equal kExpected, this also guards the typed-in lines against a
        // miscounted space.
        for (const QString& record : file.records) QCOMPARE(record.size(), 81);
        // Records are joined by CR LF with none after the last one. Eight records of 81 characters
        // and seven separators make 662 bytes.
        QCOMPARE(file.bytes(), kExpected.join("\r\n").toLatin1());
        // Blanks are counted by record, not by number: the 240 numbers from 10 to 249 count once
        // and 251 once, which gives 2.
        QCOMPARE((QList<int>{file.sales, file.voids, file.blanks, file.purchases}),
                 (QList<int>{3, 1, 2, 2}));
        // The missing number is only a warning, and the purchase is still filed. The text shows
        // the track as typed, qb, so the user can find the row, although the record has QB.
        QCOMPARE(file.warnings, QStringList{QStringLiteral("進項 qb00000012 沒有廠商統編")});
        QCOMPARE(file.fileName, QStringLiteral("12345676.TXT"));
    }

    void eInvoiceRowsAreWrittenWithTheirOwnFormat_data() {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<QList<MediaSale>>("stored");
        QTest::addColumn<QStringList>("expected");
        for (const Engine e : TestEngines()) {
            const bool paper = false, eInvoice = true;
            EngineRow("paper and e-invoice tracks", e)
                << QList<MediaSale>{Sold("WW", "00000001", "", paper),
                                    Voided("WW", "00000002", paper),
                                    Unused("WW", "00000003", paper),
                                    Sold("XA", "00000001", "22099131", eInvoice),
                                    Voided("XA", "00000002", eInvoice),
                                    Unused("XA", "00000003", eInvoice),
                                    Unused("XA", "00000004", eInvoice),
                                    Unused("XA", "00000005", eInvoice),
                                    Unused("XA", "00000007", eInvoice)}
                << kMixedTracks;
            // A paper box and an e-invoice box of the same track that meet: the run of blanks
            // breaks where the kind changes, both ways.
            EngineRow("adjacent boxes of one track", e)
                << QList<MediaSale>{Unused("WW", "00000001", paper),
                                    Unused("WW", "00000002", paper),
                                    Unused("WW", "00000003", paper),
                                    Unused("WW", "00000004", eInvoice),
                                    Unused("WW", "00000005", eInvoice),
                                    Unused("WW", "00000006", paper),
                                    Unused("WW", "00000007", paper)}
                << kAdjacentBoxes;
            // XA 1 to 3 make one run although 2 is voided, and 5 stays alone because 4 is missing.
            // The paper number keeps kind F.
            EngineRow("voided before it was issued", e)
                << QList<MediaSale>{VoidedUnused("WW", "00000001", paper),
                                    Unused("XA", "00000001", eInvoice),
                                    VoidedUnused("XA", "00000002", eInvoice),
                                    Unused("XA", "00000003", eInvoice),
                                    VoidedUnused("XA", "00000005", eInvoice)}
                << kVoidedUnused;
        }
    }
    void eInvoiceRowsAreWrittenWithTheirOwnFormat() {
        QFETCH(QList<MediaSale>, stored);
        QFETCH(QStringList, expected);
        QFETCH_ENGINE();
        TestAppFolder app(engine);
        SetFiler(app.context());
        // The rows go through the database instead of straight into a MediaPeriod, so the reading
        // of the e-invoice flag, random code and empty dates is tested as well.
        StoreSales(app.context(), stored);
        const MediaFile file =
            MakeMediaFile(ReadMediaPeriod(app.context().books(), app.context().settings(),
                                          app.context().eInvoice(), "115", "11-12", "1"));
        QCOMPARE(file.refusal, QString());
        QCOMPARE(file.records, expected);
    }

    // Field by field: 1-2 format by voucher kind (21/22/25, allowances 23/24, 33), 19-23 the
    // allowance's own year and month, 24-31 the buyer as the original's sale record has it (blank
    // for a consumer), 32-39 the seller, 40-49 the original voucher, 50-61 and 63-72 positive
    // amounts, 62 the original's tax kind, 73 the purchase's deduction code.
    void allowancesAndVoucherKindsAreFiled_data() {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<std::function<void(const Context&)>>("store");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QList<int>>("counts");
        for (const Engine e : TestEngines()) {
            // The explicit std::function is needed because QTest takes a value's type from the
            // argument; a bare function would not match the type of the store column.
            EngineRow("purchases and allowances received", e)
                << std::function<void(const Context&)>(ReceivedAllowances) << kReceivedAllowances
                << QList<int>{0, 0, 3, 3};
            EngineRow("sales allowances", e) << std::function<void(const Context&)>(SalesAllowances)
                                             << kSalesAllowances << QList<int>{3, 4, 0, 0};
        }
    }
    void allowancesAndVoucherKindsAreFiled() {
        QFETCH(std::function<void(const Context&)>, store);
        QFETCH(QStringList, expected);
        QFETCH(QList<int>, counts);
        QFETCH_ENGINE();
        TestAppFolder app(engine);
        SetFiler(app.context());
        // Runs the row's own store function. Its QVERIFY failures do not stop this test, so a
        // failed store shows up again below as missing records.
        store(app.context());
        const MediaFile file =
            MakeMediaFile(ReadMediaPeriod(app.context().books(), app.context().settings(),
                                          app.context().eInvoice(), "115", "11-12", "1"));
        QCOMPARE(file.refusal, QString());
        QCOMPARE(file.records, expected);
        QCOMPARE(file.warnings, QStringList());
        QCOMPARE(
            (QList<int>{file.sales, file.saleAllowances, file.purchases, file.purchaseAllowances}),
            counts);
    }

    // An allowance whose original invoice is not an issued sale of the books cannot be filed:
    // nothing is written rather than a record without its tax kind.
    void allowanceWithoutItsIssuedInvoiceIsRefused_data() {
        // The status doubles as a switch: an empty one means that no invoice is stored at all, and
        // the refusal then shows empty brackets.
        QTest::addColumn<QString>("status");
        QTest::newRow("no such invoice") << QString();
        QTest::newRow("voided invoice") << QStringLiteral("作廢");
    }
    void allowanceWithoutItsIssuedInvoiceIsRefused() {
        QFETCH(QString, status);
        TestAppFolder app;
        SetFiler(app.context());
        if (!status.isEmpty()) {
            InsertSale(app.context(), "00000001", status,
                       {{QStringLiteral("字軌"), QStringLiteral("WW")},
                        {QStringLiteral("發票日期"), QStringLiteral("115-11-20")}});
        }
        // The allowance itself is sound in both rows and dated inside the period, so the refusal
        // can come only from its original.
        AllowanceLine(app.context().books(), "AL001", "115-11-23", "WW", "00000001", "115-11-20",
                      100, 5);
        const MediaFile file =
            MakeMediaFile(ReadMediaPeriod(app.context().books(), app.context().settings(),
                                          app.context().eInvoice(), "115", "11-12", "1"));
        QCOMPARE(file.refusal,
                 QStringLiteral("銷項折讓 AL001 115-11-23 WW00000001 的原發票不存在或不是開立的"
                                "發票 (狀態 [%1]), 無法申報, 請先修正")
                     .arg(status));
        QVERIFY(file.records.isEmpty());
    }

    void refusalsComeBeforeAnythingIsWritten_data() {
        // A row changes one thing at a time against a period that would otherwise be accepted, so
        // each refusal has a single cause.
        QTest::addColumn<QString>("registration");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("untaxed");
        QTest::addColumn<QString>("period");
        QTest::addColumn<QString>("refusal");
        const QString company = QStringLiteral("請先在 [申報] 的 [關於我] 填寫並儲存");
        QTest::newRow("eight-digit registration")
            << "12345678"
            << "12345676"
            << "1000"
            << "11-12" << QStringLiteral("稅籍編號必須是 9 位數字, ") + company;
        QTest::newRow("letters") << "12345678A"
                                 << "12345676"
                                 << "1000"
                                 << "11-12"
                                 << QStringLiteral("稅籍編號必須是 9 位數字, ") + company;
        QTest::newRow("checksum") << "123456789"
                                  << "12345678"
                                  << "1000"
                                  << "11-12" << QStringLiteral("統編不正確, ") + company;
        // Any period other than 11-12 leaves the list of sales empty in the test below, which is
        // what brings up this refusal.
        QTest::newRow("empty period") << "123456789"
                                      << "12345676"
                                      << "1000"
                                      << "01-02" << QStringLiteral("這一期沒有任何發票資料");
        const QString amount = QStringLiteral(
            "銷項 WW00000001 的金額或稅額不是 0 以上的整數, 或超過欄位長度, 請先修正");
        // A sale's amount has to be whole already and is not rounded, unlike the sum of allowance
        // lines, where 150.4 is filed as 150.
        QTest::newRow("fraction") << "123456789"
                                  << "12345676"
                                  << "1000.5"
                                  << "11-12" << amount;
        QTest::newRow("negative") << "123456789"
                                  << "12345676"
                                  << "-1"
                                  << "11-12" << amount;
        // The amount field is twelve positions wide, so 1000000000000 is one digit too long.
        // Writing it would push every later field out of place.
        QTest::newRow("thirteen digits") << "123456789"
                                         << "12345676"
                                         << "1000000000000"
                                         << "11-12" << amount;
    }
    void refusalsComeBeforeAnythingIsWritten() {
        QFETCH(QString, registration);
        QFETCH(QString, number);
        QFETCH(QString, untaxed);
        QFETCH(QString, period);
        QFETCH(QString, refusal);
        // Built by hand in the order registration, company number, year, period, which lets bad
        // values reach MakeMediaFile without any check made on saving.
        MediaPeriod p{registration, number, "115", period, {}, {}};
        if (period == QStringLiteral("11-12")) {
            p.sales << MediaSale{"115-11-20", "WW", "00000001", "", QStringLiteral("應稅"),
                                 untaxed,     "50"};
        }
        const MediaFile file = MakeMediaFile(p);
        QCOMPARE(file.refusal, refusal);
        // A refusal has to leave no records behind, so that a caller cannot write a partial file.
        QVERIFY(file.records.isEmpty());
    }

    void filingWindowWritesTheFile_data() { AddEngineRows(); }
    void filingWindowWritesTheFile() {
        QFETCH_ENGINE();
        TestAppFolder app(engine);
        SamplePeriod(app.context());
        FilingWindow window(app.context());
        Controls<FilingWindow> c{window};
        const QString folder = app.file("out");
        // The test makes the folder itself, so whether the window would create a missing one is
        // not covered here.
        QDir().mkpath(folder);
        // Only year and folder are entered. Period and paper customs mark stay as the window first
        // shows them, so the comparison with kExpected holds only while those are 11-12 and 1.
        c.box("MediaYear")->setText("115");
        c.box("MediaFolder")->setText(folder);
        c.click("MediaWrite");
        QCOMPARE(ShownTexts(), QStringList());
        QFile written(folder + QStringLiteral("/12345676.TXT"));
        QVERIFY(written.open(QIODevice::ReadOnly));
        // The same bytes as MediaFile::bytes gives in the first test, now read back from disk in
        // binary mode, so a changed line end would be noticed.
        QCOMPARE(written.readAll(), kExpected.join("\r\n").toLatin1());
        const QString result = window.findChild<QPlainTextEdit*>("MediaResult")->toPlainText();
        QVERIFY2(result.contains(QStringLiteral("銷項 3 筆, 作廢 1 筆, 空白 2 筆, 進項 2 筆")),
                 qPrintable(result));
        QVERIFY(result.contains(QStringLiteral("進項 qb00000012 沒有廠商統編")));
        // Exactly one log line must name the file. The path is converted to native separators
        // because the log has it that way, while the test builds it with a slash.
        QCOMPARE(LogCount(app.logLines(), QStringLiteral("申報--媒體申報檔(") +
                                              QDir::toNativeSeparators(written.fileName()) + u')'),
                 1);
    }

    // Position 81 of a zero-rated sale: an e-invoice's mark from the e-invoice settings, a paper
    // invoice's from the tab's choice, which the next window of the run shows again.
    void zeroRatedSalesCarryTheirCustomsMark_data() { AddEngineRows(); }
    void zeroRatedSalesCarryTheirCustomsMark() {
        QFETCH_ENGINE();
        TestAppFolder app(engine);
        SetFiler(app.context());
        EInvoiceSettingsRecord settings;
        // The mark 2 differs from the paper tab's initial 1, so the result shows which of the two
        // sources each record used.
        settings.ZeroTaxCustoms = QStringLiteral("2");
        QCOMPARE(app.context().saveEInvoice(settings), QString());
        MediaSale paperSale = Sold("WW", "00000001", "22099131", false);
        MediaSale eInvoiceSale = Sold("XA", "00000001", "22099131", true);
        // Sold makes taxable sales, so both are changed to zero-rated with no tax; only then does
        // position 81 carry a mark.
        paperSale.status = eInvoiceSale.status = QStringLiteral("零稅");
        paperSale.tax = eInvoiceSale.tax = QStringLiteral("0");
        StoreSales(app.context(), {paperSale, eInvoiceSale});
        const QString folder = app.file("out");
        QDir().mkpath(folder);
        // Opens a new window, notes the choice it starts with, sets the wanted one and writes the
        // file. It returns that first choice followed by the last character of each record, with
        // the paper invoice WW before the e-invoice XA.
        const auto customsMarks = [&](const QString& paperChoice) {
            FilingWindow window(app.context());
            Controls<FilingWindow> c{window};
            auto* choice = window.findChild<QComboBox*>(QStringLiteral("MediaPaperCustoms"));
            // Has to be read before setCurrentIndex, or it would show the new choice instead of
            // the one carried over from the window before.
            const QString shown = choice->currentData().toString();
            choice->setCurrentIndex(choice->findData(paperChoice));
            c.box("MediaYear")->setText("115");
            c.box("MediaFolder")->setText(folder);
            c.click("MediaWrite");
            QFile written(folder + QStringLiteral("/12345676.TXT"));
            QStringList marks{shown};
            // With only one entry in the list the comparison by the caller fails, so a file that
            // could not be opened does not go unnoticed.
            if (!written.open(QIODevice::ReadOnly)) return marks;
            for (const QString& record : QString::fromLatin1(written.readAll()).split("\r\n")) {
                marks << record.right(1);
            }
            return marks;
        };
        // The first value of each result is the choice of the call before: 1 at the start, 1 after
        // the first call and 2 after the second. The middle one follows the argument, and the
        // e-invoice's mark stays 2 throughout.
        QCOMPARE(customsMarks("1"), (QStringList{"1", "1", "2"}));
        QCOMPARE(customsMarks("2"), (QStringList{"1", "2", "2"}));
        QCOMPARE(customsMarks("1"), (QStringList{"2", "1", "2"}));
        QCOMPARE(ShownTexts(), QStringList());
    }

    // A customs mark that is neither 1 nor 2 (a settings file edited by hand) leaves position 81
    // blank and says so.
    void zeroRatedSaleWithoutCustomsMarkIsPointedOut() {
        MediaPeriod p{"123456789", "12345676", "115", "11-12", {}, {}};
        p.sales << Sold("XA", "00000001", "22099131", true);
        p.sales.first().status = QStringLiteral("零稅");
        p.sales.first().tax = QStringLiteral("0");
        // The paper mark below is valid, so a blank in position 81 also proves that an e-invoice
        // does not fall back on it.
        p.eInvoiceCustomsMark = QStringLiteral("3");
        p.paperCustomsMark = QStringLiteral("1");
        const MediaFile file = MakeMediaFile(p);
        // value(0) gives an empty string if there are no records, so a missing record fails this
        // comparison instead of reading past the list. The length shows that the blank mark is
        // still written as a space.
        QCOMPARE(file.records.value(0).size(), 81);
        QCOMPARE(file.records.value(0).right(1), QStringLiteral(" "));
        QCOMPARE(file.warnings,
                 QStringList{QStringLiteral("銷項 XA00000001 是零稅率, 但沒有通關方式 (1 或 2)")});
    }

    // A file made before the supplier's number, the voucher kind and the received allowances
    // existed gets the columns and the table at start, rows intact.
    void oldDatabaseGetsTheSupplierNumberColumn() {
        TestAppFolder app;
        const QString path = app.file("old.db");
        {
            // The connection and its queries live in a block of their own, because removeDatabase
            // must not be called while objects using that connection still exist.
            QSqlDatabase raw =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("old"));
            raw.setDatabaseName(path);
            QVERIFY(raw.open());
            // The old purchase table has the columns before the supplier's number. Cutting the
            // list there drops the voucher kind too, as it comes later.
            const QStringList columns =
                PurchaseColumns().mid(0, PurchaseColumns().indexOf(QStringLiteral("廠商統編")));
            for (const TableDefinition& table : Tables()) {
                // Leaves out the table of received allowances, so EnsureDatabase has to create it.
                // The tables other than purchases get their present columns, and what is tested
                // stays limited to these changes.
                if (table.name == QStringLiteral("進項折讓")) continue;
                QSqlQuery q(raw);
                const TableDefinition old{
                    table.name, table.name == QStringLiteral("進項") ? columns : table.columns};
                QVERIFY(q.exec(CreateTableStatement(old)));
            }
            QSqlQuery insert(raw);
            QVERIFY(insert.exec(QStringLiteral(
                "INSERT INTO 進項 (廠商, 發票八碼, 未稅) VALUES ('甲', '00000001', 100)")));
            raw.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("old"));
        // Runs on the closed file, and everything below looks at what it made of it.
        EnsureDatabase(path);
        Db db(path);
        // The new columns must be at fixed places, 36 and 37, in the order of PurchaseColumns. A
        // column inserted earlier in that list would shift them and fail here.
        QCOMPARE(db.handle().record(QStringLiteral("進項")).fieldName(36),
                 QStringLiteral("廠商統編"));
        QCOMPARE(db.handle().record(QStringLiteral("進項")).fieldName(37),
                 QStringLiteral("憑證種類"));
        // The table has one column more than PurchaseAllowanceColumns names.
        QCOMPARE(db.handle().record(QStringLiteral("進項折讓")).count(),
                 PurchaseAllowanceColumns().size() + 1);
        QSqlQuery q = db.exec(QStringLiteral("SELECT 廠商, 未稅, 廠商統編, 憑證種類 FROM 進項"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("甲"));
        QCOMPARE(q.value(1).toDouble(), 100.0);
        // An empty QString compares equal to a null one, so these two lines accept either NULL or
        // empty text in the old row.
        QCOMPARE(q.value(2).toString(), QString());
        QCOMPARE(q.value(3).toString(), QString());
        QVERIFY(!q.next());
    }

    void purchaseSupplierNumberIsChecked_data() {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("refusal");
        // An empty number may be stored; it is the media file that later warns about it. The
        // checksum row differs from the valid number only in its last digit, 8 instead of 7.
        QTest::newRow("empty is allowed") << ""
                                          << "";
        QTest::newRow("valid") << "04595257"
                               << "";
        QTest::newRow("seven digits") << "0459525" << QStringLiteral("廠商統編必須8個數字");
        QTest::newRow("checksum") << "04595258" << QStringLiteral("廠商統編檢查不合格");
    }
    void purchaseSupplierNumberIsChecked() {
        QFETCH(QString, number);
        QFETCH(QString, refusal);
        // The rest of the input has to be free of faults, since PurchaseRefusal is compared with
        // one exact text: 1 × 100 = 100 untaxed, 0.05 of it is 5, and the total is 105.
        PurchaseInput input;
        input.date = "115-11-03";
        input.track = "QA";
        input.number = "00000011";
        input.supplierNumber = number;
        input.items << PurchaseItem{QStringLiteral("紙"), "1", "100", "100"};
        input.rate = "0.05";
        input.untaxed = "100";
        input.tax = "5";
        input.total = "105";
        QCOMPARE(PurchaseRefusal(input), refusal);
    }
};

// FilingWindow is a widget and needs the application object that QTEST_MAIN creates. The moc file
// is included below because the class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_MAIN(MediaFileTest)
#include "test_mediafile.moc"
