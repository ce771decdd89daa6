/*
 * Checks that messages follow the database transaction and that the upload folder, the invoice
 * rows and the stock agree again after a crash. A message is staged in a folder of the till, moves
 * to the drop folder once the books have committed, and is kept aside when the rows do not bear it
 * out. Some slots lay out by hand what a crash leaves; one starts this same executable as a child,
 * which main sends to IssueAndVoidUntilKilled, and kills it. Parent and child share one app
 * folder, so init must have saved settings, box and stock row first.
 */
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QThread>
#include <QtTest>
#include <memory>

#include "book/blankbox.h"
#include "common/gui/messagebox.h"
#include "common/roc.h"
#include "core/activitylog.h"
#include "core/program.h"
#include "core/settings.h"
#include "db/database.h"
#include "einvoice/einvoicesettings.h"
#include "einvoice/migfields.h"
#include "einvoice/uploadfolder.h"
#include "einvoice/uploadstatus.h"
#include "einvoice_testkit.h"
#include "fixture.h"
#include "invoicesample.h"
#include "issuing/einvoiceprint.h"
#include "issuing/invoicerows.h"
#include "issuing/recording.h"

using namespace einvoicetest;

namespace {

// The message type is also the first part of every message's file name here and selects its
// folders, so an issue message of number 12345678 is F0401_WW12345678.xml.
const QString kIssue = QString::fromUtf16(Mig::kInvoiceMessage);
const QString kVoid = QString::fromUtf16(Mig::kVoidMessage);
// checkAgreement subtracts from this what the rows in state 應稅 took and expects the stock row to
// hold the rest.
constexpr double kStockAtStart = 100000;
// The box init makes runs from 12345678 to 12347677; the allocation there, 12345650 to 12347699,
// has to cover it and must be widened if this grows.
constexpr int kNumbers = 2000;
// A child records at most this many invoices, then waits to be killed: the box never runs out,
// however fast the machine.
constexpr int kMostPerChild = 8;
constexpr int kKills = 25;
// At most 25 * 8 = 200 numbers can be used up, well below 2000, so LowestBlankNumber finds one for
// each invoice of a child.
static_assert(kKills * kMostPerChild < kNumbers);

// Changes three fields on a copy of the current settings, so the others keep their values. A
// failed QCOMPARE leaves just this function; the caller goes on, with the failure recorded.
void UseShop(Context& context) {
    AppSettingsRecord shop = context.settings();
    shop.MyCompanyName = QStringLiteral("好好商行");
    shop.MyBusinessNumber = QStringLiteral("12345675");
    shop.MyAddress = QStringLiteral("臺北市中正區範例路1號");
    QCOMPARE(context.saveSettings(shop), QString());
}

// Builds the record without saving it. init saves one for the program and the child, while the
// slots pass their own equal copy straight to the message functions.
EInvoiceSettingsRecord Settings(const QString& uploadHome) {
    EInvoiceSettingsRecord s;
    s.Enabled = QStringLiteral("1");
    s.UploadFolder = uploadHome;
    s.QrKey = DummyKey();
    return s;
}

// An invoice of two items on the number, the first taken from the stock row.
InvoiceSnapshot Invoice(const QString& number, const QString& stockCode) {
    // The item's code is the stock row's 流水號. It ties the first item to that row, which is why
    // checkAgreement adds up 數量1 alone.
    InvoiceSnapshot invoice = SampleInvoice(2);
    invoice.number = number;
    invoice.items[0].code = stockCode;
    // A new code for each try lets checkAgreement tell the message of the recorded invoice from
    // one left by an earlier, killed try on the same number.
    invoice.randomCode = NewRandomCode();
    // The time is kept as text in exactly this form because the child parses it back with the same
    // pattern for the message.
    invoice.issueTime = QTime::currentTime().toString(QStringLiteral("HH:mm:ss"));
    return invoice;
}

// The child's work until it is killed: e-invoices printed one after the other, every second one
// voided again, as fast as the books allow; "done" after each, and after the last of them it only
// waits.
int IssueAndVoidUntilKilled(const QString& appFolder, const QString& stockCode) {
    // The day 115-12-15 lies in period 11-12, the period of the box the child takes its numbers
    // from.
    InitProgram(appFolder, QStringLiteral("Talvorn"), QStringLiteral("115-12-15"));
    // Nobody sits at the child to answer a message box.
    MessageBox::setTestMode(true);
    // The parent saved the shop and the e-invoice settings before starting the children.
    Context context;
    const EInvoiceSettingsRecord& settings = context.eInvoice();
    QTextStream out(stdout);
    // Qt::endl also flushes. Without that the line could stay in the buffer while the parent waits
    // for it, and the parent's count of finished invoices would lag behind the books.
    out << "ready" << Qt::endl;
    for (int n = 0; n < kMostPerChild; ++n) {
        std::optional<QString> number;
        {
            // The block ends this Db before RecordPrintedInvoice begins its own work on the same
            // books.
            Db db(context.books());
            // A try killed before its commit leaves its row blank, so the next child takes the
            // same number again with another random code. That is how the kills reach the case of
            // a stale message on a reused number.
            number = LowestBlankNumber(db, QStringLiteral("115"), QStringLiteral("11-12"),
                                       QStringLiteral("WW"));
        }
        // Ending here shows up in the parent, which expects the child to be running still at the
        // moment of the kill.
        if (!number) return 0;
        const InvoiceSnapshot invoice = Invoice(*number, stockCode);
        const EInvoice issued = EInvoiceOf(invoice, context.settings(), settings,
                                           QTime::fromString(invoice.issueTime, "HH:mm:ss"));
        // The message is passed in as a RecordedFile, a callable that runs within the recording,
        // so the row and the staged file succeed or fail together.
        if (!RecordPrintedInvoice(context, invoice, nullptr,
                                  IssueMessageFile(issued, settings, context.till().shownName())))
            return 1;
        // Voids n = 1, 3, 5 and 7, so a kill can fall within an issue or within a void.
        if (n % 2 == 1) {
            const InvoiceKey key{invoice.year, invoice.period, invoice.track, invoice.number};
            Db db(context.books());
            // The row can be dereferenced because the recording just above has committed it.
            VoidEInvoice(db, context, key, *ReadInvoiceRow(db, key), QStringLiteral("測試作廢"),
                         settings, QDateTime::currentDateTime());
        }
        // Written after the void as well, so each line the parent reads stands for an invoice
        // whose work is wholly in the books.
        out << "done" << Qt::endl;
    }
    // Returning instead would end the process, and the parent's check that the child still runs
    // would fail whenever the last invoice was done before the kill.
    for (;;) QThread::sleep(60);
}

// The random code of an issue message, or empty.
QString RandomCodeIn(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    // Exactly four digits count. Without a match captured(1) is empty, as for a file that cannot
    // be opened, so a damaged message compares unequal to a row's four-digit code.
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("<RandomNumber>([0-9]{4})</RandomNumber>"))
            .match(QString::fromUtf8(file.readAll()));
    return match.captured(1);
}

// Gives an empty text both for no row and for a null value, so callers cannot tell these two
// apart.
QString FirstValue(const Books& books, const QString& sql) {
    Db db(books);
    QSqlQuery query = db.exec(sql);
    return query.next() ? query.value(0).toString() : QString();
}

// Dot files are left out on Unix unless QDir::Hidden is passed, so checks for half-written files
// must pass it. A folder that does not exist gives an empty list, and names come sorted, which
// lets callers compare whole lists.
QStringList FilesIn(const QString& folder, QDir::Filters more = {}) {
    return QDir(folder).entryList(QDir::Files | more, QDir::Name);
}

}  // namespace

// Each slot runs on its own app folder, upload folder and box, so the slots may run alone or in
// any order.
class EInvoiceCrashTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<TestAppFolder> app_;
    std::unique_ptr<QTemporaryDir> upload_;
    // The 流水號 of the stock row as text, in the form it takes as an item code, a query value and a
    // command line argument of the child.
    QString stockCode_;

    QString home() const { return upload_->path(); }
    QString src(const QString& type) const { return MessageDropFolder(home(), type); }
    // The folder depends on the till's name at the time of the call. After the till file changes
    // and the context is reloaded, the same call gives another till's folder.
    QString staged(const QString& type) const {
        return StagingFolder(home(), app_->context().till().shownName(), type);
    }
    QString kept(const QString& type) const { return KeptAsideFolder(home(), type); }
    // The track is always WW here; messages on the tracks XX and XY build their names themselves.
    QString fileName(const QString& type, const QString& number) const {
        return type + QStringLiteral("_WW") + number + QStringLiteral(".xml");
    }

    // Puts a row straight into the state a committed transaction would leave, without writing a
    // message or touching the stock. The slots then place the files separately to make the two
    // disagree.
    void setRow(const QString& number, const QString& status, const QString& code) const {
        Db db(app_->context().books());
        db.exec(QStringLiteral("UPDATE 銷項 SET 狀態=?, 隨機碼=? WHERE 發票八碼=?"),
                {status, code, number});
    }

    // Repair compares the code in the message with 隨機碼 in the row, so callers pass the same code
    // for a message that belongs to the row and another one for a stale message.
    QByteArray issueXml(const QString& number, const QString& code) const {
        InvoiceSnapshot invoice = SampleInvoice();
        invoice.number = number;
        invoice.randomCode = code;
        return F0401Xml(
            EInvoiceOf(invoice, app_->context().settings(), Settings(home()), QTime(10, 0)));
    }

    // The fields go by position: number with its track, invoice date, buyer, seller, moment of
    // voiding and reason. The year 2026 is 115 in the books, 2026 - 1911.
    QByteArray voidXml(const QString& number) const {
        return F0501Xml({QStringLiteral("WW") + number, QDate(2026, 12, 15),
                         QStringLiteral("12345676"), QStringLiteral("12345675"),
                         QDateTime(QDate(2026, 12, 16), QTime(9, 30)), QStringLiteral("測試作廢")});
    }

    // Whether the upload folder says exactly what the rows of box WW say, nothing waits or is
    // half-written, and the stock row gave out what the issued invoices took.
    void checkAgreement() const {
        // Both the till's staging folder and the folder above the drop folder are searched with
        // hidden files, since an interrupted write can leave its temporary dot file in either.
        for (const QString& type : {kIssue, kVoid}) {
            QCOMPARE(FilesIn(staged(type), QDir::Hidden), QStringList());
            QCOMPARE(FilesIn(QFileInfo(src(type)).absolutePath(), QDir::Hidden), QStringList());
        }
        Db db(app_->context().books());
        QSqlQuery rows =
            db.exec(QStringLiteral("SELECT 發票八碼,狀態,隨機碼,數量1 FROM "
                                   "銷項 WHERE 字軌='WW' ORDER BY 發票八碼"));
        double taken = 0;
        while (rows.next()) {
            const QString number = rows.value(0).toString();
            const QString status = rows.value(1).toString();
            const QString issuePath = QDir(src(kIssue)).filePath(fileName(kIssue, number));
            // A voided row counts as issued too, so it must have both its messages, while a blank
            // row may have neither.
            const bool issued = status != u"空白";
            const bool voided = status == u"作廢";
            // Voiding gives the goods back to the stock, so rows in state 作廢 do not count as
            // taken.
            if (status == u"應稅") taken += rows.value(3).toDouble();
            // Comparing the two truth values catches both directions: a recorded invoice without
            // its message and a message without a recorded invoice.
            QVERIFY2(QFile::exists(issuePath) == issued, qPrintable(number + u' ' + status));
            // A file under the right name is not enough, as an uncommitted try on the same number
            // would have carried another code.
            if (issued) QCOMPARE(RandomCodeIn(issuePath), rows.value(2).toString());
            QVERIFY2(QFile::exists(QDir(src(kVoid)).filePath(fileName(kVoid, number))) == voided,
                     qPrintable(number + u' ' + status));
        }
        QSqlQuery stock =
            db.exec(QStringLiteral("SELECT 數量 FROM 留抵 WHERE 流水號=?"), {stockCode_});
        QVERIFY(stock.next());
        QCOMPARE(stock.value(0).toDouble(), kStockAtStart - taken);
    }

  private Q_SLOTS:
    // upload_ has to exist before Settings(home()) is built, and the settings have to be in the
    // app folder before a slot starts a child or the program, as those read them from there.
    void init() {
        app_ = std::make_unique<TestAppFolder>();
        upload_ = std::make_unique<QTemporaryDir>();
        UseShop(app_->context());
        QCOMPARE(app_->context().saveEInvoice(Settings(home())), QString());
        Db db(app_->context().books());
        GenerateBox(db, MakeBlankBox("115", "11-12", "WW", "12345678", kNumbers, true));
        // The allocation spans whole booklets of 50: 12345650 to 12347699 is 2050 numbers, or 41
        // booklets, around the box's 2000.
        Allocate(app_->context().books(), "115", "11-12", "WW", "12345650", "12347699");
        db.exec(QStringLiteral("INSERT INTO 留抵 (品名,數量) VALUES ('紙杯',?)"), {kStockAtStart});
        // The row just inserted is found again as the one with the highest 流水號.
        stockCode_ =
            FirstValue(app_->context().books(), QStringLiteral("SELECT MAX(流水號) FROM 留抵"));
    }
    // Qt Test calls this after a failed slot too, so the temporary folders go away either way.
    void cleanup() {
        app_.reset();
        upload_.reset();
    }

    // A message is only staged while its transaction is open; the drop folder sees it after the
    // commit, and a failed recording leaves nothing anywhere.
    void messageReachesTheDropFolderAfterTheCommit() {
        const EInvoiceSettingsRecord settings = Settings(home());
        InvoiceSnapshot invoice = Invoice(QStringLiteral("12345678"), stockCode_);
        const RecordedFile stage = IssueMessageFile(
            EInvoiceOf(invoice, app_->context().settings(), settings, QTime(10, 0)), settings,
            app_->context().till().shownName());
        QStringList inDropWhileOpen;
        // Wraps the real staging step to look into the drop folder while the transaction is open.
        // The listing is compared later because QCOMPARE returns nothing and cannot stand in a
        // lambda that returns a path.
        const RecordedFile watched = [&](QString* error) {
            const QString path = stage(error);
            inDropWhileOpen = FilesIn(src(kIssue));
            return path;
        };
        QVERIFY(RecordPrintedInvoice(app_->context(), invoice, nullptr, watched));
        QCOMPARE(inDropWhileOpen, QStringList());
        QCOMPARE(FilesIn(src(kIssue)), QStringList{fileName(kIssue, "12345678")});
        QCOMPARE(FilesIn(staged(kIssue), QDir::Hidden), QStringList());

        // The row is no longer blank: the second recording fails and its message goes too.
        QVERIFY(!RecordPrintedInvoice(app_->context(), invoice, nullptr, stage));
        QCOMPARE(FilesIn(staged(kIssue), QDir::Hidden), QStringList());
        // Undoing the failed recording must not take the first, committed message with it, though
        // both have the same file name.
        QCOMPARE(FilesIn(src(kIssue)), QStringList{fileName(kIssue, "12345678")});
    }

    // A committed invoice whose message cannot be moved in stays recorded; its message waits for
    // the next start that can deliver it.
    void messageThatCannotMoveInWaitsForTheNextStart() {
        const EInvoiceSettingsRecord settings = Settings(home());
        const InvoiceSnapshot invoice = Invoice(QStringLiteral("12345678"), stockCode_);
        const RecordedFile stage = IssueMessageFile(
            EInvoiceOf(invoice, app_->context().settings(), settings, QTime(10, 0)), settings,
            app_->context().till().shownName());
        // Where the drop folder was, a file now stands.
        const RecordedFile blocked = [&](QString* error) {
            // Staging comes first, while the folders are still whole, so the transaction can
            // commit. The drop folder is replaced after that, and so it is the move following the
            // commit that fails.
            const QString path = stage(error);
            QDir(src(kIssue)).removeRecursively();
            QFile(src(kIssue)).open(QIODevice::WriteOnly);
            return path;
        };
        // The recording reports success although the message did not arrive: the paper is printed
        // and the books have committed.
        QVERIFY(RecordPrintedInvoice(app_->context(), invoice, nullptr, blocked));
        QCOMPARE(FirstValue(app_->context().books(),
                            QStringLiteral("SELECT 狀態 FROM 銷項 WHERE 發票八碼='12345678'")),
                 QStringLiteral("應稅"));
        QCOMPARE(FilesIn(staged(kIssue)), QStringList{fileName(kIssue, "12345678")});
        QVERIFY2(app_->logLines().join(u'\n').contains(QStringLiteral("下次啟動時移入上傳目錄")),
                 qPrintable(app_->logLines().join(u'\n')));

        // The obstacle is still there, so this first repair cannot deliver. It must leave the
        // staged file in place and log the failure.
        RepairUploadFolder(app_->context().books(), home(), app_->context().till().shownName(),
                           app_->context().log());
        QCOMPARE(FilesIn(staged(kIssue)), QStringList{fileName(kIssue, "12345678")});
        QVERIFY(app_->logLines().last().contains(QStringLiteral("無法補送 F0401_WW12345678.xml")));
        // Just the obstructing file is removed and no folder is made in its place, so the repair
        // that follows has to create the drop folder itself.
        QFile::remove(src(kIssue));
        RepairUploadFolder(app_->context().books(), home(), app_->context().till().shownName(),
                           app_->context().log());
        QCOMPARE(FilesIn(src(kIssue)), QStringList{fileName(kIssue, "12345678")});
        QCOMPARE(FilesIn(staged(kIssue)), QStringList());
    }

    // What a crash can leave, put right at the next start.
    void repairFollowsTheBooks() {
        QString error;
        // Places a message as an open or just committed transaction leaves it. A failed QVERIFY2
        // in these lambdas returns from the lambda, so the slot would go on to its later checks.
        const auto stage = [&](const QString& type, const QString& number, const QByteArray& xml) {
            QVERIFY2(!StageMessageFile(home(), app_->context().till().shownName(), type,
                                       "WW" + number, xml, &error)
                          .isEmpty(),
                     qPrintable(error));
        };
        // Places a message directly in the drop folder, as if it had been moved in already.
        const auto drop = [&](const QString& type, const QString& number, const QByteArray& xml) {
            QVERIFY2(!WriteMessageFile(home(), app_->context().till().shownName(), type,
                                       "WW" + number, xml, &error)
                          .isEmpty(),
                     qPrintable(error));
        };
        // Committed, killed before the move: delivered.
        setRow("12345678", "應稅", "1111");
        stage(kIssue, "12345678", issueXml("12345678", "1111"));
        // A voided invoice whose issue message arrived but whose void message did not: the first
        // must stay and the second must be delivered.
        setRow("12345679", "作廢", "2222");
        drop(kIssue, "12345679", issueXml("12345679", "2222"));
        stage(kVoid, "12345679", voidXml("12345679"));
        // Killed before the commit: kept aside, also when an older program had moved it in.
        stage(kIssue, "12345680", issueXml("12345680", "3333"));
        // Row 12345681 is still blank, so its message has no recorded invoice even though it lies
        // in the drop folder.
        drop(kIssue, "12345681", issueXml("12345681", "4444"));
        // The row is issued but not voided. Its issue message is right and stays, while the staged
        // void message belongs to a void that did not commit.
        setRow("12345682", "應稅", "5555");
        drop(kIssue, "12345682", issueXml("12345682", "5555"));
        stage(kVoid, "12345682", voidXml("12345682"));
        // Printed again after an uncommitted try: the old random code is not the books'.
        setRow("12345683", "應稅", "6666");
        drop(kIssue, "12345683", issueXml("12345683", "7777"));
        QVERIFY(QDir().mkpath(kept(kIssue)));
        // A file of the same name already lies in the folder for kept messages, so the one set
        // aside from 12345681 has to take another name.
        QFile(QDir(kept(kIssue)).filePath(fileName(kIssue, "12345681"))).open(QIODevice::WriteOnly);
        // A number these books have no row for is someone else's.
        drop(kIssue, "99999999", issueXml("99999999", "8888"));
        // Temporary files of interrupted writes.
        for (const QString& folder : {staged(kIssue), QFileInfo(src(kVoid)).absolutePath()}) {
            QFile(QDir(folder).filePath(".writing-a1b2c3")).open(QIODevice::WriteOnly);
        }

        RepairUploadFolder(app_->context().books(), home(), app_->context().till().shownName(),
                           app_->context().log());

        QCOMPARE(FilesIn(src(kIssue)),
                 (QStringList{fileName(kIssue, "12345678"), fileName(kIssue, "12345679"),
                              fileName(kIssue, "12345682"), fileName(kIssue, "99999999")}));
        QCOMPARE(FilesIn(src(kVoid)), QStringList{fileName(kVoid, "12345679")});
        // The name with -2 sorts before the plain one because the hyphen comes before the dot in
        // the character order QDir::Name uses.
        QCOMPARE(FilesIn(kept(kIssue)),
                 (QStringList{fileName(kIssue, "12345680"), "F0401_WW12345681-2.xml",
                              fileName(kIssue, "12345681"), fileName(kIssue, "12345683")}));
        QCOMPARE(FilesIn(kept(kVoid)), QStringList{fileName(kVoid, "12345682")});
        // The code 4444 shows that the newcomer got the -2 name and the file kept earlier was not
        // overwritten.
        QCOMPARE(RandomCodeIn(QDir(kept(kIssue)).filePath("F0401_WW12345681-2.xml")),
                 QStringLiteral("4444"));
        for (const QString& type : {kIssue, kVoid}) {
            QCOMPARE(FilesIn(staged(type), QDir::Hidden), QStringList());
            QCOMPARE(FilesIn(QFileInfo(src(type)).absolutePath(), QDir::Hidden), QStringList());
        }
        const QString log = app_->logLines().join(u'\n');
        QVERIFY2(log.contains(QStringLiteral("電子發票--補送 F0401_WW12345678.xml")),
                 qPrintable(log));
        QVERIFY2(log.contains(QStringLiteral("F0501_WW12345682.xml 的發票沒有記錄在帳上, 不上傳, "
                                             "已移到 ")),
                 qPrintable(log));
        // A number without a row here is passed over without even a log line.
        QVERIFY2(!log.contains(QStringLiteral("99999999")), qPrintable(log));
    }

    // Two tills on one upload folder: a till's start leaves the message another till staged for
    // a transaction still open; that till's own start, once its row is known not to have
    // committed, sets it aside.
    void eachTillRepairsOnlyWhatItStaged() {
        // The till's name comes from the till file, so the context must be reloaded before
        // shownName and the folders built from it follow the change.
        const auto becomeTill = [this](const char* name) {
            QFile file(TillFilePath());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray("till=") + name + "\r\n");
            file.close();
            app_->reloadContext();
        };
        becomeTill("till-a");
        QString error;
        // Keeps the full path, hiding the member function of the same name, since that function
        // would name the folder of whichever till is current.
        const QString staged =
            StageMessageFile(home(), app_->context().till().shownName(), kIssue,
                             QStringLiteral("WW12345680"), issueXml("12345680", "3333"), &error);
        QVERIFY2(!staged.isEmpty(), qPrintable(error));
        becomeTill("till-b");
        RepairUploadFolder(app_->context().books(), home(), app_->context().till().shownName(),
                           app_->context().log());
        // Row 12345680 is blank throughout. To till-b this looks just like a recording that till-a
        // has not yet committed, so the file must stay.
        QVERIFY(QFile::exists(staged));
        QCOMPARE(FilesIn(kept(kIssue)), QStringList());
        becomeTill("till-a");
        RepairUploadFolder(app_->context().books(), home(), app_->context().till().shownName(),
                           app_->context().log());
        QVERIFY(!QFile::exists(staged));
        QCOMPARE(FilesIn(kept(kIssue)), QStringList{fileName(kIssue, "12345680")});
    }

    // The program's own start puts the folder right before the screen shows.
    void programStartRepairsTheUploadFolder() {
        QString error;
        // One message is staged with its row recorded, the other lies in the drop folder with its
        // row blank, so the start has to move one in and the other out.
        setRow("12345678", "應稅", "1111");
        QVERIFY(!StageMessageFile(home(), app_->context().till().shownName(), kIssue, "WW12345678",
                                  issueXml("12345678", "1111"), &error)
                     .isEmpty());
        QVERIFY(!WriteMessageFile(home(), app_->context().till().shownName(), kIssue, "WW12345679",
                                  issueXml("12345679", "2222"), &error)
                     .isEmpty());
        QProcess program;
        program.start(BuiltProgram(), {QStringLiteral("--folder"), app_->path()});
        QVERIFY(program.waitForStarted());
        // The drop folder holds 12345679 until the repair, so the comparison cannot succeed before
        // the program has acted. A whole minute is allowed for the start.
        QTRY_COMPARE_WITH_TIMEOUT(FilesIn(src(kIssue)), QStringList{fileName(kIssue, "12345678")},
                                  60000);
        QTRY_COMPARE(FilesIn(kept(kIssue)), QStringList{fileName(kIssue, "12345679")});
        program.kill();
        QVERIFY(program.waitForFinished());
    }

    // At start a message no place of the upload client holds is written again from its row, the
    // same bytes the print (and the void) wrote; one another till staged, one the client took, one
    // the books kept a final state of after the client cleaned it away, and one of an older period
    // are left alone.
    void lostMessagesAreWrittenAgainAtStart() {
        // The started program works on its own real day, so the boxes are made for today's period
        // and not for the fixed day of the other slots.
        const QDate today = QDate::currentDate();
        // (month - 1) / 2 * 2 + 1 is the first month of the two-month period, and four months
        // earlier is two periods back. For June that gives 5 and then January; for January it
        // gives the previous September.
        const QDate older = QDate(today.year(), (today.month() - 1) / 2 * 2 + 1, 1).addMonths(-4);
        Db db(app_->context().books());
        for (const auto& [day, track] : {std::pair{today, "XX"}, std::pair{older, "XY"}}) {
            const QString year = RocYear(day), period = PeriodOfMonth(day.month());
            GenerateBox(db, MakeBlankBox(year, period, track, "20000000", 50, true));
            Allocate(app_->context().books(), year, period, track, "20000000", "20000049");
        }
        const EInvoiceSettingsRecord settings = Settings(home());
        // Records an invoice and returns the bytes of its delivered message. A failed recording or
        // unreadable file gives an empty array, which each caller checks for.
        const auto record = [&](const QDate& day, const QString& track, const QString& number) {
            InvoiceSnapshot invoice = SampleInvoice(6);
            invoice.year = RocYear(day);
            invoice.period = PeriodOfMonth(day.month());
            invoice.date = RocDate(day);
            invoice.track = track;
            invoice.number = number;
            // The blanks around the text make the comparison strict: a message built from the row
            // must treat them exactly as the print did.
            invoice.remark1 = QStringLiteral(" 月結 ");
            invoice.remark2 = QStringLiteral("送貨到府");
            invoice.randomCode = NewRandomCode();
            // The same time goes into the snapshot and into the message. The rebuilt message can
            // take it just from the row, so the two must agree.
            invoice.issueTime = QStringLiteral("09:41:07");
            const EInvoice issued =
                EInvoiceOf(invoice, app_->context().settings(), settings, QTime(9, 41, 7));
            if (!RecordPrintedInvoice(
                    app_->context(), invoice, nullptr,
                    IssueMessageFile(issued, settings, app_->context().till().shownName()))) {
                return QByteArray();
            }
            QFile file(QDir(src(kIssue)).filePath(kIssue + u'_' + track + number + ".xml"));
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        // Lost: an issued invoice's message, and both messages of a voided one.
        QHash<QString, QByteArray> lost;
        lost.insert(QDir(src(kIssue)).filePath(kIssue + "_XX20000000.xml"),
                    record(today, "XX", "20000000"));
        lost.insert(QDir(src(kIssue)).filePath(kIssue + "_XX20000004.xml"),
                    record(today, "XX", "20000004"));
        const InvoiceKey voided{RocYear(today), PeriodOfMonth(today.month()), "XX", "20000004"};
        VoidEInvoice(db, app_->context(), voided, *ReadInvoiceRow(db, voided),
                     QStringLiteral(" 客戶退貨 "), settings, QDateTime(today, QTime(11, 5, 30)));
        const QString voidFile = QDir(src(kVoid)).filePath(kVoid + "_XX20000004.xml");
        QFile voidMessage(voidFile);
        QVERIFY(voidMessage.open(QIODevice::ReadOnly));
        lost.insert(voidFile, voidMessage.readAll());
        voidMessage.close();
        // The bytes must be known not to be empty before the file goes, or the comparison at the
        // end would have nothing to hold the rebuilt message to.
        for (auto it = lost.cbegin(); it != lost.cend(); ++it) {
            QVERIFY2(!it.value().isEmpty(), qPrintable(it.key()));
            QVERIFY(QFile::remove(it.key()));
        }

        const QString typeFolder = QFileInfo(src(kIssue)).absolutePath();
        // Number 20000001 is moved to the BAK folder beside the drop folder, one of the client's
        // places where a message still counts as present.
        QVERIFY(!record(today, "XX", "20000001").isEmpty());
        QVERIFY(QDir().mkpath(typeFolder + "/BAK"));
        QVERIFY(QFile::rename(QDir(src(kIssue)).filePath(kIssue + "_XX20000001.xml"),
                              typeFolder + "/BAK/" + kIssue + "_XX20000001.xml"));

        QVERIFY(!record(today, "XX", "20000002").isEmpty());
        QVERIFY(QFile::remove(QDir(src(kIssue)).filePath(kIssue + "_XX20000002.xml")));
        // Number 20000002 has no file anywhere. The settled state stored in the books is what must
        // keep it from being written again.
        UploadReading answered;
        UploadStatus accepted;
        accepted.messageType = kIssue;
        accepted.number = QStringLiteral("XX20000002");
        accepted.date = today;
        accepted.state = UploadState::Accepted;
        accepted.settled = true;
        answered.statuses << accepted;
        KeepSettledStates(db, answered, RocDate(today));

        QVERIFY(!record(today, "XX", "20000003").isEmpty());
        // The other till's folder lies beside this till's own staging folder, so it is reached
        // through the parent of staged(kIssue).
        const QString otherTill =
            QDir(QFileInfo(staged(kIssue)).absolutePath()).filePath(QStringLiteral("二號櫃台"));
        QVERIFY(QDir().mkpath(otherTill));
        QVERIFY(QFile::rename(QDir(src(kIssue)).filePath(kIssue + "_XX20000003.xml"),
                              otherTill + u'/' + kIssue + "_XX20000003.xml"));

        QVERIFY(!record(older, "XY", "20000000").isEmpty());
        QVERIFY(QFile::remove(QDir(src(kIssue)).filePath(kIssue + "_XY20000000.xml")));

        QProcess program;
        program.start(QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/../app"))
                          .absoluteFilePath(QStringLiteral("Talvorn")),
                      {QStringLiteral("--folder"), app_->path()});
        QVERIFY(program.waitForStarted());
        // Both drop folders are short of the lost files until the program writes them, so these
        // waits end just when the rebuilding has happened.
        QTRY_COMPARE_WITH_TIMEOUT(FilesIn(src(kVoid)), QStringList{kVoid + "_XX20000004.xml"},
                                  60000);
        QTRY_COMPARE(FilesIn(src(kIssue)),
                     (QStringList{kIssue + "_XX20000000.xml", kIssue + "_XX20000004.xml"}));
        // The program keeps the log of its own day, today's.
        const auto rebuiltLines = [&] {
            // Reads the log file anew on each call, since another process is writing it, and sorts
            // the messages so the order of rebuilding does not matter.
            QStringList messages;
            for (const QString& line :
                 TestAppFolder::readLines(LogFolder() + u'/' + RocDate(today) + ".log")) {
                if (line.contains(QStringLiteral("已依帳上資料重新產生"))) {
                    messages << line.section(QStringLiteral("電子發票--"), 1);
                }
            }
            messages.sort();
            return messages;
        };
        // The files can appear before their log lines do, so the three lines are awaited as well
        // before the program is killed.
        QTRY_COMPARE(rebuiltLines().size(), 3);
        program.kill();
        QVERIFY(program.waitForFinished());
        // Byte for byte, since a message sent before the loss and the one written again must say
        // the same.
        for (auto it = lost.cbegin(); it != lost.cend(); ++it) {
            QFile rebuilt(it.key());
            QVERIFY(rebuilt.open(QIODevice::ReadOnly));
            QCOMPARE(rebuilt.readAll(), it.value());
        }
        const QString line =
            QStringLiteral("上傳目錄中找不到 XX%1 的訊息檔, 已依帳上資料重新產生 ");
        QCOMPARE(rebuiltLines(), (QStringList{line.arg("20000000") + kIssue + "_XX20000000.xml",
                                              line.arg("20000004") + kIssue + "_XX20000004.xml",
                                              line.arg("20000004") + kVoid + "_XX20000004.xml"}));
        QCOMPARE(FilesIn(otherTill), QStringList{kIssue + "_XX20000003.xml"});
        QCOMPARE(FilesIn(typeFolder + "/BAK"), QStringList{kIssue + "_XX20000001.xml"});
    }

    // Printing and voiding killed at random moments: each next start leaves the upload folder,
    // the rows and the stock in agreement, and keeps every invoice the child had finished. The
    // kill falls after a random number of the child's invoices, a random part of the time the
    // last one took into the next: within the work on every machine, whatever its speed.
    void killedWhilePrintingAndVoidingThenStartedAgain() {
        // The global generator is seeded anew for each run, so the kills fall at other moments
        // every time.
        QRandomGenerator* random = QRandomGenerator::global();
        qint64 lastMs = 50;  // how long one invoice took the child, until it is measured
        int finished = 0;
        for (int kill = 0; kill < kKills; ++kill) {
            QProcess child;
            // Starts this executable again. With its own name the child sees four arguments, which
            // is what main tests for.
            child.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("--issue-until-killed"), app_->path(), stockCode_});
            while (!child.canReadLine()) QVERIFY(child.waitForReadyRead(30000));
            QCOMPARE(child.readLine().trimmed(), QByteArray("ready"));
            // Gives 0 to 7, so at least one of the child's eight invoices has not been reported
            // when the kill is timed.
            const int letThrough = int(random->bounded(kMostPerChild));
            QElapsedTimer took;
            // Started after "ready", so the child's start-up does not count towards the time of an
            // invoice.
            took.start();
            for (int n = 0; n < letThrough; ++n) {
                while (!child.canReadLine()) QVERIFY(child.waitForReadyRead(30000));
                QCOMPARE(child.readLine().trimmed(), QByteArray("done"));
                // At least 1, because bounded needs a range above zero. If no invoice is let
                // through, the time measured with an earlier child stays in use.
                lastMs = std::max<qint64>(1, took.restart());
            }
            finished += letThrough;
            // With 50 ms for the last invoice this waits 0 to 49 ms, so the kill tends to fall
            // inside the next one.
            QTest::qSleep(int(random->bounded(lastMs)));
            // Proves that the kill interrupts a live child and not one that had already returned
            // on an error.
            QCOMPARE(child.state(), QProcess::Running);
            child.kill();
            QVERIFY(child.waitForFinished(10000));

            RepairUploadFolder(app_->context().books(), home(), app_->context().till().shownName(),
                               app_->context().log());
            checkAgreement();
            // A failed check inside checkAgreement returns from that function alone. Without this
            // test the loop would go on killing children on books already known to disagree.
            if (QTest::currentTestFailed()) {
                qWarning() << "after kill" << kill + 1;
                return;
            }
        }
        const int recorded =
            FirstValue(app_->context().books(),
                       QStringLiteral("SELECT COUNT(*) FROM 銷項 WHERE 狀態<>'空白'"))
                .toInt();
        // More may be recorded than were counted, since a child can commit an invoice before the
        // parent has read its "done". Fewer would mean a finished invoice was lost.
        QVERIFY2(
            recorded >= finished,
            qPrintable(QStringLiteral("%1 recorded of %2 finished").arg(recorded).arg(finished)));
    }
};

// Written out instead of using QTEST_MAIN because the executable has two roles. The child's
// arguments must be dealt with before qExec, which would take them for test options.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() == 4 && arguments.at(1) == u"--issue-until-killed") {
        return IssueAndVoidUntilKilled(arguments.at(2), arguments.at(3));
    }
    EInvoiceCrashTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_einvoicecrash.moc"
