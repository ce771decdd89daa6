/*
 * Tests allowances on an issued e-invoice from the planned amounts to the books, the stock, the
 * message files, the printed slip and the windows. An invoice on a fixed key is recorded without
 * printing, allowances are issued or voided on it, and the rows and files left behind are read
 * back. The program has two roles: started with a till argument, main acts as one till and prints
 * what happened, otherwise it runs the tests. The tests on racing tills start this same program
 * twice against one set of books. Time is passed in as a constant wherever the functions accept
 * it, so numbers and texts can be compared exactly.
 */
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSet>
#include <QTableWidget>
#include <QtTest>
#include <memory>

#include "book/blankbox.h"
#include "common/gui/messagebox.h"
#include "common/gui/reportlist.h"
#include "common/roc.h"
#include "core/program.h"
#include "core/settings.h"
#include "db/database.h"
#include "einvoice/einvoicesettings.h"
#include "einvoice/messageleaves.h"
#include "einvoice/migfields.h"
#include "einvoice/proof.h"
#include "einvoice/uploadfolder.h"
#include "einvoice/uploadstatus.h"
#include "einvoice_testkit.h"
#include "fixture.h"
#include "invoicesample.h"
#include "invoicescreen_testkit.h"
#include "issuing/allowance.h"
#include "issuing/consumersale.h"
#include "issuing/einvoiceprint.h"
#include "issuing/gui/allowancedialog.h"
#include "issuing/lostmessages.h"
#include "issuing/recording.h"

using namespace einvoicetest;

namespace {

const QString kAllowance = QString::fromUtf16(Mig::kAllowanceMessage);
const QString kAllowanceVoid = QString::fromUtf16(Mig::kAllowanceVoidMessage);
// The moment of issue in most tests: 115-12-15 in the books' calendar, the day of the invoice too.
// Dates typed into requests are chosen around it, so moving it changes which of them are refused.
const QDateTime kNow(QDate(2026, 12, 15), QTime(15, 30, 0));
const InvoiceKey kKey{"115", "11-12", "WW", "12345678"};
constexpr double kStock = 100;

// "seq:units:amount;..." as the lines of a request.
AllowanceRequest Request(const QString& lines, bool toStock = true) {
    // Missing parts become empty texts, as value() does not fail past the end: "2::50" asks for no
    // units and an amount of 50 on item 2, and "1:1:" asks for one unit with the amount left to be
    // worked out. The reason and the buyer's agreement are filled with acceptable values, 20
    // minutes before kNow, so that a test spoils just the part it is about.
    AllowanceRequest request;
    for (const QString& line : lines.split(u';', Qt::SkipEmptyParts)) {
        const QStringList parts = line.split(u':');
        request.lines.append({parts.value(0).toInt(), parts.value(1), parts.value(2)});
    }
    request.reason = QStringLiteral("退貨");
    request.toStock = toStock;
    request.agreedBy = QStringLiteral("電子郵件");
    request.agreedAt = QStringLiteral("115-12-15 15:10");
    return request;
}

// "amount/tax,..." of a planned allowance.
QString Amounts(const EInvoiceAllowance& allowance) {
    // Lists the tax line by line, so a test sees how the rounded total was divided and not just
    // its sum.
    QStringList parts;
    for (const AllowanceItem& item : allowance.items) {
        parts << QStringLiteral("%1/%2").arg(item.amount).arg(item.tax);
    }
    return parts.join(u',');
}

// The marker for a missing row differs from any quantity, so a lost stock row is not mistaken for
// an empty one.
QString StockOf(const Books& books, const QString& code) {
    Db db(books);
    QSqlQuery q = db.exec(QStringLiteral("SELECT 數量 FROM 留抵 WHERE 流水號=?"), {code});
    return q.next() ? TextOf(q.value(0)) : QStringLiteral("<none>");
}

// A till that issues `count` allowances of 10 on the first item of the invoice with the number,
// on the books and upload folder the parent's app folder names; prints each number it issued.
int RunAllowanceTill(const QString& appFolder, const QString& uploadHome, const QString& number,
                     int count) {
    // InitProgram gets the app folder and the day before the Context is made, because the Context
    // works on what the program was started with. The upload settings come from the argument, so
    // both tills deliver into the parent's folder.
    InitProgram(appFolder, QStringLiteral("Talvorn"), QStringLiteral("115-12-15"));
    MessageBox::setTestMode(true);
    Context context;
    QTextStream out(stdout);
    // Each round opens the books anew and asks for 10 on an item of 300, so five rounds stay far
    // below the item's limit and a refusal can't come from there. The first refusal ends the run
    // with exit code 1 and its text on the error stream.
    for (int n = 0; n < count; ++n) {
        Db db(context.books());
        EInvoiceAllowance allowance;
        const QString refusal =
            IssueAllowance(db, {"115", "11-12", "WW", number}, Request(QStringLiteral("1:0:10")),
                           context.settings(), UploadSettings(uploadHome, "NoSuchPrinter"),
                           context.till().shownName(), kNow, context.log(), &allowance);
        if (!refusal.isEmpty()) {
            QTextStream(stderr) << refusal << Qt::endl;
            return 1;
        }
        // A number is printed after its allowance is issued, one to a line, since the parent
        // splits the output at line ends and counts the pieces.
        out << allowance.number << Qt::endl;
    }
    return 0;
}

// A till that voids the allowance; prints what it was told (empty when voided).
int RunVoidingTill(const QString& appFolder, const QString& uploadHome, const QString& number) {
    InitProgram(appFolder, QStringLiteral("Talvorn"), QStringLiteral("115-12-15"));
    MessageBox::setTestMode(true);
    Context context;
    Db db(context.books());
    // A refusal is a normal result here and goes to the output like a success, which prints an
    // empty line. The exit code is 0 either way, so the parent has to compare the texts.
    QTextStream(stdout) << VoidAllowance(db, number, QStringLiteral("客戶改買"),
                                         UploadSettings(uploadHome, "NoSuchPrinter"),
                                         context.settings().MyBusinessNumber,
                                         context.till().shownName(), kNow, context.log())
                        << Qt::endl;
    return 0;
}

// A file that is missing reads as empty bytes. Where two reads are compared, the test must first
// make sure that one of them holds something.
QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

class AllowanceTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<TestAppFolder> app_;
    std::unique_ptr<QTemporaryDir> upload_;
    // The serial numbers of the two stock rows as texts, in the order of the invoice's items: 0
    // for 紙杯, 1 for 馬克杯. They differ between books, so tests go through this list and never write
    // the numbers out.
    QStringList codes_;

    EInvoiceSettingsRecord settings() const {
        return UploadSettings(upload_->path(), QStringLiteral("NoSuchPrinter"));
    }
    // These accessors ask app_ afresh at each call. A reference they return belongs to the present
    // app folder and must not be kept across setUpBooks, which destroys that folder.
    const Books& books() const { return app_->context().books(); }
    ActivityLog& log() { return app_->context().log(); }
    QString seller() const { return app_->context().settings().MyBusinessNumber; }
    const AppSettingsRecord& company() const { return app_->context().settings(); }
    QString till() const { return app_->context().till().shownName(); }

    // Issues the e-invoice on the key: 紙杯 2 x 150 and 馬克杯 1 x 250 from the stock rows, to
    // a business buyer or a consumer.
    void issueInvoice(bool consumer, const QString& number = kKey.number) {
        // The sale takes 2 and 1 from stocks of 100, so tests start from 98 and 99. The number
        // must be one of the three blank ones made in setUpBooks. A failing QVERIFY here returns
        // from this helper while the calling test runs on.
        InvoiceSnapshot invoice = SampleInvoice(2);
        invoice.number = number;
        invoice.items[0].code = codes_.at(0);
        invoice.items[1].code = codes_.at(1);
        if (consumer) {
            // A consumer's invoice has no buyer, and its totals are worked out from the same
            // lines: 300 + 250 at 5% come to 578 with tax.
            invoice.businessNumber.clear();
            invoice.customerName.clear();
            const TotalsTexts totals = ConsumerTotals(
                {QStringLiteral("300"), QStringLiteral("250")}, "0.05", QStringLiteral("應稅"));
            invoice.untaxed = totals.untaxed;
            invoice.tax = totals.tax;
            invoice.total = totals.total;
        }
        // Fixed, because a consumer's allowance message carries this code as the buyer's name and
        // the tests look for it there.
        invoice.randomCode = QStringLiteral("7351");
        invoice.issueTime = QStringLiteral("10:00:00");
        const EInvoice e =
            EInvoiceOf(invoice, app_->context().settings(), settings(), QTime(10, 0));
        // Records the invoice as if it had been printed, together with the message file, so no
        // printer is needed. The message has to exist, as later checks compare an allowance's line
        // numbers with it.
        QVERIFY(RecordPrintedInvoice(
            app_->context(), invoice, nullptr,
            IssueMessageFile(e, settings(), app_->context().till().shownName())));
    }

    // Reads the books again at each call, so allowances issued before it count against the limits.
    // On a refusal it logs the reason and returns an empty source, which makes the following plan
    // fail.
    AllowanceSource source() const {
        Db db(books());
        QString refusal;
        const std::optional<AllowanceSource> s =
            ReadAllowanceSource(db, kKey, company(), settings(), &refusal);
        if (!s) qWarning() << refusal;
        return s.value_or(AllowanceSource{});
    }

    // Returns the refusal, empty when issued. The allowance is handed out in both cases, so its
    // number means something only after an empty return.
    QString issue(const QString& lines, EInvoiceAllowance* made = nullptr) {
        Db db(books());
        EInvoiceAllowance allowance;
        const QString refusal = IssueAllowance(db, kKey, Request(lines), company(), settings(),
                                               till(), kNow, log(), &allowance);
        if (made) *made = allowance;
        return refusal;
    }

    // Names the place where a delivered message lies, without checking that it is there.
    QString inFolder(const QString& type, const QString& number) const {
        return QDir(MessageDropFolder(upload_->path(), type))
            .filePath(type + u'_' + number + QStringLiteral(".xml"));
    }

    // Runs from init on file books, and again inside a test that needs another engine. The old app
    // folder is torn down before the next is made; everything stored in it, company and upload
    // settings included, has to be saved anew.
    void setUpBooks(Engine engine) {
        app_.reset();
        app_ = std::make_unique<TestAppFolder>(engine);
        upload_ = std::make_unique<QTemporaryDir>();
        AppSettingsRecord company = app_->context().settings();
        company.MyCompanyName = QStringLiteral("好好商行");
        company.MyBusinessNumber = QStringLiteral("12345675");
        company.MyAddress = QStringLiteral("臺北市中正區範例路1號");
        QCOMPARE(app_->context().saveSettings(company), QString());
        QCOMPARE(app_->context().saveEInvoice(settings()), QString());
        Db db(books());
        // Three blank numbers, 12345678 to 12345680, inside an allocated range of 50: a box made
        // here without the allocation would hold numbers the shop was never given.
        GenerateBox(db, MakeBlankBox("115", "11-12", "WW", "12345678", 3, true));
        Allocate(app_->context().books(), "115", "11-12", "WW", "12345650", "12345699");
        // On a second run the list still holds the serial numbers of the books just thrown away.
        codes_.clear();
        for (const char16_t* name : {u"紙杯", u"馬克杯"}) {
            db.exec(QStringLiteral("INSERT INTO 留抵 (品名,數量) VALUES (?,?)"),
                    {QString::fromUtf16(name), kStock});
            // The highest serial number is that of the row just inserted, which holds while no
            // other till writes to these books.
            QSqlQuery id = db.exec(QStringLiteral("SELECT MAX(流水號) FROM 留抵"));
            id.next();
            codes_ << TextOf(id.value(0));
        }
    }

  private Q_SLOTS:
    void init() { setUpBooks(Engine::File); }
    void cleanup() {
        app_.reset();
        upload_.reset();
    }

    // Two tills issue allowances on two invoices at once on server books, while each allowance
    // row lingers before it is written: every allowance gets a number of its own, and each its own
    // message file.
    void twoTillsNeverShareAnAllowanceNumber() {
        REQUIRE_ENGINE(Engine::Server);
        setUpBooks(Engine::Server);
        issueInvoice(false);
        // The tills work on different invoices, so a lock on one invoice's rows would not be
        // enough to keep their numbers apart.
        issueInvoice(false, QStringLiteral("12345679"));
        // The pause sits between choosing a number and storing its row, the stretch in which a
        // second till could pick the same one. Without it the two runs might pass each other by
        // luck.
        Db(books()).exec(QStringLiteral(
            "CREATE FUNCTION 稍等() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN PERFORM "
            "pg_sleep(0.2); RETURN NEW; END$$; CREATE TRIGGER 稍等 BEFORE INSERT ON 折讓 "
            "FOR EACH ROW EXECUTE FUNCTION 稍等()"));
        constexpr int kEach = 5;
        QProcess tills[2];
        // start() does not wait for the process to end, so both tills are running before the loop
        // below waits for the first.
        for (int t = 0; t < 2; ++t) {
            tills[t].start(
                QCoreApplication::applicationFilePath(),
                {QStringLiteral("--allowances"), app_->path(), upload_->path(),
                 t == 0 ? kKey.number : QStringLiteral("12345679"), QString::number(kEach)});
        }
        QStringList numbers;
        for (QProcess& till : tills) {
            QVERIFY(till.waitForFinished(120000));
            QVERIFY2(till.exitCode() == 0, till.readAllStandardError().constData());
            numbers +=
                QString::fromLatin1(till.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        }
        QCOMPARE(numbers.size(), 2 * kEach);
        // The set drops duplicates: ten numbers printed and ten left in the set means none was
        // given twice. The ten files show the same for the messages, which are named by number and
        // would overwrite one another.
        QCOMPARE(QSet<QString>(numbers.begin(), numbers.end()).size(), 2 * kEach);
        QCOMPARE(QDir(MessageDropFolder(upload_->path(), kAllowance)).entryList(QDir::Files).size(),
                 2 * kEach);
    }

    // Two tills void the same allowance at once while its rows linger before they are changed:
    // one voids it, the other is told it is void already, and the returned units leave the stock
    // once.
    void anAllowanceIsVoidedOnce() {
        REQUIRE_ENGINE(Engine::Server);
        setUpBooks(Engine::Server);
        issueInvoice(false);
        EInvoiceAllowance made;
        QCOMPARE(issue(QStringLiteral("1:1:"), &made), QString());
        // 98 after the sale and 99 with the unit returned. The void must lead back to 98; if both
        // tills took the unit out, the stock would end at 97.
        QCOMPARE(StockOf(books(), codes_.at(0)), QStringLiteral("99"));
        // Delays the update, so the second till arrives while the first has not finished and still
        // finds the allowance open unless it is made to wait.
        Db(books()).exec(QStringLiteral(
            "CREATE FUNCTION 稍等() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN PERFORM "
            "pg_sleep(0.5); RETURN NEW; END$$; CREATE TRIGGER 稍等 BEFORE UPDATE ON 折讓 "
            "FOR EACH ROW EXECUTE FUNCTION 稍等()"));
        QProcess tills[2];
        for (QProcess& till : tills) {
            till.start(
                QCoreApplication::applicationFilePath(),
                {QStringLiteral("--void-allowance"), app_->path(), upload_->path(), made.number});
        }
        QStringList told;
        for (QProcess& till : tills) {
            QVERIFY(till.waitForFinished(120000));
            told << QString::fromUtf8(till.readAllStandardOutput()).trimmed();
        }
        // Either till may win. Sorting puts the empty text of the one that voided first, whatever
        // the order they ended in.
        told.sort();
        QCOMPARE(told, (QStringList{QString(), QStringLiteral("折讓單 ") + made.number +
                                                   QStringLiteral(" 已經作廢")}));
        QCOMPARE(StockOf(books(), codes_.at(0)), QStringLiteral("98"));
    }

    // The amounts and taxes an allowance works out, and the limits it keeps, on the invoice of
    // 300 + 250 untaxed (tax 28; a consumer pays 578 in all, 315 and 263 per item).
    void amountsAndLimits_data() {
        QTest::addColumn<bool>("consumer");
        QTest::addColumn<QString>("earlier");
        QTest::addColumn<QString>("lines");
        QTest::addColumn<QString>("expected");
        // One of two units is half of 300, and 5% of 150 is 7.5, rounded up to 8.
        QTest::newRow("partial return") << false << ""
                                        << "1:1:"
                                        << "150/8";
        // 550 gives 27.5, rounded to the invoice's own 28 and divided as 15 and 13.
        QTest::newRow("full return takes the whole tax") << false << ""
                                                         << "1:2:;2:1:"
                                                         << "300/15,250/13";
        QTest::newRow("reduction without goods") << false << ""
                                                 << "2::50"
                                                 << "50/3";
        QTest::newRow("typed amount beside units") << false << ""
                                                   << "1:1:100"
                                                   << "100/5";
        // The first allowance took 150 with a tax of 8. The remaining 400 bring 20, so both
        // together give back the invoice's 28 and not one more.
        QTest::newRow("second one up to the limit") << false << "1:1:"
                                                    << "1:1:;2:1:"
                                                    << "150/8,250/12";
        // 200 of the item's 250 are gone, so 50 are left and 60 is refused.
        QTest::newRow("second one past an item's amount") << false << "2::200"
                                                          << "2::60"
                                                          << "refused:最多還能折讓 50 元";
        QTest::newRow("units past what is left") << false << "1:2:"
                                                 << "1:1:"
                                                 << "refused:最多還能退回 0";
        QTest::newRow("units not a number") << false << ""
                                            << "1:x:"
                                            << "refused:必須是不小於0";
        QTest::newRow("amount with cents") << false << ""
                                           << "2::10.5"
                                           << "refused:必須是正的整數";
        // The text is a valid number in exponent form, but far past what a whole-number type
        // holds; it must be refused before it is converted.
        QTest::newRow("amount past any whole number") << false << ""
                                                      << "2::1e81"
                                                      << "refused:必須是正的整數";
        QTest::newRow("nothing asked") << false << ""
                                       << "1::;2::"
                                       << "refused:請輸入退回數量或折讓金額";
        // Item 1 was paid with 315 for two units, so one is worth 157.5; the 150 and 8 add up to
        // 158.
        QTest::newRow("consumer: one unit split from what was paid") << true << ""
                                                                     << "1:1:"
                                                                     << "150/8";
        QTest::newRow("consumer: full return gives the invoice's tax back") << true << ""
                                                                            << "1:2:;2:1:"
                                                                            << "300/15,250/13";
        // The earlier 200 and its tax of 10 use up 210 of the 263 paid, which leaves 53.
        QTest::newRow("consumer: limit in what was paid") << true << "2::200"
                                                          << "2::60"
                                                          << "refused:最多還能折讓 53 元(含稅)";
    }
    void amountsAndLimits() {
        QFETCH(bool, consumer);
        QFETCH(QString, earlier);
        QFETCH(QString, lines);
        QFETCH(QString, expected);
        issueInvoice(consumer);
        if (!earlier.isEmpty()) QCOMPARE(issue(earlier), QString());
        PlannedAllowance plan;
        // Planning writes nothing to the books; source() is read after the earlier allowance, and
        // that is how the plan knows of it. mid(8) cuts off the word "refused:".
        const QString refusal = PlanAllowance(source(), Request(lines), kNow, &plan);
        if (expected.startsWith(QLatin1String("refused:"))) {
            QVERIFY2(refusal.contains(expected.mid(8)), qPrintable(refusal));
        } else {
            QCOMPARE(refusal, QString());
            QCOMPARE(Amounts(plan.message), expected);
            // Sequence numbers are the original's, and tax rounds once on the whole.
            for (const AllowanceItem& item : plan.message.items) {
                QCOMPARE(item.originalNumber, QStringLiteral("WW12345678"));
                QVERIFY(item.originalSequence == 1 || item.originalSequence == 2);
            }
        }
    }

    // One source serves the whole series, and each request is wrong in a single point, so the text
    // returned belongs to that point. The invoice stays issued until the last step.
    void refusalsBeforeAnything() {
        issueInvoice(false);
        const AllowanceSource s = source();
        PlannedAllowance plan;
        AllowanceRequest request = Request(QStringLiteral("1:1:"));
        request.reason = QStringLiteral("  ");
        QCOMPARE(PlanAllowance(s, request, kNow, &plan), QStringLiteral("請輸入折讓原因"));
        request.reason = QStringLiteral("瑕疵\t退貨");
        QCOMPARE(PlanAllowance(s, request, kNow, &plan),
                 QStringLiteral("折讓原因不可含有 Tab 或其他控制字元"));
        // The invoice is of 115-12-15, so the day before kNow is too early for an allowance on it.
        QCOMPARE(PlanAllowance(s, Request(QStringLiteral("1:1:")), kNow.addDays(-1), &plan),
                 QStringLiteral("折讓日期不可早於發票日期"));
        // Item 1 was sold twice, so two separate single units would fit the quantity. The refusal
        // must come from naming the item in two lines.
        QVERIFY(PlanAllowance(s, Request(QStringLiteral("1:1:;1:1:")), kNow, &plan)
                    .contains(QStringLiteral("重複")));
        // The buyer's agreement: one of the ways, at a time between the invoice and now.
        request = Request(QStringLiteral("1:1:"));
        request.agreedBy.clear();
        QCOMPARE(PlanAllowance(s, request, kNow, &plan),
                 QStringLiteral("請選擇買方同意折讓的方式"));
        const QString badTime = QStringLiteral(
            "買方同意的時間不正確 (例如 115-12-15 15:30, 不晚於現在、不早於發票日期)");
        // In turn: half an hour after kNow, the day before the invoice, a date without a time, and
        // a word that is no date. They share one message.
        for (const char* at : {"115-12-15 16:00", "115-12-14 09:00", "115-12-15", "明天"}) {
            request = Request(QStringLiteral("1:1:"));
            request.agreedAt = QString::fromUtf8(at);
            QCOMPARE(PlanAllowance(s, request, kNow, &plan), badTime);
        }
        // A voided invoice takes no allowance.
        Db db(books());
        // The status is set in the books directly, as a second till might have done since. The
        // refusal comes from reading the source, before any planning starts.
        db.exec(QStringLiteral("UPDATE 銷項 SET 狀態='作廢' WHERE 發票八碼='12345678'"));
        QString refusal;
        QVERIFY(!ReadAllowanceSource(db, kKey, company(), settings(), &refusal));
        QCOMPARE(refusal, QStringLiteral("發票已作廢, 不能折讓"));
    }

    // One transaction for the rows and the stock; the message in SRC after it, nothing left in
    // the staging folder; the void takes the stock out again, once. The tax is rounded on the
    // whole (200 gives 10), not per line (8 + 3).
    void issueAndVoidMoveStockOnceAndWriteTheMessages() {
        // Follows one allowance of two lines from issue to void, then issues a second. The first
        // line returns a unit, the second lowers the price without goods, and they differ in
        // stock, in the rows and in the message.
        issueInvoice(false);
        QCOMPARE(StockOf(books(), codes_.at(0)), QStringLiteral("98"));
        EInvoiceAllowance made;
        QCOMPARE(issue(QStringLiteral("1:1:;2::50"), &made), QString());
        QCOMPARE(made.number, QStringLiteral("AL2026121500001"));
        QCOMPARE(StockOf(books(), codes_.at(0)), QStringLiteral("99"));
        QCOMPARE(StockOf(books(), codes_.at(1)),
                 QStringLiteral("99"));  // a reduction returns nothing

        Db db(books());
        // The rows are read in the order they were written, so row 0 is the returned unit and row
        // 1 the reduction. Its columns from 序號 on are compared through mid(9, 10).
        const QList<QStringList> rows = TextRows(
            db,
            QStringLiteral("SELECT 折讓單號,折讓日期,年度,月份,開立時間,字軌,發票八碼,發票日期,"
                           "客戶統編,序號,品名,編號,數量,單價,金額,稅金,退回庫存,狀態,折讓原因 "
                           "FROM 折讓 ORDER BY 流水號"),
            {}, 19);
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(0),
                 (QStringList{"AL2026121500001", "115-12-15", "115", "11-12", "15:30:00", "WW",
                              "12345678", "115-12-15", "12345676", "1", "紙杯", codes_.at(0), "1",
                              "150", "150", "7", "1", "", "退貨"}));
        // For the reduction the row stores 0 units and no mark for returned stock, while the
        // message further down states a quantity of 1 at 50. The void goes by the row, so no stock
        // may move for this line.
        QCOMPARE(rows.at(1).mid(9, 10),
                 (QStringList{"2", "馬克杯", codes_.at(1), "0", "50", "50", "3", "", "", "退貨"}));

        const QString issued = inFolder(kAllowance, made.number);
        QVERIFY(QFile::exists(issued));
        // A file left in staging would be taken for an unfinished delivery at the next start.
        QCOMPARE(
            QDir(StagingFolder(upload_->path(), app_->context().till().shownName(), kAllowance))
                .entryList(QDir::Files),
            QStringList());
        const QByteArray xml = ReadAll(issued);
        QVERIFY(Validates(xml, QStringLiteral("G0401.xsd")));
        const MessageLeaves leaves = ReadMessageLeaves(issued);
        QCOMPARE(leaves.root, QStringLiteral("Allowance"));
        QStringList read;
        // Containers close with blank text; the leaves carry the values.
        for (const auto& [key, value] : leaves.leaves) {
            if (!value.trimmed().isEmpty()) read << key + u'=' + value;
        }
        // The whole message is compared in order, because the position of an element matters to
        // the schema as much as its value. Dates lose their separators and turn to the western
        // year, 115-12-15 becoming 20261215, and the original line number is padded to 0001 while
        // the allowance's own is not.
        QCOMPARE(read, (QStringList{"Main/AllowanceNumber=AL2026121500001",
                                    "Main/AllowanceDate=20261215",
                                    "Seller/Identifier=12345675",
                                    "Seller/Name=好好商行",
                                    "Seller/Address=臺北市中正區範例路1號",
                                    "Buyer/Identifier=12345676",
                                    "Buyer/Name=大華公司",
                                    "Main/AllowanceType=2",
                                    "ProductItem/OriginalInvoiceDate=20261215",
                                    "ProductItem/OriginalInvoiceNumber=WW12345678",
                                    "ProductItem/OriginalSequenceNumber=0001",
                                    "ProductItem/OriginalDescription=紙杯",
                                    "ProductItem/Quantity=1",
                                    "ProductItem/UnitPrice=150",
                                    "ProductItem/Amount=150",
                                    "ProductItem/Tax=7",
                                    "ProductItem/AllowanceSequenceNumber=1",
                                    "ProductItem/TaxType=1",
                                    "ProductItem/OriginalInvoiceDate=20261215",
                                    "ProductItem/OriginalInvoiceNumber=WW12345678",
                                    "ProductItem/OriginalSequenceNumber=0002",
                                    "ProductItem/OriginalDescription=馬克杯",
                                    "ProductItem/Quantity=1",
                                    "ProductItem/UnitPrice=50",
                                    "ProductItem/Amount=50",
                                    "ProductItem/Tax=3",
                                    "ProductItem/AllowanceSequenceNumber=2",
                                    "ProductItem/TaxType=1",
                                    "Amount/TaxAmount=10",
                                    "Amount/TotalAmount=200"}));
        // The platform matches an allowance line to its invoice line as texts.
        const auto valuesOf = [](const MessageLeaves& message, const QString& key) {
            QStringList values;
            for (const auto& [name, value] : message.leaves) {
                if (name == key) values << value;
            }
            return values;
        };
        // Read from the invoice's own message and not from a constant, so a change in how invoice
        // lines are numbered fails here when the allowance does not follow.
        QCOMPARE(valuesOf(leaves, QStringLiteral("ProductItem/OriginalSequenceNumber")),
                 valuesOf(ReadMessageLeaves(inFolder(QString::fromUtf16(Mig::kInvoiceMessage),
                                                     QStringLiteral("WW12345678"))),
                          QStringLiteral("ProductItem/SequenceNumber")));

        // A day later than the issue, so a void that wrongly took its date from the allowance
        // would be noticed.
        const QDateTime later(QDate(2026, 12, 16), QTime(9, 5, 0));
        QCOMPARE(VoidAllowance(db, made.number, QStringLiteral("客戶取消退貨"), settings(),
                               seller(), till(), later, log()),
                 QString());
        QCOMPARE(StockOf(books(), codes_.at(0)), QStringLiteral("98"));
        QCOMPARE(StockOf(books(), codes_.at(1)), QStringLiteral("99"));
        // The refusal has to come before the stock is touched, which the unchanged 98 below
        // confirms.
        QCOMPARE(VoidAllowance(db, made.number, QStringLiteral("再一次"), settings(), seller(),
                               till(), later, log()),
                 QStringLiteral("折讓單 AL2026121500001 已經作廢"));
        QCOMPARE(StockOf(books(), codes_.at(0)), QStringLiteral("98"));
        // DISTINCT folds equal rows into one. A single result therefore shows that both lines of
        // the allowance were marked with the same status, time and reason.
        QCOMPARE(
            TextRows(db,
                     QStringLiteral("SELECT DISTINCT 狀態,作廢日期,作廢時間,作廢原因 FROM 折讓"),
                     {}, 4),
            (QList<QStringList>{{"作廢", "115-12-16", "09:05:00", "客戶取消退貨"}}));
        const QString cancelled = inFolder(kAllowanceVoid, made.number);
        QVERIFY(Validates(ReadAll(cancelled), QStringLiteral("G0501.xsd")));
        const MessageLeaves cancel = ReadMessageLeaves(cancelled);
        QCOMPARE(cancel.value("CancelAllowance/CancelAllowanceNumber"), made.number);
        QCOMPARE(cancel.value("CancelAllowance/AllowanceType"), QStringLiteral("2"));
        // The void names the day the allowance was issued, the 15th, beside its own day, the 16th.
        QCOMPARE(cancel.value("CancelAllowance/AllowanceDate"), QStringLiteral("20261215"));
        QCOMPARE(cancel.value("CancelAllowance/BuyerId"), QStringLiteral("12345676"));
        QCOMPARE(cancel.value("CancelAllowance/SellerId"), QStringLiteral("12345675"));
        QCOMPARE(cancel.value("CancelAllowance/CancelDate"), QStringLiteral("20261216"));
        QCOMPARE(cancel.value("CancelAllowance/CancelTime"), QStringLiteral("09:05:00"));
        QCOMPARE(cancel.value("CancelAllowance/CancelReason"), QStringLiteral("客戶取消退貨"));

        // A voided allowance frees what it took; the next number follows, never the same.
        EInvoiceAllowance next;
        // A return of everything fits again, which it could not while the voided 200 still
        // counted. It adds up to the invoice's full 578, and the number moves on to 00002 although
        // 00001 is void.
        QCOMPARE(issue(QStringLiteral("1:2:;2:1:"), &next), QString());
        QCOMPARE(next.number, QStringLiteral("AL2026121500002"));
        QCOMPARE(next.amount() + next.taxAmount(), 578);
    }

    void consumerMessageStatesUntaxedAmounts() {
        issueInvoice(true);
        EInvoiceAllowance made;
        QCOMPARE(issue(QStringLiteral("1:1:"), &made), QString());
        const QString issued = inFolder(kAllowance, made.number);
        QVERIFY(Validates(ReadAll(issued), QStringLiteral("G0401.xsd")));
        const MessageLeaves leaves = ReadMessageLeaves(issued);
        // A consumer has no business number, so ten zeros stand in the buyer's place and the
        // invoice's random code in the place of the name. The void must repeat the same zeros.
        QCOMPARE(leaves.value("Buyer/Identifier"), QStringLiteral("0000000000"));
        QCOMPARE(leaves.value("Buyer/Name"), QStringLiteral("7351"));
        QCOMPARE(leaves.value("ProductItem/Amount"), QStringLiteral("150"));
        QCOMPARE(leaves.value("ProductItem/Tax"), QStringLiteral("8"));
        Db db(books());
        QCOMPARE(VoidAllowance(db, made.number, QStringLiteral("取消"), settings(), seller(),
                               till(), kNow, log()),
                 QString());
        QCOMPARE(ReadMessageLeaves(inFolder(kAllowanceVoid, made.number))
                     .value("CancelAllowance/BuyerId"),
                 QStringLiteral("0000000000"));
    }

    // The messages of the note's worked example, element for element; its invoice line is named
    // 0002, as this program's issue message numbers the lines.
    void messagesMatchTheWorkedExample() {
        // Built by hand and not from the books, so this test covers the writing of the XML alone.
        // Both sides go through Canonical, which lets the comparison turn on content and not on
        // layout.
        EInvoiceAllowance allowance;
        allowance.number = QStringLiteral("AL2026031700001");
        allowance.issued = QDateTime(QDate(2026, 3, 17), QTime(9, 0));
        allowance.seller = {QStringLiteral("12345675"), QStringLiteral("範例商行有限公司"),
                            QStringLiteral("臺北市中正區範例路1號")};
        allowance.buyer = {QStringLiteral("0000000000"), QStringLiteral("7351"), QString()};
        allowance.items = {{QStringLiteral("XY12345679"), QDate(2026, 3, 16), 2,
                            QStringLiteral("原子筆"), QStringLiteral("1"), QStringLiteral("14"), 14,
                            1}};
        QCOMPARE(Canonical(G0401Xml(allowance)),
                 Canonical(ReadAll(SchemaPath(QStringLiteral("example-G0401.xml")))));
        const EInvoiceVoid cancel{QStringLiteral("AL2026031700001"),
                                  QDate(2026, 3, 17),
                                  QStringLiteral("0000000000"),
                                  QStringLiteral("12345675"),
                                  QDateTime(QDate(2026, 3, 18), QTime(10, 5)),
                                  QStringLiteral("數量輸入錯誤")};
        QCOMPARE(Canonical(G0501Xml(cancel)),
                 Canonical(ReadAll(SchemaPath(QStringLiteral("example-G0501.xml")))));
    }

    // The invoice is of 115-12-15 in period 11-12. The last day for a void is the 15th of the
    // month after the period, 116-01-15: that day passes and the 16th does not. An open allowance
    // blocks the void even in time; a voided one does not.
    void voidRule_data() {
        QTest::addColumn<QString>("today");
        QTest::addColumn<QString>("allowance");  // "", "open", "voided"
        QTest::addColumn<QString>("expected");
        QTest::newRow("within the period") << "115-12-15"
                                           << ""
                                           << "";
        QTest::newRow("on the filing deadline") << "116-01-15"
                                                << ""
                                                << "";
        QTest::newRow("after the filing deadline") << "116-01-16"
                                                   << ""
                                                   << "116-01-15 申報截止";
        QTest::newRow("with an allowance") << "115-12-15"
                                           << "open"
                                           << "1張折讓單還沒作廢";
        QTest::newRow("with a voided allowance") << "115-12-15"
                                                 << "voided"
                                                 << "";
    }
    void voidRule() {
        QFETCH(QString, today);
        QFETCH(QString, allowance);
        QFETCH(QString, expected);
        issueInvoice(false);
        EInvoiceAllowance made;
        // The allowance is a reduction of 10 without goods, enough to stand against the invoice
        // without moving stock.
        if (!allowance.isEmpty()) QCOMPARE(issue(QStringLiteral("2::10"), &made), QString());
        Db db(books());
        if (allowance == u"voided") {
            QCOMPARE(VoidAllowance(db, made.number, QStringLiteral("取消"), settings(), seller(),
                                   till(), kNow, log()),
                     QString());
        }
        // Asks for the rule alone and voids nothing. The result of RealRocDate is used unchecked,
        // so the days in the table have to be real dates.
        const QString refusal = EInvoiceVoidRefusal(db, kKey, *RealRocDate(today));
        if (expected.isEmpty()) {
            QCOMPARE(refusal, QString());
        } else {
            QVERIFY2(refusal.contains(expected), qPrintable(refusal));
        }
    }

    // The operation refuses too, whoever calls it, and writes nothing.
    void voidingAnInvoiceWithAnAllowanceIsRefused() {
        issueInvoice(false);
        QCOMPARE(issue(QStringLiteral("1:1:")), QString());
        Db db(books());
        // The row is read after the allowance was issued, as a screen would have it. The refusal
        // arrives as a DbError and not as a returned text, so a caller who ignores it can't go on
        // as if the invoice were void.
        const std::optional<StoredInvoice> row = ReadInvoiceRow(db, kKey);
        QVERIFY_THROWS_EXCEPTION(DbError, VoidEInvoice(db, app_->context(), kKey, *row,
                                                       QStringLiteral("打錯"), settings(), kNow));
        QCOMPARE(ReadInvoiceRow(db, kKey)->status, QStringLiteral("應稅"));
        // A void message in the folder would be uploaded although the books still hold the invoice
        // as issued, so its absence matters as much as the unchanged status.
        QVERIFY(!QFile::exists(inFolder(QString::fromUtf16(Mig::kVoidMessage), "WW12345678")));
    }

    // What a crash leaves is put right at start: a message whose rows committed is delivered, one
    // whose rows did not is kept aside.
    void repairAtStart() {
        issueInvoice(false);
        EInvoiceAllowance made;
        QCOMPARE(issue(QStringLiteral("1:1:"), &made), QString());
        const QString staging =
            StagingFolder(upload_->path(), app_->context().till().shownName(), kAllowance);
        // Moving the delivered file back to staging gives the state after a crash between the
        // commit of the rows and the delivery.
        QVERIFY(QFile::rename(
            inFolder(kAllowance, made.number),
            QDir(staging).filePath(QFileInfo(inFolder(kAllowance, made.number)).fileName())));
        // The opposite case: a staged message with a number that has no rows in the books, as if
        // the transaction had never been committed. StageMessageFile returns a path, empty on
        // failure.
        EInvoiceAllowance lost = made;
        lost.number = QStringLiteral("AL2026121500007");
        QString error;
        QVERIFY(!StageMessageFile(upload_->path(), app_->context().till().shownName(), kAllowance,
                                  lost.number, G0401Xml(lost), &error)
                     .isEmpty());
        RepairUploadFolder(app_->context().books(), upload_->path(),
                           app_->context().till().shownName(), app_->context().log());
        // The rows decide: the first file is delivered, the second must not reach the upload
        // folder but is kept where someone can look at it, and staging ends up empty.
        QVERIFY(QFile::exists(inFolder(kAllowance, made.number)));
        QVERIFY(!QFile::exists(inFolder(kAllowance, lost.number)));
        QCOMPARE(QDir(KeptAsideFolder(upload_->path(), kAllowance)).entryList(QDir::Files),
                 QStringList{kAllowance + QStringLiteral("_AL2026121500007.xml")});
        QCOMPARE(QDir(staging).entryList(QDir::Files), QStringList());
        // The screen that opens next shows both repairs, which only the file held so far.
        InvoiceScreen screen(app_->context());
        // The repair ran before any screen existed, so its messages can only come from the log
        // file. A count of 1 shows that they are not repeated.
        const QStringList shown = ScreenControls{screen}.loggedMessagesSince(0);
        QCOMPARE(shown.filter(QStringLiteral("電子發票--補送 G0401_") + made.number).size(), 1);
        QCOMPARE(
            shown.filter(QStringLiteral("G0401_AL2026121500007.xml 的發票沒有記錄在帳上")).size(),
            1);
    }

    // Allowances and their voids whose messages are lost are written again from their rows, the
    // same bytes as issued: units returned and a reduction without goods, to a business buyer
    // and a consumer.
    void lostAllowanceMessagesAreWrittenAgain() {
        QFETCH_ENGINE();
        QFETCH(bool, consumer);
        setUpBooks(engine);
        issueInvoice(consumer);
        EInvoiceAllowance returned, reduced;
        QCOMPARE(issue(QStringLiteral("1:1:"), &returned), QString());
        QCOMPARE(issue(QStringLiteral("2::40"), &reduced), QString());
        Db db(books());
        // The reason has blanks around it. If the message were written with them and the row kept
        // without, or the other way round, the rebuilt file would differ from the first.
        QCOMPARE(VoidAllowance(db, returned.number, QStringLiteral(" 客戶改買 "), settings(),
                               seller(), till(), kNow.addSecs(125), log()),
                 QString());
        const QStringList paths{inFolder(kAllowance, returned.number),
                                inFolder(kAllowance, reduced.number),
                                inFolder(kAllowanceVoid, returned.number)};
        QList<QByteArray> written;
        for (const QString& path : paths) {
            written << ReadAll(path);
            // Without this check a message that was never written would compare equal to one that
            // was never rebuilt, both reading as empty.
            QVERIFY2(!written.last().isEmpty(), qPrintable(path));
            QVERIFY(QFile::remove(path));
        }
        // The rebuild runs a day later, so the times in the messages must come from the rows; the
        // present time in any of them would break the comparison of bytes.
        RebuildLostMessages(app_->context(), settings(), kNow.addDays(1));
        for (qsizetype i = 0; i < paths.size(); ++i) QCOMPARE(ReadAll(paths.at(i)), written.at(i));
    }
    void lostAllowanceMessagesAreWrittenAgain_data() {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<bool>("consumer");
        // Two rows for each engine available, as the buyer's part of the message is filled in
        // differently for a business and a consumer.
        for (const Engine engine : TestEngines()) {
            EngineRow("business buyer", engine) << false;
            EngineRow("consumer", engine) << true;
        }
    }

    // The books hold an allowance's number once, whoever writes it: a second allowance on a
    // number given is refused. Books an older version left with one number on two allowances (as
    // two tills racing once made them) take the key at start, their rows kept.
    void anAllowanceNumberIsHeldOnce_data() { AddEngineRows(); }
    void anAllowanceNumberIsHeldOnce() {
        QFETCH_ENGINE();
        setUpBooks(engine);
        issueInvoice(false);
        EInvoiceAllowance made;
        QCOMPARE(issue(QStringLiteral("1:1:"), &made), QString());
        Db db(books());
        // The mark 單號首筆 is '1' on the first row of an allowance, and the unique index allows that
        // mark once per number. Further lines of the same allowance go without it, so they do not
        // collide; this insert claims to be a second first row.
        const QString second =
            QStringLiteral("INSERT INTO 折讓 (折讓單號,序號,單號首筆) VALUES (?,2,'1')");
        QVERIFY_THROWS_EXCEPTION(DbError, db.exec(second, {made.number}));

        // Takes the books back to the older state: no index, no marks, and a second row under the
        // same number.
        db.exec(QStringLiteral("DROP INDEX 折讓_單號唯一"));
        db.exec(QStringLiteral("UPDATE 折讓 SET 單號首筆=''"));
        db.exec(QStringLiteral("INSERT INTO 折讓 (折讓單號,序號) VALUES (?,2)"), {made.number});
        // Has to mark one of the two rows before the index can be of use. Afterwards the insert
        // from above is refused again, both rows are still there, and one carries the mark.
        EnsureDatabase(books());
        QVERIFY_THROWS_EXCEPTION(DbError, db.exec(second, {made.number}));
        QSqlQuery rows =
            db.exec(QStringLiteral(
                        "SELECT COUNT(*), SUM(CASE WHEN 單號首筆='1' THEN 1 ELSE 0 END) FROM 折讓 "
                        "WHERE 折讓單號=?"),
                    {made.number});
        QVERIFY(rows.next());
        QCOMPARE(rows.value(0).toInt(), 2);
        QCOMPARE(rows.value(1).toInt(), 1);
    }

    // Allowances and their voids are followed like the invoices; the original's upload decides.
    void uploadStatus() {
        issueInvoice(false);
        EInvoiceAllowance made;
        QCOMPARE(issue(QStringLiteral("1:1:"), &made), QString());
        Db db(books());
        QCOMPARE(VoidAllowance(db, made.number, QStringLiteral("取消"), settings(), seller(),
                               till(), kNow, log()),
                 QString());
        // Nothing has picked the files up, so the allowance and its void each appear as waiting,
        // under kinds of their own.
        const UploadReading reading =
            ReadUploadStatus(BookMessages(db, QDate(2026, 12, 1)), upload_->path(), {}, kNow);
        QStringList seen;
        for (const UploadStatus& s : reading.statuses) {
            if (s.number == made.number) seen << s.kind + u' ' + s.text();
        }
        seen.sort();
        QCOMPARE(seen, (QStringList{"作廢折讓 待上傳", "折讓 待上傳"}));

        // A reading made by hand takes the invoice through three states: failed refuses the
        // allowance and passes on the platform's reason, sent allows it with a warning, accepted
        // allows it without one.
        UploadReading original;
        UploadStatus status;
        status.messageType = QString::fromUtf16(Mig::kInvoiceMessage);
        status.number = QStringLiteral("WW12345678");
        status.state = UploadState::Failed;
        status.reason = QStringLiteral("平台回覆: E0103");
        original.statuses << status;
        QString warning;
        QVERIFY(AllowanceUploadRefusal(original, status.number, &warning).contains("E0103"));
        original.statuses.first().state = UploadState::Sent;
        QCOMPARE(AllowanceUploadRefusal(original, status.number, &warning), QString());
        QVERIFY(warning.contains(QStringLiteral("平台接受發票後")));
        original.statuses.first().state = UploadState::Accepted;
        // The warning of the step before is still in the variable and would be mistaken for a new
        // one.
        warning.clear();
        QCOMPARE(AllowanceUploadRefusal(original, status.number, &warning), QString());
        QCOMPARE(warning, QString());
    }

    void slipOnTheProofPaper() {
        issueInvoice(false);
        EInvoiceAllowance made;
        QCOMPARE(issue(QStringLiteral("1:1:"), &made), QString());
        for (const ProofPaper paper : {ProofPaper::Roll57, ProofPaper::A4}) {
            const Proof slip = AllowanceSlip(made, paper);
            QCOMPARE(slip.paper, paper);
            QStringList texts;
            for (const ProofLine& line : slip.lines) {
                QStringList cells;
                for (const ProofCell& cell : line.cells) cells << cell.text;
                // Cells are joined with a bar, so a label and its value can be compared as one
                // text; the line for the signature ends in a bar because its last cell is empty.
                texts << cells.join(u'|');
            }
            for (const QString& wanted :
                 {QStringLiteral("折讓單號|AL2026121500001"),
                  QStringLiteral("發票號碼|WW-12345678"), QStringLiteral("買方統編|12345676"),
                  QStringLiteral("金額(不含稅之進貨額)|150"), QStringLiteral("營業稅額合計|8"),
                  QStringLiteral("合計|158"), QStringLiteral("簽收人：________________|")}) {
                QVERIFY2(texts.contains(wanted), qPrintable(wanted + u'\n' + texts.join(u'\n')));
            }
            // On the roll the agreement wraps below its label.
            QVERIFY(texts.join(u'\n').contains(QStringLiteral("買方同意")) &&
                    texts.join(u'\n').contains(QStringLiteral("電子郵件 115-12-15 15:10")));
            // Rendering is tried as well, since a slip with the right texts could still fail to be
            // drawn on its paper.
            QString error;
            QVERIFY2(!RenderProof(slip, 203, &error).isNull(), qPrintable(error));
        }
    }

    // On the screen: the button is there for an issued e-invoice, and a void is refused before
    // any question or reason prompt while an allowance stands.
    void screenRefusesTheVoidBeforeAskingTheReason() {
        issueInvoice(false);
        QCOMPARE(issue(QStringLiteral("1:1:")), QString());
        // Recording the invoice moved the current number on, so it is set back to make the screen
        // open on the issued invoice.
        AppSettingsRecord moved = app_->context().settings();
        moved.CurrentNumber = QStringLiteral("12345678");  // the print moved it on
        QCOMPARE(app_->context().saveSettings(moved), QString());
        InvoiceScreen screen(app_->context());
        const ScreenControls c{screen};
        QCOMPARE(c.text("Text24"), QStringLiteral("12345678"));
        QVERIFY(c.button("AllowanceButton")->isEnabled());
        MessageBox::takeShown();
        // An empty list of answers: had the void asked for a reason, the prompt would be counted
        // as unanswered.
        PromptAnswers prompts({});
        c.button("Command9")->click();
        const QList<MessageBox::Shown> shown = MessageBox::takeShown();
        QCOMPARE(shown.size(), 1);
        // One plain message and no question means that the allowance was checked before the
        // operator was asked anything. The status on the screen stays 應稅, and the refusal is in
        // the log too.
        QVERIFY(!shown.first().question);
        QVERIFY(shown.first().text.contains(QStringLiteral("折讓單還沒作廢")));
        QCOMPARE(prompts.unanswered, 0);
        QCOMPARE(c.text("Text32"), QStringLiteral("應稅"));
        QVERIFY(c.lastLoggedMessage().startsWith(QStringLiteral("作廢--這張發票有1張折讓單")));
    }

    // The window: units typed in place work out the amount, the allowance is issued and listed,
    // the window stays open, and the allowance is voided through the reason prompt.
    void dialogIssuesAndVoids() {
        issueInvoice(false);
        // An empty reading: nothing is known about the invoice's upload, which is why the dialog
        // asks before it issues.
        const UploadReading uploads;
        AllowanceDialog dialog(app_->context(), uploads, kKey);
        dialog.show();
        auto* items = dialog.findChild<QTableWidget*>(QStringLiteral("AllowanceItems"));
        auto* list = dialog.findChild<ReportList*>(QStringLiteral("AllowanceList"));
        QVERIFY(items && list);
        QCOMPARE(items->rowCount(), 2);
        QStringList headers;
        for (int c = 0; c < items->columnCount(); ++c)
            headers << items->horizontalHeaderItem(c)->text();
        QCOMPARE(headers,
                 (QStringList{"品名", "數量", "單價", "金額", "退回數量", "折讓金額(未稅)"}));
        QCOMPARE(items->item(1, 0)->text(), QStringLiteral("馬克杯"));
        // Typing the units fills in the amount beside them at once, 150 for one of two units at
        // 150.
        items->item(0, 4)->setText(QStringLiteral("1"));
        QCOMPARE(items->item(0, 5)->text(), QStringLiteral("150"));
        QVERIFY(dialog.findChild<QCheckBox*>(QStringLiteral("AllowanceToStock"))->isChecked());
        MessageBox::takeShown();
        // Without a reason nothing is asked about the upload: the refusal comes first.
        dialog.findChild<QPushButton*>(QStringLiteral("AllowanceIssue"))->click();
        const QList<MessageBox::Shown> refused = MessageBox::takeShown();
        QCOMPARE(refused.size(), 1);
        QVERIFY(!refused.first().question);
        QCOMPARE(refused.first().text, QStringLiteral("請輸入折讓原因"));
        // The refused attempt must leave no allowance in the list, or the number expected further
        // down would be the second one.
        QCOMPARE(list->rowCount(), 0);
        dialog.findChild<QLineEdit*>(QStringLiteral("AllowanceReason"))
            ->setText(QStringLiteral("瑕疵退貨"));
        dialog.findChild<QComboBox*>(QStringLiteral("AllowanceAgreedBy"))
            ->setCurrentText(QStringLiteral("電話"));
        dialog.findChild<QLineEdit*>(QStringLiteral("AllowanceAgreedAt"))
            ->setText(QStringLiteral("115-12-15 00:00"));   // before now, whatever the clock
        // The reply is set before the click, since the question opens and closes within it.
        MessageBox::setNextAnswer(MessageBox::Answer::Ok);  // not yet accepted: issue anyway
        dialog.findChild<QPushButton*>(QStringLiteral("AllowanceIssue"))->click();
        const QList<MessageBox::Shown> shown = MessageBox::takeShown();
        QVERIFY(!shown.isEmpty() && shown.first().question);
        QVERIFY(dialog.isVisible());
        QCOMPARE(list->rowCount(), 1);
        QCOMPARE(list->rowTexts(0), (QStringList{"AL2026121500001", "115-12-15", "150", "8", "開立",
                                                 QStringLiteral("電話 115-12-15 00:00")}));
        {
            Db db(books());
            QSqlQuery kept = db.exec(QStringLiteral("SELECT 同意方式, 同意時間 FROM 折讓"));
            QVERIFY(kept.next());
            QCOMPARE(kept.value(0).toString() + u'|' + kept.value(1).toString(),
                     QStringLiteral("電話|115-12-15 00:00"));
        }
        QCOMPARE(StockOf(books(), codes_.at(0)), QStringLiteral("99"));
        // The typed units are cleared after issuing. Were they left, a second press of the button
        // would return the same goods again.
        QCOMPARE(items->item(0, 4)->text(), QString());

        list->selectRow(0);
        {
            // The prompt for the reason is answered from this list as long as the object lives, so
            // it is made right before the click and goes away with the block.
            PromptAnswers answers({QStringLiteral("客戶改買")});
            dialog.findChild<QPushButton*>(QStringLiteral("AllowanceVoid"))->click();
            QVERIFY(answers.allUsed());
        }
        QCOMPARE(list->rowTexts(0).at(4), QStringLiteral("作廢"));
        QCOMPARE(StockOf(books(), codes_.at(0)), QStringLiteral("98"));
        QVERIFY(QFile::exists(inFolder(kAllowanceVoid, QStringLiteral("AL2026121500001"))));
    }
};

// The number of arguments is checked with the flag, so an ordinary test run with options of its
// own goes on to the tests. The size counts the program's name: four values after --allowances
// make 6, three after --void-allowance make 5.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() == 6 && arguments.at(1) == u"--allowances") {
        return RunAllowanceTill(arguments.at(2), arguments.at(3), arguments.at(4),
                                arguments.at(5).toInt());
    }
    if (arguments.size() == 5 && arguments.at(1) == u"--void-allowance") {
        return RunVoidingTill(arguments.at(2), arguments.at(3), arguments.at(4));
    }
    AllowanceTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_allowance.moc"
