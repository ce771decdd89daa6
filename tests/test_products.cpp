/*
 * Runs the product list through Qt Test: sorting barcodes into kinds, the checks before a product
 * is saved, CSV writing and reading, file import and export, the product window, and scanning on
 * the invoice screen. QtTest calls init() before and cleanup() after each data row, so a run works
 * on its own TestAppFolder with no products left from an earlier one. The tests reach the data
 * through books(), which refers into that folder's context. SaveProduct and ExportProducts report
 * success with an empty string and a refusal with its message, hence the comparisons with
 * QString().
 */
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <memory>

#include "common/barcode.h"
#include "common/csv.h"
#include "common/gui/messagebox.h"
#include "common/gui/reportlist.h"
#include "core/settings.h"
#include "db/database.h"
#include "fixture.h"
#include "invoicescreen_testkit.h"
#include "issuing/gui/productsdialog.h"
#include "issuing/products.h"

// QTest stores column values in a QVariant, so a type used with addColumn and QFETCH must be
// declared as a metatype, at global scope and before its first use there.
Q_DECLARE_METATYPE(Product)
Q_DECLARE_METATYPE(BarcodeKind)

namespace {

// Fills Product by position, so a change in the order of its members must be followed here. The
// first member stays empty, which makes SaveProduct treat the result as a new product. The price
// of 105 includes tax, and is 100 without it at 5%.
Product Sample(const QString& code, const QString& barcode, const QString& name) {
    return {{},
            code,
            barcode,
            name,
            QStringLiteral("105"),
            QStringLiteral("應稅"),
            QStringLiteral("60")};
}

// Gives -1 when the query yields no row, so a query that fails cannot pass for a count of 0.
int Count(const Books& books, const QString& sql) {
    Db db(books);
    QSqlQuery query = db.exec(sql);
    return query.next() ? query.value(0).toInt() : -1;
}

// QVERIFY returns from this helper only; the calling test runs on after a failed open. WriteOnly
// truncates, so writing to the same path again replaces the earlier content.
void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

}  // namespace

class ProductsTest : public QObject {
    Q_OBJECT
  private:
    // Held by pointer so that each data row can get a new folder. References obtained through
    // books() end with it, so they must not be kept past cleanup().
    std::unique_ptr<TestAppFolder> app_;

    const Books& books() const { return app_->context().books(); }

  private Q_SLOTS:
    void init() {
        // In test mode the boxes are read back with takeShown() and answered through
        // setNextAnswer(), so no test waits for a user.
        MessageBox::setTestMode(true);
        // The engine is taken from the current data row, which is why tests that must hold on both
        // engines have a _data function calling AddEngineRows().
        app_ = std::make_unique<TestAppFolder>(DataRowEngine());
    }
    void cleanup() { app_.reset(); }

    void barcodeKinds_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<BarcodeKind>("kind");
        // The check digit brings the weighted sum up to a multiple of ten. Here
        // 4+0+0+18+3+24+1+9+3+9+9+9 is 89, so the last digit must be 1; the bad row further down
        // ends in 2.
        QTest::newRow("EAN-13") << "4006381333931" << BarcodeKind::Retail;
        QTest::newRow("EAN-13 Taiwan") << "4710088430021" << BarcodeKind::Retail;
        QTest::newRow("EAN-8") << "96385074" << BarcodeKind::Retail;
        QTest::newRow("UPC-A") << "036000291452" << BarcodeKind::Retail;
        QTest::newRow("EAN-13 bad check digit") << "4006381333932" << BarcodeKind::BadCheckDigit;
        QTest::newRow("UPC-A bad check digit") << "036000291453" << BarcodeKind::BadCheckDigit;
        QTest::newRow("shop code") << "A-001" << BarcodeKind::ShopCode;
        // Eleven digits match none of the lengths 8, 12 and 13 used above, so no check digit is
        // expected and the text counts as the shop's own code.
        QTest::newRow("eleven digits") << "12345678901" << BarcodeKind::ShopCode;
        QTest::newRow("empty") << "" << BarcodeKind::ShopCode;
    }
    void barcodeKinds() {
        QFETCH(QString, code);
        QFETCH(BarcodeKind, kind);
        QCOMPARE(ClassifyBarcode(code), kind);
    }

    void refusals_data() {
        QTest::addColumn<Product>("product");
        QTest::addColumn<QString>("refusal");
        const Product ok = Sample("P1", "4006381333931", QStringLiteral("紙杯"));
        Product p = ok;
        QTest::newRow("stored") << ok << "";
        // The comma expression first resets p to the good product and then spoils one field, so a
        // row's refusal can come only from that field.
        p = ok, p.code.clear();
        QTest::newRow("no code") << p << QStringLiteral("商品代碼必須有值");
        p = ok, p.barcode = "4006381333932";
        QTest::newRow("bad check digit") << p << QStringLiteral("條碼4006381333932的檢查碼不對");
        // The limit counts bytes, not characters: 18 characters of two bytes each make 36, over
        // the 34 allowed.
        p = ok, p.name = QString(18, QChar(u'杯'));
        QTest::newRow("name of 36 bytes") << p << QStringLiteral("品名最大34字元(畫面上36字元)");
        p = ok, p.name = QStringLiteral("紙\t杯");
        QTest::newRow("tab in name") << p << QStringLiteral("品名不可含有 Tab 或其他控制字元");
        p = ok, p.price = "abc";
        QTest::newRow("price not a number") << p << QStringLiteral("售價只能輸入數字");
        p = ok, p.taxType = "含稅";
        QTest::newRow("unknown tax type") << p << QStringLiteral("稅別只能是應稅、零稅或免稅");
        p = ok, p.cost = "0";
        QTest::newRow("cost of 0") << p << QStringLiteral("成本必須大於零");
    }
    void refusals() {
        QFETCH(Product, product);
        QFETCH(QString, refusal);
        QCOMPARE(SaveProduct(books(), product), refusal);
        // The stored row must leave one record and a refused one none, which also proves that the
        // table was empty at the start of the row.
        QCOMPARE(Count(books(), "SELECT COUNT(*) FROM 商品"), refusal.isEmpty() ? 1 : 0);
    }

    // A name a spreadsheet would run as a formula is written as a text, and read back as typed;
    // a negative number stays a number.
    void csvKeepsFormulasTexts() {
        // Covers both sides of the rule: "-5" is a number and stays bare, while a lone "-" is not
        // one and gets the apostrophe. The first field also holds quotes, which must be doubled
        // inside a quoted field.
        const QStringList fields{"=HYPERLINK(\"http://x\")", "+1+1", "-5", "@SUM(A1)", "紙杯", "-"};
        const QString line = CsvLine(fields);
        const QString expected =
            QString::fromUtf8("\"'=HYPERLINK(\"\"http://x\"\")\",'+1+1,-5,'@SUM(A1),紙杯,'-\r\n");
        QCOMPARE(line, expected);
        // Reading must take the added apostrophes off again, or a text would change each time it
        // went through a file.
        QCOMPARE(ReadCsv(line).value(0).fields, fields);
    }

    // A code and a barcode each name one product, also when letters differ in case, on both
    // engines; changing a product keeps its own code and barcode.
    void clashes_data() { AddEngineRows(); }
    void clashes() {
        QFETCH_ENGINE();
        QCOMPARE(SaveProduct(books(), Sample("P1", "4006381333931", QStringLiteral("紙杯"))),
                 QString());
        // Differs from P1 only in case and has no barcode, so the refusal must come from the code.
        QCOMPARE(SaveProduct(books(), Sample("p1", "", QStringLiteral("馬克杯"))),
                 QStringLiteral("商品代碼p1已經用在紙杯"));
        QCOMPARE(SaveProduct(books(), Sample("P2", "4006381333931", QStringLiteral("馬克杯"))),
                 QStringLiteral("條碼4006381333931已經用在紙杯"));
        QCOMPARE(SaveProduct(books(), Sample("P2", "", QStringLiteral("馬克杯"))), QString());
        // P2 and P3 both have an empty barcode; an empty one must not count as a clash.
        QCOMPARE(SaveProduct(books(), Sample("P3", "", QStringLiteral("杯墊"))), QString());
        // Saving the product that was read back must update its row. If it were compared with
        // itself, its own code and barcode would be refused as already used.
        Product cup = FindProducts(books(), "P1").value(0);
        cup.price = "210";
        QCOMPARE(SaveProduct(books(), cup), QString());
        QCOMPARE(FindProducts(books(), "P1").value(0).price, QStringLiteral("210"));
        QCOMPARE(FindProducts(books(), {}).size(), 3);
        {
            Db db(books());
            db.exec(
                QStringLiteral("INSERT INTO 留抵 (品名,數量,單價) VALUES ('紙杯',4,50),"
                               "('紙杯',-1,50),('馬克杯',9,80)"));
        }
        // Stock is the sum of the quantities under the product's name: 4 - 1 = 3, with the 9 of
        // the other name left out. P3 has no stock row and shows 0.
        QCOMPARE(FindProducts(books(), "P1").value(0).stock, QStringLiteral("3"));
        QCOMPARE(FindProducts(books(), "P3").value(0).stock, QStringLiteral("0"));
        Db db(books());
        // One lookup takes either a barcode or a code, and gives an empty result when neither
        // matches.
        QCOMPARE(ProductByCode(db, "4006381333931")->name, QStringLiteral("紙杯"));
        QCOMPARE(ProductByCode(db, "P2")->name, QStringLiteral("馬克杯"));
        QVERIFY(!ProductByCode(db, "P9"));
    }

    // The window stores and deletes on the books it was given and logs each change there.
    void windowSavesAndDeletes_data() { AddEngineRows(); }
    void windowSavesAndDeletes() {
        QFETCH_ENGINE();
        ProductsDialog dialog(app_->context());
        const auto box = [&dialog](const char* name) {
            return dialog.findChild<QLineEdit*>(QString::fromLatin1(name));
        };
        const auto click = [&dialog](const char* name) {
            dialog.findChild<QPushButton*>(QString::fromLatin1(name))->click();
        };
        box("productCode")->setText(QStringLiteral("P1"));
        box("productName")->setText(QStringLiteral("紙杯"));
        box("productPrice")->setText(QStringLiteral("105"));
        box("productCost")->setText(QStringLiteral("60"));
        click("productSave");
        QCOMPARE(MessageBox::takeShown().size(), 0);
        auto* list = dialog.findChild<ReportList*>(QStringLiteral("productList"));
        QCOMPARE(list->rowCount(), 1);
        // The tax type was never entered, so 應稅 here is the window's own default. Only the first
        // six columns are compared.
        QCOMPARE(list->rowTexts(0).mid(0, 6), (QStringList{"P1", "", QStringLiteral("紙杯"), "105",
                                                           QStringLiteral("應稅"), "60"}));
        QCOMPARE(FindProducts(books(), {}).size(), 1);
        QCOMPARE(app_->logMessages().value(app_->logMessages().size() - 1),
                 QStringLiteral("商品--新增紙杯(代碼P1)"));

        list->selectRow(0);
        // The answer has to be set before the click, because click() runs the delete handler,
        // including its question, before it returns.
        MessageBox::setNextAnswer(MessageBox::Answer::Ok);
        click("productDelete");
        QCOMPARE(MessageBox::takeShown().value(0).text, QStringLiteral("確定要刪除商品紙杯?"));
        QCOMPARE(FindProducts(books(), {}).size(), 0);
        QCOMPARE(app_->logMessages().value(app_->logMessages().size() - 1),
                 QStringLiteral("商品--刪除紙杯(代碼P1)"));
    }

    // One bad line keeps the whole file out, and each bad line is named by its number; the
    // good file then adds the new products and changes the known one.
    void importsAllOrNothing() {
        // This product is already known under another name, so the good file must change one
        // product and add the other 9999.
        QCOMPARE(SaveProduct(books(), Sample("P00001", "", QStringLiteral("舊名"))), QString());
        QString text = CsvLine(ProductFileHeader());
        for (int n = 1; n <= 10000; ++n) {
            // Pads the number to five digits, so 1 gives P00001, the code stored above, and 10000
            // gives P10000.
            text += CsvLine({QStringLiteral("P%1").arg(n, 5, 10, QChar(u'0')), QString(),
                             QStringLiteral("商品%1").arg(n), QStringLiteral("105"),
                             QStringLiteral("應稅"), QStringLiteral("60")});
        }
        const QString good = text;
        text += CsvLine({"P10001", "4006381333932", "壞條碼", "10", "應稅", "5"});
        text += CsvLine({"P00002", "", "重複", "10", "應稅", "5"});
        // The comma inside the quotes belongs to the name, so the line has five fields; splitting
        // at every comma would count six and miss the error.
        text += QStringLiteral("P10003,,\"少一欄, 有逗號\",10,應稅\r\n");
        const QString path = app_->file("products.csv");
        // This file starts with the bytes CsvFileBytes gives for no rows, while the good one below
        // is plain UTF-8 text; the import has to read both.
        WriteFile(path, CsvFileBytes({}) + text.toUtf8());
        ProductImport refused = ImportProducts(books(), path);
        QCOMPARE(refused.refusals,
                 QStringList({QStringLiteral("第10002行: 條碼4006381333932的檢查碼不對"),
                              QStringLiteral("第10003行: 商品代碼P00002重複"),
                              QStringLiteral("第10004行: 應有6欄, 這行有5欄")}));
        // Only the product saved at the start may be there, although 10000 lines of the refused
        // file were good.
        QCOMPARE(Count(books(), "SELECT COUNT(*) FROM 商品"), 1);

        WriteFile(path, good.toUtf8());
        const ProductImport done = ImportProducts(books(), path);
        QVERIFY2(done.refusals.isEmpty() && done.failure.isEmpty(), qPrintable(done.failure));
        QCOMPARE(done.added, 9999);
        QCOMPARE(done.changed, 1);
        QCOMPARE(Count(books(), "SELECT COUNT(*) FROM 商品"), 10000);
        QCOMPARE(FindProducts(books(), "P00001").value(0).name, QStringLiteral("商品1"));

        const QString out = app_->file("out.csv");
        QCOMPARE(ExportProducts(books(), out), QString());
        QFile file(out);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // These three bytes are the UTF-8 byte order mark, by which spreadsheet programs recognise
        // the encoding.
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        const QList<CsvRecord> records = ReadCsv(DecodeTextFile(bytes));
        QCOMPARE(records.size(), 10001);
        QCOMPARE(records.at(0).fields, ProductFileHeader());
        QCOMPARE(records.at(1).fields, QStringList({"P00001", "", QStringLiteral("商品1"), "105",
                                                    QStringLiteral("應稅"), "60"}));
    }

    // The scanner types digits and Enter into the item name box at once: the product's line is
    // added with its net price, cost and stock row; a second scan counts it up; an unknown code
    // is said and adds nothing; a typed name still searches the stock.
    void scannerOnTheInvoiceScreen() {
        {
            Db db(books());
            // Three stock rows share one name. Row 7 is the oldest but has nothing left, so a sale
            // must take row 8, whose number then appears in the last column of the item.
            db.exec(
                QStringLiteral("INSERT INTO 留抵 (流水號,品名,數量,單價,進貨日期,廠商) VALUES "
                               "(7,'紙杯',0,50,'115-01-01','甲'),(8,'紙杯',4,55,'115-02-01','乙'),"
                               "(9,'紙杯',9,56,'115-03-01','丙')"));
        }
        QCOMPARE(SaveProduct(books(), Sample("P1", "4006381333931", QStringLiteral("紙杯"))),
                 QString());
        Product exempt = Sample("P2", "96385074", QStringLiteral("書"));
        // An exempt product has no tax to take out, so its price of 105 goes into the line
        // unchanged. It has no stock row either, which the line shows as 0.
        exempt.taxType = QStringLiteral("免稅");
        QCOMPARE(SaveProduct(books(), exempt), QString());
        InvoiceScreen screen(app_->context());
        screen.show();
        // Key events and hasFocus() depend on the window being active, so typing must wait for it.
        QVERIFY(QTest::qWaitForWindowActive(&screen));
        const ScreenControls c{screen};
        const auto scan = [&](const QString& code) {
            c.box("Text21")->setFocus();
            QTest::keyClicks(c.box("Text21"), code);
            QTest::keyClick(c.box("Text21"), Qt::Key_Return);
        };
        scan("4006381333931");
        QCOMPARE(c.items()->rowCount(), 1);
        // 105 with tax is 100 without; sold from the oldest stock row with goods left.
        QCOMPARE(c.items()->rowTexts(0),
                 QStringList({QStringLiteral("紙杯"), "1", "100", "60", "100", "8"}));
        // The box must be empty and still focused, or the next scan would be appended to this one
        // or land elsewhere.
        QVERIFY(c.text("Text21").isEmpty());
        QVERIFY(c.box("Text21")->hasFocus());
        scan("4006381333931");
        QCOMPARE(c.items()->rowCount(), 1);
        QCOMPARE(c.items()->rowTexts(0),
                 QStringList({QStringLiteral("紙杯"), "2", "100", "60", "200", "8"}));
        scan("96385074");
        QCOMPARE(c.items()->rowTexts(1),
                 QStringList({QStringLiteral("書"), "1", "105", "60", "105", "0"}));
        QCOMPARE(c.check("Check3")->isChecked(),
                 SettingIsOn(app_->context().settings().PriceIncludesTax));

        // Taken before the scan so that only messages logged after it are compared.
        const int lines = c.logBoxLines().size();
        // The check digit is right (the sum is 76, so 4), which means the code is refused for
        // being unknown and not for being malformed.
        scan("4710088430014");
        QCOMPARE(c.items()->rowCount(), 2);
        QCOMPARE(c.loggedMessagesSince(lines),
                 QStringList({QStringLiteral("商品--找不到條碼或代碼為4710088430014的商品")}));
        QVERIFY(c.text("Text21").isEmpty());

        // The text is no code, so it goes to the stock search, which finds the three stock rows,
        // the empty one included. The item list must stay at two lines.
        c.type("Text21", QStringLiteral("杯"));
        QTest::keyClick(c.box("Text21"), Qt::Key_Return);
        QCOMPARE(c.lastLoggedMessage(), QStringLiteral("商品--搜尋杯(共3筆)"));
        QCOMPARE(c.items()->rowCount(), 2);
    }

    // Without a product list, a text of digits is a name to look up, as it always was.
    void noProductsNoChange() {
        // The folder is new, so no product is stored. The same digits that add a line in the
        // scanner test are searched as a name here, and they stay in the box.
        InvoiceScreen screen(app_->context());
        screen.show();
        QVERIFY(QTest::qWaitForWindowActive(&screen));
        const ScreenControls c{screen};
        c.box("Text21")->setFocus();
        QTest::keyClicks(c.box("Text21"), "4006381333931");
        QTest::keyClick(c.box("Text21"), Qt::Key_Return);
        QCOMPARE(c.lastLoggedMessage(), QStringLiteral("商品--搜尋4006381333931(共0筆)"));
        QCOMPARE(c.text("Text21"), QStringLiteral("4006381333931"));
    }
};

QTEST_MAIN(ProductsTest)
#include "test_products.moc"
