/*
 * Exercises RecordPrintedInvoice and WriteBackupCopy against real databases and folders, checking
 * stored rows, settings, the backup file, the log and the notice shown to the user. Before each
 * test row, init builds a new application folder held in app_, adds one blank invoice row, then a
 * customer and two stock rows for the recording to change. The tests alter a sample invoice,
 * record it and read the tables back through the row helpers, which turn a database row into a
 * list of texts compared by position. Failure tests instead take a snapshot with state() after
 * planting the fault and hand it to verifyUntouched once the recording has been refused.
 */
#include <QDir>
#include <QFile>
#include <QtTest>
#include <memory>

#include "core/program.h"
#include "core/settings.h"
#include "db/database.h"
#include "db/schema.h"
#include "fixture.h"
#include "invoicesample.h"
#include "issuing/printlayout.h"
#include "issuing/recording.h"
#include "nospace.h"

namespace {

// Recording fills in a row that already exists, so a test needs one blank row for each number it
// records. Year, period and track are fixed here, so only the number tells these rows apart.
void InsertBlankRow(const Books& books, const QString& number,
                    const QString& status = QStringLiteral("空白")) {
    Db db(books);
    db.exec(QStringLiteral("INSERT INTO 銷項 (年度,月份,字軌,發票八碼,狀態) "
                           "VALUES ('115','11-12','WW',?,?)"),
            {number, status});
}

// Every column of a row as the lists show it, in insert order.
QStringList RowTexts(const Books& books, const QString& table, const QStringList& columns,
                     const QString& where, const QVariantList& values) {
    // The column list, table and condition are pasted into the SQL text, while the values are
    // bound to the question marks. Only the first matching row is read.
    Db db(books);
    QSqlQuery query =
        db.exec(QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(ColumnList(columns), table, where),
                values);
    QStringList texts;
    // A missing row gives an empty list rather than a failure. Two snapshots of an absent row
    // therefore compare equal, but calling at() on such a result is out of range.
    if (!query.next()) return texts;
    for (int i = 0; i < columns.size(); ++i) texts << TextOf(query.value(i));
    return texts;
}

// Looks up by number alone, which is enough because the tests keep one row per number. Position 7
// of the result is the customer code.
QStringList SalesRow(const Books& books, const QString& number) {
    return RowTexts(books, QStringLiteral("銷項"), SalesColumns(), QStringLiteral("發票八碼=?"),
                    {number});
}

// The result holds name, business number, running total and last trading date, in that order.
QStringList CustomerRow(const Books& books, int code) {
    return RowTexts(books, QStringLiteral("客戶"), CustomerColumns(), QStringLiteral("流水號=?"),
                    {code});
}

// In the result, position 2 is the quantity left and position 7 the shipping date. The tests read
// both by index, so a change to the order of StockColumns() breaks them.
QStringList StockRow(const Books& books, int code) {
    return RowTexts(books, QStringLiteral("留抵"), StockColumns(), QStringLiteral("流水號=?"),
                    {code});
}

// COUNT(*) yields a row even for an empty table, so the result of next() needs no check.
int CountOf(const Books& books, const QString& table) {
    Db db(books);
    QSqlQuery query = db.exec(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table));
    query.next();
    return query.value(0).toInt();
}

// An invoice of two items, the first taken from stock row 7, for customer 12.
InvoiceSnapshot StockAndCustomerInvoice() {
    // The sample's second item keeps its stock code of 0. One invoice thus covers both a line that
    // takes stock and one that does not.
    InvoiceSnapshot invoice = SampleInvoice(2);
    // The last value is the stock row the line draws on; quantity 3 at price 100 gives the amount
    // 300.
    invoice.items[0] = {QStringLiteral("紙杯"), "3", "100", "60", "300", "7"};
    invoice.customerCode = "12";
    return invoice;
}

}  // namespace

// Each test slot with a matching _data slot runs once for each row that slot adds, usually once
// for each database engine. The others run a single time.
class RecordingTest : public QObject {
    Q_OBJECT
  private:
    // Owns the folder and application context of the current test row. The helpers below use it
    // without a check, so it must be set before they are called.
    std::unique_ptr<TestAppFolder> app_;

    // Customer 12 starts with a total of 1000 and an old name and number, so any change made by a
    // recording shows. Later sums build on these figures, for example 1000 + 578 = 1578.
    void setUpShop() {
        Db db(app_->context().books());
        db.exec(
            QStringLiteral("INSERT INTO 客戶 (流水號,客戶名稱,客戶統編,交易統計,"
                           "交易日期) VALUES (12,'舊名','11111111',1000,'114-01-01')"));
        // Rows 7 and 8 differ only in their code. A deduction that matched on name or invoice
        // number would therefore hit both, and the checks on row 8 would catch it.
        for (int code : {7, 8}) {
            db.exec(QStringLiteral("INSERT INTO 留抵 (流水號,進貨日期,品名,數量,單價,"
                                   "廠商,字軌,發票八碼,出貨日期) VALUES "
                                   "(?,'115-10-01','紙杯',10,50,'供應商','AB','00000001',' ')"),
                    {code});
        }
    }

    // What a failed recording must leave exactly as it was.
    struct Untouched {
        // The rows as texts; a list is empty if the row did not exist when the snapshot was taken.
        QStringList customer, stock, row;
        int customers;
        QString number;
    };
    // The number comes from the settings in memory, while verifyUntouched compares it with the
    // settings file. The two must agree before the recording starts.
    Untouched state() const {
        return {CustomerRow(app_->context().books(), 12), StockRow(app_->context().books(), 7),
                SalesRow(app_->context().books(), "12345678"),
                CountOf(app_->context().books(), "客戶"), app_->context().settings().CurrentNumber};
    }
    // A failed QCOMPARE or QVERIFY returns from this helper only, not from the test that called
    // it. Callers make it their last step, so nothing runs on after a failure here.
    void verifyUntouched(const Untouched& before, const QString& notice,
                         const QString& told = QStringLiteral("發票已列印但沒有記錄")) {
        QCOMPARE(CustomerRow(app_->context().books(), 12), before.customer);
        QCOMPARE(StockRow(app_->context().books(), 7), before.stock);
        QCOMPARE(SalesRow(app_->context().books(), "12345678"), before.row);
        QCOMPARE(CountOf(app_->context().books(), "客戶"), before.customers);
        QCOMPARE(ReadSettingsFile().CurrentNumber, before.number);
        // The backup path depends on the invoice's track and number, which the failure tests leave
        // alone, so a fresh sample finds the same file.
        QVERIFY(!QFile::exists(BackupFilePath(StockAndCustomerInvoice())));
        QVERIFY2(notice.startsWith(told), qPrintable(notice));
        const QStringList messages = app_->logMessages();
        // Exactly one message may remain. Progress lines for steps that were undone, such as the
        // customer total, must not appear in the log.
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages.first(), QStringLiteral("列印--") + notice);
    }

  private Q_SLOTS:
    // Runs before each data row, not just once per test function, so no row sees what an earlier
    // one recorded. The folder has to exist before the database rows are added, as both helpers
    // take their books from app_.
    void init() {
        const Engine engine = DataRowEngine();
        REQUIRE_ENGINE(engine);
        app_ = std::make_unique<TestAppFolder>(engine);
        InsertBlankRow(app_->context().books(), "12345678");
        setUpShop();
    }
    void cleanup() { app_.reset(); }

    // The stock rows of an invoice are taken together: a row listed on two lines loses both
    // quantities, and another row its own, each dated by the invoice.
    void stockListedTwiceIsTakenForEachLine_data() { AddEngineRows(); }
    void stockListedTwiceIsTakenForEachLine() {
        InvoiceSnapshot invoice = StockAndCustomerInvoice();
        // Row 7 appears on lines one and three and row 8 between them. Starting from 10 each, row
        // 7 ends at 10 - 3 - 4 = 3 and row 8 at 10 - 2 = 8. Handling only one of the repeated
        // lines would leave 7 or 6 in row 7.
        invoice.items = {{QStringLiteral("紙杯"), "3", "100", "60", "300", "7"},
                         {QStringLiteral("紙杯"), "2", "100", "60", "200", "8"},
                         {QStringLiteral("紙杯"), "4", "100", "60", "400", "7"}};
        // The sums follow the three lines: 300 + 200 + 400 = 900, with 5% tax of 45 making 945.
        invoice.untaxed = "900";
        invoice.tax = "45";
        invoice.total = "945";
        QVERIFY(RecordPrintedInvoice(app_->context(), invoice, nullptr));
        QCOMPARE(StockRow(app_->context().books(), 7).at(2), QStringLiteral("3"));
        QCOMPARE(StockRow(app_->context().books(), 8).at(2), QStringLiteral("8"));
        QCOMPARE(StockRow(app_->context().books(), 7).at(7), QStringLiteral("115-12-15"));
        QCOMPARE(StockRow(app_->context().books(), 8).at(7), QStringLiteral("115-12-15"));
    }

    void recordsEverythingInOrder_data() { AddEngineRows(); }
    void recordsEverythingInOrder() {
        InvoiceSnapshot invoice = StockAndCustomerInvoice();
        invoice.issueTime = QStringLiteral("10:20:30");
        QString notice;
        QVERIFY(RecordPrintedInvoice(app_->context(), invoice, &notice));

        // The whole log is compared, so a missing, extra or reordered step fails. The invoice row
        // comes last, after the backup, customer and stock steps.
        QCOMPARE(app_->logMessages(), QStringList({"列印--產生備份檔", "列印--客戶交易金額累計(12)",
                                                   "列印--扣除留抵稅額", "列印--寫入銷項資料"}));
        // The customer's running total grows by the invoice total; name and number follow the
        // screen.
        QCOMPARE(CustomerRow(app_->context().books(), 12),
                 QStringList({"大華公司", "12345676", "1578", "115-12-15"}));
        // Stock row 7 loses the quantity; the typed item touches no stock.
        QCOMPARE(
            StockRow(app_->context().books(), 7),
            QStringList({"115-10-01", "紙杯", "7", "50", "供應商", "AB", "00000001", "115-12-15"}));
        // Row 8 holds the same goods but is not named on the invoice, so it must keep its full
        // quantity and blank shipping date.
        QCOMPARE(StockRow(app_->context().books(), 8).at(2), QStringLiteral("10"));
        QCOMPARE(StockRow(app_->context().books(), 8).at(7), QStringLiteral(" "));

        // Eleven heading values, then six values for each of the two filled items. The order must
        // match SalesColumns(), since the lists are compared by position.
        QStringList row{"115-12-15",
                        "115",
                        "11-12",
                        "WW",
                        "12345678",
                        "大華公司",
                        "12345676",
                        "12",
                        "好好商行",
                        "台北市中山路1號",
                        "電話 02-1234567",
                        "紙杯",
                        "3",
                        "100",
                        "60",
                        "300",
                        "7",
                        "馬克杯",
                        "1",
                        "250",
                        "180",
                        "250",
                        "0"};
        // The row has six item slots. Unused ones are stored as an empty name and five zeros, not
        // as nulls or blanks.
        for (int slot = 3; slot <= 6; ++slot)
            row << ""
                << "0"
                << "0"
                << "0"
                << "0"
                << "0";
        // 300 + 250 = 550 before tax; 5% of that is 27.5, recorded as 28, which gives the total of
        // 578.
        row << "550"
            << "0.05"
            << "28"
            << "578"
            << "謝謝惠顧"
            << ""
            << "應稅"
            // A paper invoice: no e-invoice mark, no random code, the time of the print, no
            // carrier or donation.
            << ""
            << ""
            << "10:20:30"
            << ""
            << ""
            << ""
            << "1"
            // The till that recorded it, for its close; not voided.
            << app_->context().till().shownName() << ""
            << "";
        QCOMPARE(SalesRow(app_->context().books(), "12345678"), row);

        // The folder name keeps only the tens digit of the day, so 115-12-15 goes into 115-12-1.
        // The file is read without text mode, so line endings count in the comparison.
        QFile backup(app_->file("backup/115-12-1/WW12345678.txt"));
        QVERIFY(backup.open(QIODevice::ReadOnly));
        QCOMPARE(backup.readAll(), BackupText(invoice));

        // Read from disk rather than from the context, which proves that the next number was
        // saved. Track, year and period are those of the invoice just recorded.
        const AppSettingsRecord saved = ReadSettingsFile();
        QCOMPARE(saved.CurrentNumber, QStringLiteral("12345679"));
        QCOMPARE(saved.CurrentTrack, QStringLiteral("WW"));
        QCOMPARE(saved.CurrentYear, QStringLiteral("115"));
        QCOMPARE(saved.CurrentPeriod, QStringLiteral("11-12"));
        QCOMPARE(notice, QString());
    }

    // Four codes that lead to no customer: zero, empty, not numeric, and a number that is not in
    // the table.
    void customerWithoutCodeIsAddedEveryTime_data() {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<QString>("code");
        for (const Engine e : TestEngines()) {
            EngineRow("code 0", e) << "0";
            EngineRow("empty box", e) << "";
            EngineRow("not a number", e) << "abc";
            EngineRow("no such customer", e) << "999";
        }
    }
    void customerWithoutCodeIsAddedEveryTime() {
        QFETCH(QString, code);
        // The second recording needs its own blank row, because the first one uses up 12345678.
        InsertBlankRow(app_->context().books(), "12345679");
        InvoiceSnapshot invoice = SampleInvoice();
        invoice.customerCode = code;
        const QStringList known = CustomerRow(app_->context().books(), 12);
        const int before = CountOf(app_->context().books(), "客戶");
        QVERIFY(RecordPrintedInvoice(app_->context(), invoice, nullptr));
        invoice.number = "12345679";
        QVERIFY(RecordPrintedInvoice(app_->context(), invoice, nullptr));

        // Both invoices name the same buyer, yet each adds a row: existing customers are not
        // searched by name or business number. Each new row starts its own total at 315, so the
        // two are not merged into 630.
        QCOMPARE(CountOf(app_->context().books(), "客戶"), before + 2);
        QCOMPARE(CustomerRow(app_->context().books(), 12), known);
        Db db(app_->context().books());
        QSqlQuery added = db.exec(
            QStringLiteral("SELECT 客戶名稱,客戶統編,交易統計,交易日期 FROM 客戶 WHERE 流水號<>12 "
                           "ORDER BY 流水號"));
        for (int i = 0; i < 2; ++i) {
            QVERIFY(added.next());
            QCOMPARE(added.value(0).toString(), QStringLiteral("大華公司"));
            QCOMPARE(added.value(1).toString(), QStringLiteral("12345676"));
            QCOMPARE(added.value(2).toDouble(), 315.0);
            QCOMPARE(added.value(3).toString(), QStringLiteral("115-12-15"));
        }
        // A numeric code is kept on the invoice row even if no such customer exists, whereas empty
        // or non-numeric text becomes 0. The code of the newly added customer is not written back
        // to the invoice.
        const QString expectedCode = code == u"999" ? code : QStringLiteral("0");
        QCOMPARE(SalesRow(app_->context().books(), "12345678").at(7), expectedCode);
        QVERIFY(app_->logMessages().contains(QStringLiteral("列印--新增客戶(大華公司)")));
    }

    // A consumer who gave no name adds no customer row (a day of retail sales would fill the
    // list with empty ones); a named one, and any business buyer, is added as before.
    void namelessConsumerIsNotAdded_data() {
        // An empty number and eight zeros both stand for a consumer, and a name of only spaces
        // counts as none. Either a name or a real business number is enough to add the customer.
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<QString>("buyer");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("added");
        for (const Engine e : TestEngines()) {
            EngineRow("empty box, no name", e) << ""
                                               << "" << false;
            EngineRow("eight zeros, blank name", e) << "00000000"
                                                    << " " << false;
            EngineRow("consumer with a name", e) << "00000000"
                                                 << "王小明" << true;
            EngineRow("business buyer without a name", e) << "12345676"
                                                          << "" << true;
        }
    }
    void namelessConsumerIsNotAdded() {
        QFETCH(QString, buyer);
        QFETCH(QString, name);
        QFETCH(bool, added);
        InvoiceSnapshot invoice = SampleInvoice();
        invoice.businessNumber = buyer;
        invoice.customerName = name;
        const int before = CountOf(app_->context().books(), "客戶");
        QVERIFY(RecordPrintedInvoice(app_->context(), invoice, nullptr));
        QCOMPARE(CountOf(app_->context().books(), "客戶"), before + (added ? 1 : 0));
        // The invoice row carries code 0 in all four cases, even when a customer was added.
        QCOMPARE(SalesRow(app_->context().books(), "12345678").at(7), QStringLiteral("0"));
    }

    // A looked-up customer's row never takes a blank name or a consumer's number from the
    // screen; a buyer who names no one leaves it alone altogether.
    void customerRowKeepsItsNameAndNumber_data() {
        // Name and number are judged separately: a blank name keeps the stored name, and a
        // consumer's number keeps the stored number. When both are missing, the sale is not
        // counted for the customer even though code 12 was given, and the invoice records 0.
        // Otherwise the total grows to 1000 + 315 = 1315.
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("buyer");
        QTest::addColumn<QStringList>("customer");  // row 12 afterwards
        QTest::addColumn<QString>("code");          // as the invoice row records it
        const QStringList untouched{"舊名", "11111111", "1000", "114-01-01"};
        for (const Engine e : TestEngines()) {
            EngineRow("name and number cleared", e) << ""
                                                    << "" << untouched << "0";
            EngineRow("blank name, eight zeros", e) << " "
                                                    << "00000000" << untouched << "0";
            EngineRow("name cleared, number kept", e)
                << ""
                << "11111111" << QStringList{"舊名", "11111111", "1315", "115-12-15"} << "12";
            EngineRow("named consumer", e)
                << "王小明"
                << "00000000" << QStringList{"王小明", "11111111", "1315", "115-12-15"} << "12";
        }
    }
    void customerRowKeepsItsNameAndNumber() {
        QFETCH(QString, name);
        QFETCH(QString, buyer);
        QFETCH(QStringList, customer);
        QFETCH(QString, code);
        InvoiceSnapshot invoice = SampleInvoice();
        invoice.customerCode = "12";
        invoice.customerName = name;
        invoice.businessNumber = buyer;
        const int before = CountOf(app_->context().books(), "客戶");
        QVERIFY(RecordPrintedInvoice(app_->context(), invoice, nullptr));
        QCOMPARE(CustomerRow(app_->context().books(), 12), customer);
        QCOMPARE(CountOf(app_->context().books(), "客戶"), before);
        QCOMPARE(SalesRow(app_->context().books(), "12345678").at(7), code);
        // The log line for the running total must appear exactly when the customer row was
        // changed, which is also when the invoice keeps code 12.
        QCOMPARE(app_->logMessages().contains(QStringLiteral("列印--客戶交易金額累計(12)")),
                 code == u"12");
    }

    // The number stays eight digits wide: 00000099 becomes 00000100 with its leading zeros kept,
    // and 99999999 goes to 00000000 instead of growing to nine digits.
    void nextNumber_data() {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("next");
        for (const Engine e : TestEngines()) {
            EngineRow("plain", e) << "12345678"
                                  << "12345679";
            EngineRow("carry", e) << "00000099"
                                  << "00000100";
            EngineRow("wraps to zeros", e) << "99999999"
                                           << "00000000";
        }
    }
    void nextNumber() {
        QFETCH(QString, number);
        QFETCH(QString, next);
        // init has already added 12345678, so inserting it again would leave two rows for one
        // number.
        if (number != u"12345678") InsertBlankRow(app_->context().books(), number);
        InvoiceSnapshot invoice = SampleInvoice();
        invoice.number = number;
        QVERIFY(RecordPrintedInvoice(app_->context(), invoice, nullptr));
        // Checked both in memory and in the settings file, since the running program uses the
        // first and the next start depends on the second.
        QCOMPARE(app_->context().settings().CurrentNumber, next);
        const QStringList file = TestAppFolder::readLines(SettingsFilePath());
        QVERIFY(file.contains(QStringLiteral("發票八碼=") + next));
    }

    void noBackupWhenSwitchedOff() {
        // Works on a copy so that the other settings stay as they were; saveSettings returns an
        // error text, which is empty on success.
        AppSettingsRecord noBackup = app_->context().settings();
        noBackup.BackupAfterPrint = "0";
        QCOMPARE(app_->context().saveSettings(noBackup), QString());
        QVERIFY(RecordPrintedInvoice(app_->context(), SampleInvoice(), nullptr));
        QVERIFY(!QFile::exists(BackupFilePath(SampleInvoice())));
        QVERIFY(!app_->logMessages().contains(QStringLiteral("列印--產生備份檔")));
        // Switching off the backup must not stop the recording itself, so the invoice row still
        // has to become issued.
        QCOMPARE(SalesRow(app_->context().books(), "12345678")
                     .at(SalesColumns().indexOf(QStringLiteral("狀態"))),
                 QStringLiteral("應稅"));
    }

    // The folder follows the day the program takes as today, cut to its tens digit: 31 gives 3, 10
    // gives 1 and 07 gives 0.
    void backupFolderByTenDays_data() {
        QTest::addColumn<QString>("today");
        QTest::addColumn<QString>("folder");
        QTest::newRow("31st") << "102-05-31"
                              << "backup/102-05-3";
        QTest::newRow("10th") << "102-05-10"
                              << "backup/102-05-1";
        QTest::newRow("7th") << "102-05-07"
                             << "backup/102-05-0";
    }
    void backupFolderByTenDays() {
        QFETCH(QString, today);
        QFETCH(QString, folder);
        // Replaces the folder made by init with one set to the wanted day. It has no invoice or
        // customer rows, which is enough because WriteBackupCopy is called directly.
        app_ = std::make_unique<TestAppFolder>(today);
        // A missing backup folder is made along with the dated one.
        QVERIFY(QDir(app_->path()).rmdir("backup"));
        QString error;
        QVERIFY(WriteBackupCopy(SampleInvoice(), &error));
        QCOMPARE(TestAppFolder::readLines(app_->file(folder + "/WW12345678.txt")).size(), 14);
    }

    void unwritableBackupRecordsNothing() {
        // A file where the dated folder belongs makes the copy impossible.
        QFile blocker(app_->file("backup/115-12-1"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // Taken after the blocking file is in place. The invoice names a customer and a stock row,
        // so a recording that carried on without its backup would show up in both.
        const Untouched before = state();
        QString notice;
        QVERIFY(!RecordPrintedInvoice(app_->context(), StockAndCustomerInvoice(), &notice));
        verifyUntouched(before, notice);
    }

    // A copy from an earlier print must survive a failed attempt to replace it, so the new text
    // may not be written straight over the old file.
    void backupOnAFullDiskFailsAndKeepsTheOldCopy() {
        QString error;
        QVERIFY(WriteBackupCopy(SampleInvoice(), &error));
        const QString path = BackupFilePath(SampleInvoice());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray before = file.readAll();
        file.close();
        // The other name makes the new text differ from the first, so even a partial overwrite
        // would change the bytes compared below.
        InvoiceSnapshot changed = SampleInvoice();
        changed.customerName = QStringLiteral("另一位客戶");
        {
            REQUIRE_NO_SPACE();
            // Lives only until the end of the block, so the old copy is read back under normal
            // conditions.
            const NoSpace full;
            QVERIFY(!WriteBackupCopy(changed, &error));
        }
        QVERIFY2(error.startsWith(QStringLiteral("備份檔無法寫入")), qPrintable(error));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
    }

    // Each fault makes the recording fail for a different reason, and customer, stock, settings
    // and backup must all end as they began.
    void databaseFaultRollsEverythingBack_data() {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<QString>("fault");
        for (const Engine e : TestEngines()) {
            EngineRow("invoice row refused", e) << "refused";
            EngineRow("row already issued", e) << "issued";
            EngineRow("row missing", e) << "missing";
            EngineRow("quantity not a number", e) << "quantity";
        }
    }
    void databaseFaultRollsEverythingBack() {
        QFETCH(Engine, engine);
        QFETCH(QString, fault);
        InvoiceSnapshot invoice = StockAndCustomerInvoice();
        {
            Db db(app_->context().books());
            // The two engines need different means. The file engine gets a trigger that aborts any
            // update; the other gets a check that only blank rows satisfy, so changing the status
            // to issued breaks it.
            if (fault == u"refused") {
                // A rule the issued row breaks, refusing the last write of the recording.
                db.exec(engine == Engine::File
                            ? QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON 銷項 BEGIN "
                                             "SELECT RAISE(ABORT, 'refused'); END")
                            : QStringLiteral("ALTER TABLE 銷項 ADD CONSTRAINT refuse "
                                             "CHECK (狀態='空白') NOT VALID"));
            } else if (fault == u"issued") {
                // Any status other than blank marks the number as used, and this case has its own
                // notice.
                db.exec(QStringLiteral("UPDATE 銷項 SET 狀態='應稅' WHERE 發票八碼='12345678'"));
            } else if (fault == u"missing") {
                // With no row to fill in, the recording must fail and not insert one; the empty
                // row text in the snapshot checks that.
                db.exec(QStringLiteral("DELETE FROM 銷項"));
            } else {
                // The text would end a quoted value and drop the customer table if it were pasted
                // into SQL. It must be refused as a number, and the customer count taken
                // afterwards shows that the table is still there.
                invoice.items[1].quantity = "1'; DROP TABLE 客戶; --";
            }
        }
        // Taken after the fault is planted, so that the test's own changes, such as the issued
        // status or the deleted row, belong to the expected state.
        const Untouched before = state();
        QString notice;
        QVERIFY(!RecordPrintedInvoice(app_->context(), invoice, &notice));
        // An issued row is a number another till took: its paper is not to be used.
        verifyUntouched(before, notice,
                        fault == u"issued" ? QStringLiteral("發票 WW12345678 已由另一台收銀機開立, "
                                                            "剛印出的這一張不能使用")
                                           : QStringLiteral("發票已列印但沒有記錄"));
    }
};

// Supplies main() with a core application and no GUI. The moc include has to follow the class,
// because a Q_OBJECT class defined in a .cpp file gets its meta-object code that way.
QTEST_GUILESS_MAIN(RecordingTest)
#include "test_recording.moc"
