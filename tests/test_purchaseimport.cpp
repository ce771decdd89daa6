/*
 * Checks the import of purchase e-invoices, from the files the upload client leaves in its folders
 * to the rows in the books. One test lays out such a folder, presses the import button of the
 * entry window twice and compares the report and three tables. The other feeds altered copies of
 * the sample invoice file straight to the reader and checks the reason given for refusing them.
 * Settings and files must be in place before the button is pressed.
 */
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QtTest>

#include "common/gui/messagebox.h"
#include "core/settings.h"
#include "db/database.h"
#include "einvoice/einvoicesettings.h"
#include "einvoice_testkit.h"
#include "fixture.h"
#include "purchases/gui/purchaseentry.h"
#include "purchases/purchaseimport.h"

using namespace einvoicetest;

namespace {

// Gives an empty array when the file cannot be opened, so a missing sample shows up as a failed
// check in the test that uses it.
QByteArray Fixture(const char* name = "E0502.xml") {
    QFile file(SchemaPath(QLatin1String(name)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Where the upload client files what it downloaded: by type, day and hour.
void Drop(const QString& client, const QString& type, const QByteArray& xml) {
    // The day and hour folders are fixed sample values; the import has to find the file below
    // them.
    const QString folder =
        client + QStringLiteral("/Unpack/BAK/") + type + QStringLiteral("/20261210/03");
    // QVERIFY leaves only this helper when it fails. The test is marked as failed but goes on
    // after the call.
    QVERIFY(QDir().mkpath(folder));
    QFile file(folder + u'/' + type + QStringLiteral(".xml"));
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(xml) == xml.size());
}

// Turns each row into one string with bars between the columns, so a whole table compares as a
// list. An empty last column shows as a trailing bar. columns must match the number of columns the
// query selects.
QStringList Rows(const Books& books, const QString& sql, int columns) {
    Db db(books);
    QStringList rows;
    for (const QStringList& row : TextRows(db, sql, {}, columns)) rows << row.join(u'|');
    return rows;
}

}  // namespace

class PurchaseImportTest : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    // The purchase e-invoices and allowances the client downloaded are taken once, with their
    // items and stock; another buyer's invoice and an allowance of an invoice the books do not
    // hold are reported and add nothing.
    void takesTheDownloadedPurchasesOnce() {
        TestAppFolder app;
        QTemporaryDir client;
        AppSettingsRecord settings = app.context().settings();
        // Must equal the buyer number in the sample file, or its invoices would be refused as
        // another shop's.
        settings.MyBusinessNumber = QStringLiteral("12345675");
        // An empty string is the success result of both save calls.
        QCOMPARE(app.context().saveSettings(settings), QString());
        QCOMPARE(app.context().saveEInvoice(UploadSettings(client.path(), QString())), QString());
        QByteArray xml = Fixture();
        // Only the last buyer number is changed, which leaves the first invoice ours. The 17 bytes
        // replaced are the 9 of the tag and the 8 digits.
        const qsizetype second = xml.lastIndexOf("<BuyerId>12345675");
        xml.replace(second, 17, "<BuyerId>12345676");
        Drop(client.path(), QStringLiteral("E0502"), xml);
        // The accepted allowance belongs to QZ10000001, which arrives by the same click. The books
        // start without it, so invoices have to be booked before allowances.
        Drop(client.path(), QStringLiteral("E0503"), Fixture("E0503.xml"));

        PurchaseEntryDialog window(app.context());
        auto* import = window.findChild<QPushButton*>(QStringLiteral("ImportPurchaseEInvoices"));
        MessageBox::takeShown();
        import->click();
        // value(0) gives an empty entry when nothing was shown, so the comparison fails instead of
        // reading past the end. Refused documents come after the imported ones, each with its
        // reason.
        QCOMPARE(MessageBox::takeShown().value(0).text,
                 QStringLiteral("匯入1張進項電子發票, 0張已在帳上\n"
                                "QZ10000001 115-12-03 大同紙業股份有限公司\n"
                                "匯入1張進項折讓單, 0張已在帳上\n"
                                "DZ2026120800001 115-12-08 大同紙業股份有限公司\n\n沒有匯入:\n"
                                "QZ10000002 115-12-04 大同紙業股份有限公司: 買方是統一編號 "
                                "12345676, 不是本店 (12345675)\n"
                                "DZ2026120900001 115-12-09 大同紙業股份有限公司: 帳上沒有原發票 "
                                "QZ09999999"));
        const QStringList purchases{QStringLiteral(
            "大同紙業股份有限公司|115-12-03|QZ|10000001|3000|150|3150|87654322|電子發票")};
        const QString purchaseSql = QStringLiteral(
            "SELECT 廠商, 發票日期, 字軌, 發票八碼, 未稅, 稅金, 含稅, 廠商統編, "
            "憑證種類 FROM 進項");
        QCOMPARE(Rows(app.context().books(), purchaseSql, 9), purchases);
        // The items add up to the invoice: 10 x 120 plus 2 x 900 is 3000, the untaxed sum above.
        const QStringList stock{QStringLiteral("影印紙A4|10|120|QZ|10000001|115-12-03"),
                                QStringLiteral("碳粉匣|2|900|QZ|10000001|115-12-03")};
        const QString stockSql = QStringLiteral(
            "SELECT 品名, 數量, 單價, 字軌, 發票八碼, 進貨日期 FROM 留抵 ORDER BY 流水號");
        QCOMPARE(Rows(app.context().books(), stockSql, 6), stock);

        const QString allowanceSql =
            QStringLiteral("SELECT 折讓日期, 字軌, 發票八碼, 未稅, 稅金, 狀態 FROM 進項折讓");
        const QStringList allowances{QStringLiteral("115-12-08|QZ|10000001|900|45|")};
        QCOMPARE(Rows(app.context().books(), allowanceSql, 6), allowances);

        import->click();
        // The files are still in the folder, so the second run reads them again and must recognise
        // them by what the books already hold.
        const QString again = MessageBox::takeShown().value(0).text;
        // Only the counts are compared, since the refusals follow them; the full text is printed
        // on failure.
        QVERIFY2(again.startsWith(QStringLiteral("匯入0張進項電子發票, 1張已在帳上\n"
                                                 "匯入0張進項折讓單, 1張已在帳上")),
                 qPrintable(again));
        QCOMPARE(Rows(app.context().books(), allowanceSql, 6), allowances);
        QCOMPARE(Rows(app.context().books(), purchaseSql, 9), purchases);
        QCOMPARE(Rows(app.context().books(), stockSql, 6), stock);
    }

    // Each row replaces one piece of the sample file. Line breaks and indentation inside a search
    // text are part of the match, so changing the layout of the sample breaks these rows.
    void refusesWhatAPurchaseRowCannotHold_data() {
        QTest::addColumn<QByteArray>("from");
        QTest::addColumn<QByteArray>("to");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("damaged") << QByteArray("</InvoicePack>") << QByteArray()
                                 << QStringLiteral("檔案損壞, 不是完整的XML (第86行)");
        QTest::newRow("no purchase invoice")
            << QByteArray("eInvoiceMessage:E0502") << QByteArray("eInvoiceMessage:F0401")
            << QStringLiteral("這個檔案不是進項發票 (E0502)");
        QTest::newRow("voided") << QByteArray("</Amount>\n    </InputInvoice>")
                                << QByteArray(
                                       "</Amount><Void><VoidDate>20261204</VoidDate></Void>"
                                       "</InputInvoice>")
                                << QStringLiteral("這張發票已作廢或退回");
        QTest::newRow("mixed tax") << QByteArray("<TaxType>1</TaxType>\n        <TaxRate>")
                                   << QByteArray("<TaxType>9</TaxType>\n        <TaxRate>")
                                   << QStringLiteral("課稅別混合, 請手動輸入");
        QByteArray items;
        for (int i = 0; i < 6; ++i) {
            items +=
                "<ProductItem><Description>紙</Description><Quantity>1</Quantity>"
                "<UnitPrice>1</UnitPrice><TaxType>1</TaxType><Amount>1</Amount>"
                "<SequenceNumber>9</SequenceNumber></ProductItem>";
        }
        // The six items are put in front of the two the first invoice already has, which makes the
        // 8 in the message.
        QTest::newRow("seven items") << QByteArray("<Details>") << "<Details>" + items
                                     << QStringLiteral("有8個品項, 進項一筆最多六項, 請手動輸入");
    }
    void refusesWhatAPurchaseRowCannotHold() {
        QFETCH(QByteArray, from);
        QFETCH(QByteArray, to);
        QFETCH(QString, refusal);
        QByteArray xml = Fixture();
        // Replaces every occurrence, so later invoices may change as well; only the first is
        // judged.
        xml.replace(from, to);
        const QList<ImportedPurchase> read = ReadPurchaseInvoices(xml, QStringLiteral("12345675"));
        // Even a damaged file must yield an entry, because the refusal is carried by it.
        QVERIFY(!read.isEmpty());
        QCOMPARE(read.first().refusal, refusal);
    }
};

QTEST_MAIN(PurchaseImportTest)
#include "test_purchaseimport.moc"
