/*
 * Checks how the upload state of each e-invoice message is worked out from the message files, the
 * platform's replies and the books, and how that state reaches the windows. The helpers write
 * message and reply files into temporary folders. The tests then make a reading of them, through
 * ReadUploadStatus at a fixed time or through an UploadWatcher in the background, and compare
 * states, reasons, counts and problems. Later tests also delete the files, to show that states
 * stored in the books outlive them. Folders, settings and books must be in place before a reading
 * starts, because a reading sees just what exists then.
 */
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include "app/mainwindow.h"
#include "book/blankbox.h"
#include "common/gui/messagebox.h"
#include "common/gui/reportlist.h"
#include "core/settings.h"
#include "db/database.h"
#include "einvoice/clientfolders.h"
#include "einvoice/einvoicesettings.h"
#include "einvoice/gui/einvoicesettingsdialog.h"
#include "einvoice/gui/uploadstatusdialog.h"
#include "einvoice/messages.h"
#include "einvoice/uploadfolder.h"
#include "einvoice/uploadstatus.h"
#include "einvoice/uploadwatcher.h"
#include "einvoice_testkit.h"
#include "fixture.h"
#include "invoicesample.h"
#include "issuing/gui/invoicescreen.h"
#include "issuing/recording.h"
#include "reports/invoicesearch.h"

using namespace einvoicetest;

namespace {

// Passed to ReadUploadStatus as the present, so that ages and deadlines come out the same whenever
// the tests run. The folder names and issue dates below are chosen around this moment; moving it
// shifts which messages count as late.
const QDateTime kNow(QDate(2026, 12, 15), QTime(10, 0));

// The modification time is set by hand because a file just written would carry the real clock's
// time, which has no relation to kNow. The default of one hour before kNow keeps a waiting file
// under the two hours after which its reason text changes. A failed open marks the test as failed
// but returns from this helper alone, so the caller carries on.
void Write(const QString& path, const QByteArray& bytes,
           const QDateTime& modified = kNow.addSecs(-3600)) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.setFileTime(modified, QFileDevice::FileModificationTime);
}

// Starts from the sample invoice and changes just what the tests vary, so the amounts still agree
// with the lines. With consumer set the buyer is replaced, and the invoice then falls under the
// two-day limit instead of the seven days of a business buyer. The nine o'clock time matters
// little, as lateness is counted in days.
EInvoice Invoice(const QString& number, const QDate& date, bool consumer = false) {
    EInvoice invoice = ExampleInvoice();
    invoice.number = number;
    invoice.issued = QDateTime(date, QTime(9, 0));
    if (consumer) invoice.buyer = {QStringLiteral("0000000000"), QStringLiteral("1234"), {}};
    return invoice;
}

QByteArray ProcessResult(const QString& version, const QString& type, const QString& code,
                         const QString& number, const QString& date) {
    // All five values go into a single arg() call, which fills the markers in one pass; a value
    // that itself contained "%1" would not be replaced again. %2 and %3 each stand in two places
    // and are filled in both.
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<ProcessResult xmlns=\"urn:GEINV:ProcessResult:%1\">"
               "<RoutingInfo><From><PartyId>A</PartyId></From></RoutingInfo>"
               "<MessageInfo><Id>4.1-%2-20261214-091500123-x</Id><Size>1</Size>"
               "<MessageType>%2</MessageType><Service>S</Service><Action>A</Action></MessageInfo>"
               "<Result><Info><Code>%3</Code><Description>reply %3</Description>"
               "<Parameter0>%4</Parameter0><Parameter1>%5</Parameter1></Info></Result>"
               "</ProcessResult>")
        .arg(version, type, code, number, date)
        .toUtf8();
}

// The schema's shape: Result/Good/Invoices/Invocie, dates yyyyMMdd.
QByteArray SchemaSummary(const QString& good, const QString& failed) {
    // The total of 2 matches one good and one failed invoice. The counts must agree, since a
    // summary whose counts do not is reported as a problem instead of being read. The element name
    // Invocie is spelled this way on purpose.
    return QStringLiteral(
               "<SummaryResult xmlns=\"urn:GEINV:SummaryResult:3.0\"><DetailList><Message>"
               "<Info><Id>x</Id><Size>1</Size><MessageType>F0401</MessageType></Info>"
               "<Result><Total><Count>2</Count></Total>"
               "<Good><Count>1</Count><Invoices><Invocie><ReferenceNumber>%1</ReferenceNumber>"
               "<InvoiceDate>20261214</InvoiceDate></Invocie></Invoices></Good>"
               "<Failed><Count>1</Count><Invoices><Invocie><ReferenceNumber>%2</ReferenceNumber>"
               "<InvoiceDate>20261214</InvoiceDate></Invocie></Invoices></Failed>"
               "</Result></Message></DetailList></SummaryResult>")
        .arg(good, failed)
        .toUtf8();
}

// The shape seen in practice: ResultType/<bucket>/ResultDetailType, Invoice, dates with dashes.
QByteArray PracticeSummary(const QString& good, int total) {
    // The total is left to the caller so that it can be made to disagree: 1 matches one good and
    // no failed invoice, while 5 makes a well-formed summary that has to be reported. Chained
    // arg() calls fill the lowest marker first, so good goes to %1 and total to %2 although %2
    // comes earlier in the text.
    return QStringLiteral(
               "<SummaryResult xmlns=\"urn:GEINV:SummaryResult:4.0\"><DetailList><Message>"
               "<Info><MessageType>F0401</MessageType></Info><ResultType>"
               "<Total><ResultDetailType><Count>%2</Count></ResultDetailType></Total>"
               "<Good><ResultDetailType><Count>1</Count><Invoices><Invoice>"
               "<ReferenceNumber>%1</ReferenceNumber><InvoiceDate>2026-12-14</InvoiceDate>"
               "</Invoice></Invoices></ResultDetailType></Good>"
               "<Failed><ResultDetailType><Count>0</Count></ResultDetailType></Failed>"
               "</ResultType></Message></DetailList></SummaryResult>")
        .arg(good)
        .arg(total)
        .toUtf8();
}

// A ProcessResult as the client files it (RoutingInfo, MessageInfo, one Info per reply): each
// info is code, description, number, date.
QByteArray ClientProcessResult(const QString& id, const QString& type,
                               const QList<QStringList>& infos) {
    // Info elements are joined first and put into the frame as one piece, so a single reply can
    // carry several of them. An empty list gives an empty Result.
    QString result;
    for (const QStringList& info : infos) {
        result += QStringLiteral("<Info><Code>%1</Code><Description>%2</Description>")
                      .arg(info.at(0), info.at(1));
        // An info without a number leaves both parameters out altogether instead of writing them
        // empty. That is the form of an error for a whole package, which names no invoice. The
        // fourth entry is read just in the other case, so it must be there whenever a number is
        // given.
        if (!info.at(2).isEmpty()) {
            result += QStringLiteral("<Parameter0>%1</Parameter0><Parameter1>%2</Parameter1>")
                          .arg(info.at(2), info.at(3));
        }
        result += QStringLiteral("</Info>");
    }
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<ProcessResult xmlns=\"urn:GEINV:ProcessResult:4.0\"><RoutingInfo>"
               "<From><PartyId>EINVOICE</PartyId></From><FromVAC><RoutingId>EINVOICE</RoutingId>"
               "</FromVAC><To><PartyId>12345675</PartyId></To><ToVAC><RoutingId>12345675"
               "</RoutingId></ToVAC></RoutingInfo>"
               "<MessageInfo><Id>%1</Id><Size>1</Size><MessageType>%2</MessageType>"
               "<Service>S</Service><Action>A</Action></MessageInfo><Result>%3</Result>"
               "</ProcessResult>")
        .arg(id, type, result)
        .toUtf8();
}

// A daily SummaryResult in the schema's form: per message type, the good and the failed
// (number, date yyyy-MM-dd).
QByteArray ClientSummary(const QList<std::tuple<QString, QStringList, QStringList>>& messages) {
    QString body;
    // Takes a flat list of number, date, number, date. Two entries give a count of 1 and one
    // Invoices element; an empty list gives a count of 0 and none. The loop needs a full pair, so
    // an odd last entry is dropped, in step with the integer division in the count.
    const auto bucket = [](const char* name, const QStringList& invoices) {
        QString text = QStringLiteral("<%1><Count>%2</Count>")
                           .arg(QLatin1String(name))
                           .arg(invoices.size() / 2);
        for (qsizetype i = 0; i + 1 < invoices.size(); i += 2) {
            text += QStringLiteral(
                        "<Invoices><Invocie><ReferenceNumber>%1</ReferenceNumber>"
                        "<InvoiceDate>%2</InvoiceDate></Invocie></Invoices>")
                        .arg(invoices.at(i), invoices.at(i + 1));
        }
        return text + QStringLiteral("</%1>").arg(QLatin1String(name));
    };
    // The total comes from both lists, so it agrees with the two buckets: one good pair and one
    // failed pair are (2 + 2) / 2 = 2. Computing it here keeps callers from building a summary
    // that would be rejected for its counts.
    for (const auto& [type, good, failed] : messages) {
        body += QStringLiteral(
                    "<Message><Info><Id>4.1-%1-20261215-020000000-s</Id><Size>1</Size>"
                    "<MessageType>%1</MessageType><Service>S</Service><Action>A"
                    "</Action></Info><Result><Total><Count>%2</Count></Total>")
                    .arg(type)
                    .arg((good.size() + failed.size()) / 2) +
                bucket("Good", good) + bucket("Failed", failed) +
                QStringLiteral("</Result></Message>");
    }
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<SummaryResult xmlns=\"urn:GEINV:SummaryResult:4.0\"><RoutingInfo>"
               "<From><PartyId>EINVOICE</PartyId></From><FromVAC><RoutingId>EINVOICE</RoutingId>"
               "</FromVAC><To><PartyId>12345675</PartyId></To><ToVAC><RoutingId>12345675"
               "</RoutingId></ToVAC></RoutingInfo><DetailList>%1</DetailList></SummaryResult>")
        .arg(body)
        .toUtf8();
}

// Looks up by type and number together, because an invoice and its void share one number. Returns
// the first match or null, so callers check the result before using it. The pointer leads into
// reading.statuses and is good only while that reading exists unchanged.
const UploadStatus* Find(const UploadReading& reading, const QString& type, const QString& number) {
    for (const UploadStatus& s : reading.statuses) {
        if (s.messageType == type && s.number == number) return &s;
    }
    return nullptr;
}

}  // namespace

// Qt Test runs each private slot as a test of its own, and a slot with the same name plus _data
// supplies its rows. The static helper at the end is no slot, so it runs only where it is called.
// The tests share no state: each makes its own temporary folders and, where needed, its own books.
class UploadStatusTest : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    // Puts a message in every state into one client tree and reads them all at once, so that a
    // reply credited to the wrong message would show. A file's folder gives its stage: SRC is
    // waiting, BAK/date/hour is sent, ERR is refused. Replies and summaries then settle some of
    // the sent ones.
    void statusPerMessageFromTheClientsFolders() {
        QTemporaryDir dir;
        const QString home = dir.filePath(QStringLiteral("client"));
        const QString results = dir.filePath(QStringLiteral("unpack"));
        const QString f0401 = home + QStringLiteral("/UpCast/B2SSTORAGE/F0401/");
        const QDate day(2026, 12, 14);

        // Waiting: one fresh, one consumer invoice past its two days.
        Write(f0401 + QStringLiteral("SRC/a.xml"),
              F0401Xml(Invoice(QStringLiteral("AA00000001"), QDate(2026, 12, 15), true)));
        // Issued on the 12th, its two days end on the 14th, so on the 15th it is late while still
        // waiting. The invoice above was issued on the 15th and is not.
        Write(f0401 + QStringLiteral("SRC/b.xml"),
              F0401Xml(Invoice(QStringLiteral("AA00000012"), QDate(2026, 12, 12), true)));
        // Sent, then answered: accepted (4.0) and refused (3.0).
        Write(f0401 + QStringLiteral("BAK/20261214/09/c.xml"),
              F0401Xml(Invoice(QStringLiteral("AA00000002"), day)));
        Write(f0401 + QStringLiteral("BAK/20261214/09/d.xml"),
              F0401Xml(Invoice(QStringLiteral("AA00000003"), day)));
        Write(results + QStringLiteral("/BAK/ProcessResult/2026121409/r1.xml"),
              ProcessResult(QStringLiteral("4.0"), QStringLiteral("F0401"), QStringLiteral("00000"),
                            QStringLiteral("AA00000002"), QStringLiteral("20261214")));
        // This reply lies two folders deeper than the first and has no file extension. It must
        // still be found, or AA00000003 would be left without its refusal.
        Write(results + QStringLiteral("/BAK/ProcessResult/2026121409/sub/deeper/r2"),
              ProcessResult(QStringLiteral("3.0"), QStringLiteral("F0401"), QStringLiteral("E0103"),
                            QStringLiteral("AA00000003"), QStringLiteral("20261214")));
        // Sent two hours ago, with a refusal for the same number on another date that is not its.
        Write(f0401 + QStringLiteral("BAK/20261215/08/e.xml"),
              F0401Xml(Invoice(QStringLiteral("AA00000004"), day)));
        Write(results + QStringLiteral("/BAK/ProcessResult/r3.xml"),
              ProcessResult(QStringLiteral("4.0"), QStringLiteral("F0401"), QStringLiteral("E0103"),
                            QStringLiteral("AA00000004"), QStringLiteral("20261213")));
        // Sent two days ago without a reply; a business buyer's seven days are not over.
        Write(f0401 + QStringLiteral("BAK/20261213/08/f.xml"),
              F0401Xml(Invoice(QStringLiteral("AA00000005"), QDate(2026, 12, 13))));
        // Refused by the client: one our checks explain, one they do not.
        EInvoice bad = Invoice(QStringLiteral("AA00000006"), day);
        // The lines still add up to 3399, so a sales amount of 3000 gives the program's own check
        // a difference to name. The message below is left consistent, and its reason has to say
        // that the check found nothing.
        bad.salesAmount = 3000;
        bad.totalAmount = 3170;
        Write(f0401 + QStringLiteral("ERR/20261215/07/g.xml"), F0401Xml(bad));
        Write(f0401 + QStringLiteral("ERR/20261215/07/h.xml"),
              F0401Xml(Invoice(QStringLiteral("AA00000007"), day)));
        // Daily summaries in both shapes.
        for (const char* n : {"AA00000008", "AA00000009", "AA00000010"}) {
            // These three are sent without any ProcessResult, so their state can come only from
            // the summaries below. The files have no extension either.
            Write(f0401 + QStringLiteral("BAK/20261214/09/") + QLatin1String(n),
                  F0401Xml(Invoice(QLatin1String(n), day)));
        }
        // The first summary is recognisable by its name, the second, called just "y", only by its
        // content. Their dates are written 20261214 and 2026-12-14, and both must match invoices
        // of the same day.
        Write(results + QStringLiteral("/BAK/SummaryResult/x-Final.SummaryResult"),
              SchemaSummary(QStringLiteral("AA00000008"), QStringLiteral("AA00000009")));
        Write(results + QStringLiteral("/BAK/SummaryResult/y"),
              PracticeSummary(QStringLiteral("AA00000010"), 1));
        // A void waiting in its own drop folder, a blank-number message sent.
        Write(home + QStringLiteral("/UpCast/B2SSTORAGE/F0501/SRC/v.xml"),
              F0501Xml({QStringLiteral("AA00000002"), day, QStringLiteral("87654322"),
                        QStringLiteral("12345675"), kNow.addSecs(-600), QStringLiteral("退貨")}));
        // A blank-number message has no invoice number, so the reading gives it one made of the
        // track, the year and the period's last month: AA, 115 and 12 become AA11512, the key
        // looked up below.
        Write(home + QStringLiteral("/UpCast/B2PMESSAGE/E0402/BAK/20261215/09/blank.xml"),
              E0402Xml({QStringLiteral("12345675"),
                        QStringLiteral("115"),
                        QStringLiteral("11-12"),
                        QStringLiteral("AA"),
                        {{QStringLiteral("00000020"), QStringLiteral("00000049")}}}));
        // Files that are not results, and one that claims to be but is cut short.
        Write(results + QStringLiteral("/log.txt"), "not xml at all");
        // The first 200 bytes end before the Result element, so neither the code nor the invoice
        // number is in the file. AA00000001 must therefore stay waiting instead of being taken as
        // accepted.
        Write(results + QStringLiteral("/BAK/ProcessResult/cut.ProcessResult"),
              ProcessResult(QStringLiteral("4.0"), QStringLiteral("F0401"), QStringLiteral("00000"),
                            QStringLiteral("AA00000001"), QStringLiteral("20261215"))
                  .left(200));

        // What the books say was sent. AA00000002 also has files, and its entries must merge with
        // them. AA00000011 and AA00000013 have no file anywhere and so read as failed. Of these
        // two only the invoice is late as well; the void, which has no first date, is not.
        const QList<BookMessage> books{
            {QStringLiteral("F0401"), QStringLiteral("AA00000002"), day, day, false},
            {QStringLiteral("F0501"), QStringLiteral("AA00000002"), {}, day, false},
            {QStringLiteral("F0401"), QStringLiteral("AA00000011"), QDate(2026, 12, 1),
             QDate(2026, 12, 1), true},
            {QStringLiteral("F0501"), QStringLiteral("AA00000013"), {}, QDate(2026, 12, 1), true},
        };
        const UploadReading reading = ReadUploadStatus(books, home, results, kNow);

        struct Expected {
            const char* type;
            const char* number;
            const char* text;
            const char* reasonPart;
        };
        const Expected expected[] = {
            {"F0401", "AA00000001", "待上傳", "還沒有處理"},
            {"F0401", "AA00000012", "待上傳 逾期", ""},
            {"F0401", "AA00000002", "已存證", ""},
            {"F0401", "AA00000003", "失敗", "E0103 發票明細加總與總金額不符 (reply E0103)"},
            {"F0401", "AA00000004", "上傳程式已收下", ""},
            {"F0401", "AA00000005", "待回覆", "未收到平台回覆"},
            {"F0401", "AA00000006", "失敗", "明細小計加總3399與銷售額3000不符"},
            {"F0401", "AA00000007", "失敗", "本程式的檢查沒有發現問題"},
            {"F0401", "AA00000008", "已存證", ""},
            {"F0401", "AA00000009", "失敗", "每日摘要列為失敗"},
            {"F0401", "AA00000010", "已存證", ""},
            {"F0401", "AA00000011", "失敗 逾期", "找不到這個訊息檔"},
            {"F0501", "AA00000002", "待上傳", ""},
            {"F0501", "AA00000013", "失敗", "找不到這個訊息檔"},
            // The platform answers no blank-number message: in BAK without an error, it is done.
            {"E0402", "AA11512", "已存證", "沒有錯誤回覆"},
        };
        // An empty reasonPart is contained in every string, so those rows check the state text
        // alone. The null check comes first because the lines after it use the pointer.
        for (const Expected& e : expected) {
            const UploadStatus* s = Find(reading, QLatin1String(e.type), QLatin1String(e.number));
            QVERIFY2(s, e.number);
            QCOMPARE(s->text(), QString::fromUtf8(e.text));
            QVERIFY2(s->reason.contains(QString::fromUtf8(e.reasonPart)), qPrintable(s->reason));
        }
        // Looking up the expected rows would not notice an extra one. The count does, for example
        // when a message known from both the books and a file is listed twice.
        QCOMPARE(reading.statuses.size(), qsizetype(std::size(expected)));
        QVERIFY(Find(reading, QStringLiteral("F0401"), QStringLiteral("AA00000007"))
                    ->reason.contains(QDir::toNativeSeparators(home)));
        // Failures first, each kind of trouble counted once.
        for (qsizetype i = 0; i < 6; ++i)
            QCOMPARE(reading.statuses.at(i).state, UploadState::Failed);
        // The six failures are AA00000003, 06, 07, 09 and 11 and the void of AA00000013. The five
        // waiting are AA00000001, 12, 04 and 05 and the void of AA00000002, so sent messages
        // without an answer count as waiting too. Lateness is counted across both groups:
        // AA00000012 is waiting and late, AA00000011 failed and late. With the four accepted
        // messages this makes the fifteen rows.
        QCOMPARE(reading.failed, 6);
        QCOMPARE(reading.late, 2);
        QCOMPARE(reading.waiting, 5);
        QCOMPARE(UploadSummaryLine(reading),
                 QStringLiteral("電子發票上傳--待處理5筆, 失敗6筆, 逾期2筆"));
        // The cut result file is named; the log beside it is no result file and is left alone.
        QCOMPARE(reading.problems.size(), 1);
        QVERIFY(reading.problems.first().contains(QStringLiteral("cut.ProcessResult")));
        // The screen shows the void's state once an invoice is voided.
        QCOMPARE(InvoiceUploadText(reading, QStringLiteral("AA00000002")),
                 QStringLiteral("作廢待上傳"));
        QCOMPARE(InvoiceUploadText(reading, QStringLiteral("AA00000003")), QStringLiteral("失敗"));
    }

    // The limit is the issue date plus two days for a consumer and plus seven for a business, and
    // the last day still counts. Read on the 15th, a consumer invoice of the 13th is in time and
    // one of the 12th is late; for a business the same border lies between the 8th and the 7th.
    void lateMeansNotSentWithinTheDays_data() {
        QTest::addColumn<QDate>("issued");
        QTest::addColumn<bool>("consumer");
        QTest::addColumn<QString>("sentFolder");  // empty: still waiting in SRC
        QTest::addColumn<bool>("late");
        QTest::newRow("consumer, second day") << QDate(2026, 12, 13) << true << QString() << false;
        QTest::newRow("consumer, third day") << QDate(2026, 12, 12) << true << QString() << true;
        QTest::newRow("business, seventh day") << QDate(2026, 12, 8) << false << QString() << false;
        QTest::newRow("business, eighth day") << QDate(2026, 12, 7) << false << QString() << true;
        // For a sent message the date in the folder name decides, not the day of the reading.
        // Issued on the 10th, the last day is the 12th: hour 23 of the 12th is in time, hour 00 of
        // the 13th is late. The file's own modification time is on the 15th in both rows and must
        // not be used.
        QTest::newRow("sent on the last day")
            << QDate(2026, 12, 10) << true << QStringLiteral("20261212/23") << false;
        QTest::newRow("sent a day late")
            << QDate(2026, 12, 10) << true << QStringLiteral("20261213/00") << true;
    }
    void lateMeansNotSentWithinTheDays() {
        QFETCH(QDate, issued);
        QFETCH(bool, consumer);
        QFETCH(QString, sentFolder);
        QFETCH(bool, late);
        QTemporaryDir dir;
        const QString folder =
            dir.path() + QStringLiteral("/UpCast/B2SSTORAGE/F0401/") +
            (sentFolder.isEmpty() ? QStringLiteral("SRC") : QStringLiteral("BAK/") + sentFolder);
        Write(folder + QStringLiteral("/m.xml"),
              F0401Xml(Invoice(QStringLiteral("AB00000001"), issued, consumer)));
        // With no book messages and no result folder the one file is the only source, so exactly
        // one status may come out and its late flag depends on nothing else.
        const UploadReading reading = ReadUploadStatus({}, dir.path(), QString(), kNow);
        QCOMPARE(reading.statuses.size(), 1);
        QCOMPARE(reading.statuses.first().late, late);
    }

    // A file counts as a result either by its name or by its root element, and then it must be
    // readable. The first two rows have no usable content and are caught by name; the last two are
    // called plain .xml and are caught by what is inside. The summary is valid XML, but its total
    // of 5 does not match one good and no failed invoice.
    void unreadableResultFilesAreReported_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("name");
        QTest::newRow("empty, named as a result")
            << QByteArray() << QStringLiteral("a.ProcessResult");
        // The length is given because the bytes begin with a zero; without it QByteArray would
        // stop there and this row would repeat the empty one.
        QTest::newRow("binary, named as a result")
            << QByteArray("\x00\x01\x02\xff", 4) << QStringLiteral("b-Final.SummaryResult");
        QTest::newRow("result root, broken inside")
            << QByteArray("<ProcessResult xmlns=\"urn:GEINV:ProcessResult:4.0\"><Result><Info>")
            << QStringLiteral("c.xml");
        QTest::newRow("summary whose counts disagree")
            << PracticeSummary(QStringLiteral("AA00000010"), 5) << QStringLiteral("d.xml");
    }
    // The two SummaryResult cases also lie below a ProcessResult folder, so the folder's name must
    // not decide how a file is treated. One problem is expected for each file, and it has to name
    // the file so that the operator can find it.
    void unreadableResultFilesAreReported() {
        QFETCH(QByteArray, content);
        QFETCH(QString, name);
        QTemporaryDir dir;
        Write(dir.filePath(QStringLiteral("ProcessResult/20261215/09/") + name), content);
        const UploadReading reading = ReadUploadStatus({}, QString(), dir.path(), kNow);
        QCOMPARE(reading.problems.size(), 1);
        QVERIFY(reading.problems.first().contains(name));
    }

    // The client's replies where it files them: a whole-package error reaches the invoices of
    // its hour, a void is accepted by its number, replies it could not verify are listed apart;
    // the states seen are kept in the books, and its cleaning of old files changes none of them.
    void clientRepliesAndKeptStates_data() { AddEngineRows(); }
    void clientRepliesAndKeptStates() {
        // Supplies the engine variable used on the next line. The test runs once for each database
        // engine row, since keeping states depends on SQL that must work on all of them.
        QFETCH_ENGINE();
        TestAppFolder app(engine);
        QTemporaryDir dir;
        const QString home = dir.path();
        const QString f0401 = home + QStringLiteral("/UpCast/B2SSTORAGE/F0401/BAK/");
        const QString unpack = home + QStringLiteral("/Unpack/");
        const QDate day(2026, 12, 14);
        Write(f0401 + QStringLiteral("20261214/09/p1.xml"),
              F0401Xml(Invoice(QStringLiteral("AB00000001"), day)));
        Write(f0401 + QStringLiteral("20261214/09/p2.xml"),
              F0401Xml(Invoice(QStringLiteral("AB00000002"), day)));
        Write(f0401 + QStringLiteral("20261214/10/p3.xml"),
              F0401Xml(Invoice(QStringLiteral("AB00000003"), day)));
        Write(home + QStringLiteral("/UpCast/B2SSTORAGE/F0501/BAK/20261215/08/v.xml"),
              F0501Xml({QStringLiteral("AB00000003"), day, QStringLiteral("87654322"),
                        QStringLiteral("12345675"), QDateTime(QDate(2026, 12, 15), QTime(8, 5)),
                        QStringLiteral("退貨")}));
        // The id carries the time the package was made, 2026-12-14 at 09:15. That ties the error
        // to the folder 20261214/09, so AB00000001 and AB00000002 fail with it while AB00000003,
        // sent in hour 10, is left alone.
        const QString id = QStringLiteral("4.1-F0401-20261214-091500123-0c6b7a");
        Write(unpack + QStringLiteral("BAK/ProcessResult/20261214/11/") + id +
                  QStringLiteral("ProcessResult"),
              ClientProcessResult(
                  id, QStringLiteral("F0401"),
                  {{QStringLiteral("E0305"), QStringLiteral("簽章驗證失敗"), {}, {}}}));
        // A package error of an hour that sent nothing names no invoice of the shop's.
        const QString stray = QStringLiteral("4.1-F0401-20261201-081500123-77aa01");
        // Nothing was sent in the hour 20261201/08, so this error has no message to go to. It has
        // to appear among the problems instead of being dropped or given to some other invoice.
        Write(unpack + QStringLiteral("BAK/ProcessResult/20261201/09/") + stray +
                  QStringLiteral("ProcessResult"),
              ClientProcessResult(stray, QStringLiteral("F0401"),
                                  {{QStringLiteral("E0305"), QString(), {}, {}}}));
        // The void is listed under the invoice's date, not the day it was voided.
        Write(unpack + QStringLiteral("BAK/SummaryResult/20261215/02/s-Final.SummaryResult"),
              ClientSummary({{QStringLiteral("F0401"),
                              {QStringLiteral("AB00000003"), QStringLiteral("2026-12-14")},
                              {QStringLiteral("AB00000002"), QStringLiteral("2026-12-14")}},
                             {QStringLiteral("F0501"),
                              {QStringLiteral("AB00000003"), QStringLiteral("2026-12-14")},
                              {QStringLiteral("AB00000009"), QStringLiteral("2026-12-14")}}}));
        // Not verified by the client: never read as an answer.
        Write(unpack + QStringLiteral("ERR/ProcessResult/20261214/11/x.ProcessResult"),
              ClientProcessResult(QStringLiteral("4.1-F0401-20261214-101500123-ff"),
                                  QStringLiteral("F0401"),
                                  {{QStringLiteral("00000"), QString(),
                                    QStringLiteral("AB00000001"), QStringLiteral("20261214")}}));

        const QList<BookMessage> books{
            {QStringLiteral("F0401"), QStringLiteral("AB00000001"), day, day, false},
            {QStringLiteral("F0401"), QStringLiteral("AB00000002"), day, day, false},
            {QStringLiteral("F0401"), QStringLiteral("AB00000003"), day, day, false},
            {QStringLiteral("F0501"), QStringLiteral("AB00000003"), {}, day, false},
        };
        const auto states = [](const UploadReading& reading) {
            QStringList texts;
            for (const char* n : {"AB00000001", "AB00000002", "AB00000003"}) {
                const UploadStatus* s = Find(reading, QStringLiteral("F0401"), QLatin1String(n));
                texts << (s ? s->text() + u'|' + s->reason : QStringLiteral("<none>"));
            }
            const UploadStatus* v =
                Find(reading, QStringLiteral("F0501"), QStringLiteral("AB00000003"));
            texts << (v ? v->text() : QStringLiteral("<none>"));
            return texts;
        };
        // The package error reaches the first two invoices with the same reason, and the message
        // id stands in it. The third invoice and its void are accepted through the summary, so
        // their reasons stay empty.
        const QStringList expected{
            QStringLiteral("失敗|平台回覆: E0305 XML內容檢核失敗 (整包錯誤, 訊息 ") + id +
                QStringLiteral(" 簽章驗證失敗)"),
            // Listed as failed by the summary too, it keeps the reply that says why.
            QStringLiteral("失敗|平台回覆: E0305 XML內容檢核失敗 (整包錯誤, 訊息 ") + id +
                QStringLiteral(" 簽章驗證失敗)"),
            QStringLiteral("已存證|"), QStringLiteral("已存證")};
        // The setting may name the unpack folder or its BAK; the default is the BAK.
        for (const QString& folder : {unpack, unpack + QStringLiteral("BAK")}) {
            const UploadReading reading = ReadUploadStatus(books, home, folder, kNow);
            QCOMPARE(states(reading), expected);
            // The ERR folder is a neighbour of BAK, so it must be found even when the setting
            // names BAK itself. The full path is compared because the operator needs it to look at
            // the file.
            QCOMPARE(reading.unverified,
                     QStringList{unpack +
                                 QStringLiteral("ERR/ProcessResult/20261214/11/x.ProcessResult")});
            QCOMPARE(reading.problems.size(), 1);
            QVERIFY2(reading.problems.first().startsWith(
                         QStringLiteral("處理結果沒有指出是哪一張發票: ")) &&
                         reading.problems.first().contains(stray),
                     qPrintable(reading.problems.first()));
        }
        // With an empty result folder setting the place is derived from the client's home, here
        // its Unpack/BAK.
        QCOMPARE(ClientVerifiedFolder(UploadSettings(home, QString())),
                 unpack + QStringLiteral("BAK"));

        // Kept, then the client cleans its files: the states stand.
        const UploadReading first = ReadUploadStatus(books, home, unpack, kNow);
        Db db(app.context().books());
        // Four states are settled: two failures, one accepted invoice and its accepted void. The
        // second call has a later date but the same states and must add no rows, so the count
        // stays at 4; a reading repeated daily would otherwise fill the table.
        KeepSettledStates(db, first, QStringLiteral("115-12-15"));
        KeepSettledStates(db, first, QStringLiteral("115-12-16"));  // kept once
        QSqlQuery rows = db.exec(QStringLiteral("SELECT COUNT(*) FROM 上傳結果"));
        QVERIFY(rows.next());
        QCOMPARE(rows.value(0).toInt(), 4);
        QVERIFY(QDir(unpack).removeRecursively());
        QVERIFY(QDir(home + QStringLiteral("/UpCast")).removeRecursively());
        const QDateTime later = kNow.addDays(30);
        // Both file trees are gone, so the states can come only from the books. The kept states
        // are asked for from kFollowedDays before the day of this reading, not before kNow; the
        // four kept in December must still be inside that span thirty days later.
        const UploadReading cleaned =
            ReadUploadStatus(books, home, unpack, later,
                             KeptSettledStates(db, later.date().addDays(-kFollowedDays)));
        // A month on, the failures are late too.
        QStringList expectedLater = expected;
        // Only failed rows become late; an accepted one stays accepted however old it is. The bar
        // in the pattern ties the replacement to the end of the state text, so a reason containing
        // the same word would not be changed.
        expectedLater.replaceInStrings(QStringLiteral("失敗|"), QStringLiteral("失敗 逾期|"));
        QCOMPARE(states(cleaned), expectedLater);
        // Without what the books kept, the same invoices would read as lost.
        QVERIFY(states(ReadUploadStatus(books, home, unpack, later))
                    .at(2)
                    .contains(QStringLiteral("找不到")));
    }

    // A client whose storage and message folders were moved: the messages go there and are
    // followed there; one left in SRC for hours says why it may not be picked up.
    void clientFoldersSetApart() {
        TestAppFolder app;
        QTemporaryDir home, storage, message;
        // The setting is checked before it is saved: a storage folder that does not exist is
        // refused with a text for the operator, and an empty string means the record is
        // acceptable.
        EInvoiceSettingsRecord s = UploadSettings(home.path(), QString());
        s.StorageFolder = storage.filePath(QStringLiteral("gone"));
        QCOMPARE(EInvoiceSettingsRefusal(s, app.context().settings()),
                 QStringLiteral("請選擇存在的存證上傳目錄, 或讓它空白"));
        s.StorageFolder = storage.path();
        s.MessageFolder = message.path();
        QCOMPARE(EInvoiceSettingsRefusal(s, app.context().settings()), QString());
        QCOMPARE(app.context().saveEInvoice(s), QString());
        const EInvoiceSettingsRecord loaded = app.reloadContext().eInvoice();
        QCOMPARE(loaded.StorageFolder, storage.path());
        QCOMPARE(loaded.MessageFolder, message.path());
        // Each kind of message follows its own folder: F0401 goes below the storage folder and
        // E0402 below the message folder, with the type and SRC added directly. Without folders of
        // their own the path is built from the client's home and has UpCast/B2SSTORAGE in between.
        const UploadHome upload = UploadHomeOf(loaded);
        QCOMPARE(MessageDropFolder(upload, QStringLiteral("F0401")),
                 storage.filePath(QStringLiteral("F0401/SRC")));
        QCOMPARE(MessageDropFolder(upload, QStringLiteral("E0402")),
                 message.filePath(QStringLiteral("E0402/SRC")));
        QCOMPARE(MessageDropFolder(UploadHomeOf(UploadSettings(home.path(), QString())),
                                   QStringLiteral("F0401")),
                 home.filePath(QStringLiteral("UpCast/B2SSTORAGE/F0401/SRC")));

        QString error;
        const QString written =
            WriteMessageFile(upload, app.context().till().shownName(), QStringLiteral("F0401"),
                             QStringLiteral("AC00000001"),
                             F0401Xml(Invoice(QStringLiteral("AC00000001"), kNow.date())), &error);
        QCOMPARE(written, storage.filePath(QStringLiteral("F0401/SRC/F0401_AC00000001.xml")));
        QFile file(written);
        // ReadWrite keeps the content, whereas WriteOnly alone would cut the file to nothing and
        // leave no invoice to find. The file has to be open for its time to be set.
        QVERIFY(file.open(QIODevice::ReadWrite));
        // WriteMessageFile leaves the real clock's time on the file. Three hours before kNow puts
        // it past the two-hour mark at which the reason begins to explain why it may not be picked
        // up, without making the invoice late.
        file.setFileTime(kNow.addSecs(-3 * 3600), QFileDevice::FileModificationTime);
        file.close();
        const UploadReading reading = ReadUploadStatus({}, upload, QString(), kNow);
        const UploadStatus* waiting =
            Find(reading, QStringLiteral("F0401"), QStringLiteral("AC00000001"));
        QVERIFY(waiting);
        QCOMPARE(waiting->text(), QStringLiteral("待上傳"));
        QVERIFY2(waiting->reason.contains(QStringLiteral("已放了2小時以上")),
                 qPrintable(waiting->reason));
        // The client's home must stay empty: with both folders moved, a stray UpCast folder there
        // would mean that some message went to the old place.
        QVERIFY(QDir(home.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
    }

    // The books, the client's folders and the screens together: an issued invoice the platform
    // refused, one whose message is nowhere, a void still waiting.
    // A reading that cannot be made says why in the window, rather than "讀取中..." for good.
    void windowSaysWhyNothingWasRead() {
        TestAppFolder app;
        UploadWatcher watcher(app.context());
        // Opens a new dialog for each call, so the label shows what the watcher knows at that
        // moment and not what an earlier window showed.
        const auto summary = [&watcher] {
            UploadStatusDialog dialog(&watcher);
            return dialog.findChild<QLabel*>(QStringLiteral("UploadStatusSummary"))->text();
        };
        QVERIFY(summary().contains(QStringLiteral("尚未設定上傳程式目錄或處理結果目錄")));
        // Each watcher has its own reading: one that has not read yet knows nothing.
        const UploadWatcher fresh(app.context());
        QVERIFY(fresh.latest().problems.isEmpty());

        QTemporaryDir client;
        EInvoiceSettingsRecord s;
        s.UploadFolder = client.path();
        // Saved settings start a reading of the folders they name; the books go once it is done.
        QSignalSpy read(&watcher, &UploadWatcher::updated);
        QCOMPARE(app.context().saveEInvoice(s), QString());
        // Waits for the reading to finish before the books are taken away, so that the failure
        // below belongs to a later attempt and not to this one.
        QTRY_COMPARE(read.count(), 1);
        QVERIFY(app.removeBooksFile());
        // A folder now stands where the books file was, so nothing there can be opened as a
        // database.
        QVERIFY(QDir().mkdir(app.context().books().location));
        const QString shown = summary();
        QVERIFY2(shown.startsWith(QStringLiteral("電子發票上傳--")) &&
                     !shown.contains(QStringLiteral("讀取中")),
                 qPrintable(shown));
    }

    // Follows two issued invoices through the whole program: WW12345678, which the platform
    // refused, and WW12345679, which has no message file. Settings and folders come first, because
    // the main window starts its own reading when it is created and what it logs depends on them.
    void shownInTheWindowOnTheScreenAndInTheSearch() {
        TestAppFolder app;
        QTemporaryDir client, unpack;
        AppSettingsRecord settings = app.context().settings();
        settings.MyBusinessNumber = QStringLiteral("12345675");
        QCOMPARE(app.context().saveSettings(settings), QString());
        {
            // The block closes this connection before the invoices are recorded through the
            // context.
            Db db(app.context().books());
            // Three numbers are made, 12345678 to 12345680. Two are issued below and the last
            // stays blank, which the search at the end needs.
            GenerateBox(db, MakeBlankBox("115", "11-12", "WW", "12345678", 3, true));
            Allocate(app.context().books(), "115", "11-12", "WW", "12345650", "12345699");
        }
        for (const char* number : {"12345678", "12345679"}) {
            InvoiceSnapshot invoice = SampleInvoice();
            invoice.number = QLatin1String(number);
            invoice.randomCode = QStringLiteral("0420");
            QVERIFY(RecordPrintedInvoice(app.context(), invoice, nullptr));
        }
        const QDate today(2026, 12, 15);
        // Only WW12345678 gets a message and a reply. The other invoice is known from the books
        // alone and so counts as failed because its file cannot be found.
        Write(client.filePath(QStringLiteral("UpCast/B2SSTORAGE/F0401/BAK/20261215/08/m.xml")),
              F0401Xml(Invoice(QStringLiteral("WW12345678"), today)));
        Write(unpack.filePath(QStringLiteral("BAK/ProcessResult/2026121509/r.xml")),
              ProcessResult(QStringLiteral("4.0"), QStringLiteral("F0401"), QStringLiteral("E0103"),
                            QStringLiteral("WW12345678"), QStringLiteral("20261215")));

        // The result folder is a setting of its own, kept under its own key.
        {
            // The upload folder is saved first, so that the dialog opens with a valid one and the
            // result folder is the only thing it can refuse.
            EInvoiceSettingsRecord s;
            s.UploadFolder = client.path();
            QCOMPARE(app.context().saveEInvoice(s), QString());
            EInvoiceSettingsDialog dialog(app.context());
            dialog.findChild<QLineEdit*>(QStringLiteral("ResultFolder"))
                ->setText(unpack.filePath(QStringLiteral("gone")));
            dialog.findChild<QPushButton*>(QStringLiteral("SaveEInvoice"))->click();
            // value(0) gives an empty entry when no message was shown, so the comparison fails
            // cleanly instead of reading past the end of the list.
            QCOMPARE(MessageBox::takeShown().value(0).text,
                     QStringLiteral("請選擇存在的結果目錄, 或讓它空白"));
            dialog.findChild<QLineEdit*>(QStringLiteral("ResultFolder"))->setText(unpack.path());
            dialog.findChild<QPushButton*>(QStringLiteral("SaveEInvoice"))->click();
            QCOMPARE(app.context().eInvoice().ResultFolder, unpack.path());
            QVERIFY(TestAppFolder::readLines(EInvoiceSettingsPath())
                        .contains(QStringLiteral("結果目錄=") + unpack.path()));
        }

        // Taken anew from the context so that the business number saved earlier is kept. Year,
        // period and track select the box the invoice screen opens on, so they are saved before
        // the window exists.
        settings = app.context().settings();
        settings.CurrentYear = QStringLiteral("115");
        settings.CurrentPeriod = QStringLiteral("11-12");
        settings.CurrentTrack = QStringLiteral("WW");
        QCOMPARE(app.context().saveSettings(settings), QString());
        MainWindow window(app.context());
        auto* log = window.findChild<QPlainTextEdit*>(QStringLiteral("Text10"));
        // The reading runs in the background, so the line appears in the log some time after the
        // window is built. The two failures are the refused and the missing message; neither is
        // late, as both invoices are dated the same day.
        QTRY_VERIFY(log->toPlainText().contains(
            QStringLiteral("電子發票上傳--待處理0筆, 失敗2筆, 逾期0筆")));
        auto* onScreen =
            window.invoiceScreen()->findChild<QLabel*>(QStringLiteral("UploadStatusText"));
        // The screen opens on the next blank number; shown, an issued one carries its status.
        QCOMPARE(onScreen->text(), QString());
        // Setting the text in code does not count as finished editing, so the invoice is loaded by
        // an explicit call on the next lines.
        window.invoiceScreen()
            ->findChild<QLineEdit*>(QStringLiteral("Text24"))
            ->setText(QStringLiteral("12345678"));
        window.invoiceScreen()->LoadCurrentInvoice();
        QCOMPARE(onScreen->text(), QStringLiteral("失敗"));
        // What needs dealing with stands on the screen, and was put before the operator at start.
        QCOMPARE(
            window.invoiceScreen()->findChild<QLabel*>(QStringLiteral("EInvoiceAttention"))->text(),
            QStringLiteral("電子發票上傳失敗2筆 (請看上傳狀態)"));

        criteriaFindsUploadColumn(app.context().books(), window.uploads()->latest());

        QStringList rows, detail;
        // Queued before the click, because the click opens a dialog that holds the test until it
        // is closed. The lambda runs inside the dialog's own event loop, copies out what is shown
        // and rejects the dialog; without that reject the test would hang. The results go into
        // lists outside it because the dialog cannot be checked afterwards.
        QTimer::singleShot(0, &window, [&] {
            auto* dialog = window.findChild<QDialog*>(QStringLiteral("UploadStatus"));
            auto* list = dialog->findChild<ReportList*>(QStringLiteral("UploadStatusList"));
            for (int r = 0; r < list->rowCount(); ++r)
                rows << list->rowTexts(r).mid(0, 5).join(u'|');
            list->selectRow(0);
            detail << dialog->findChild<QPlainTextEdit*>(QStringLiteral("UploadStatusDetail"))
                          ->toPlainText();
            dialog->reject();
        });
        window.findChild<QToolButton*>(QStringLiteral("UploadStatusButton"))->click();
        QCOMPARE(rows, (QStringList{QStringLiteral("發票|WW12345678|115-12-15|失敗|平台回覆: E0103 "
                                                   "發票明細加總與總金額不符 (reply E0103)"),
                                    QStringLiteral("發票|WW12345679|115-12-15|失敗|"
                                                   "上傳目錄中找不到這個訊息檔")}));
        QVERIFY(detail.value(0).contains(QStringLiteral("m.xml")));

        // The client cleans its old files away: the books kept what the platform answered.
        QVERIFY(QDir(client.path()).removeRecursively());
        QVERIFY(QDir(unpack.path()).removeRecursively());
        // The upload folder comes back empty, so the setting still names an existing folder and
        // only the messages are gone.
        QVERIFY(QDir().mkpath(client.path()));
        window.uploads()->refresh();
        // refresh() only starts the reading. Looking at latest() before it is over would show the
        // earlier one, which still had the files, and prove nothing about the books.
        QTRY_VERIFY(!window.uploads()->reading());
        const UploadReading& latest = window.uploads()->latest();
        QCOMPARE(InvoiceUploadText(latest, QStringLiteral("WW12345678")), QStringLiteral("失敗"));
        // Starts as false, so a missing status fails the test just as a lost reason does. The
        // state alone would not be enough: without the kept reply the invoice would also read as
        // failed, but for having no file.
        bool kept = false;
        for (const UploadStatus& s : latest.statuses) {
            if (s.number == u"WW12345678") kept = s.reason.contains(QStringLiteral("E0103"));
        }
        QVERIFY(kept);
    }

  private:
    // Searches with the same reading the window uses and collects number and upload text for each
    // hit. Comparing the whole map also catches a number too many or too few. A failed check
    // returns from this helper only, and the calling test goes on.
    static void criteriaFindsUploadColumn(const Books& books, const UploadReading& uploads) {
        SearchCriteria criteria;
        criteria.by = SearchCriteria::By::Number;
        criteria.text = QStringLiteral("123456");
        QMap<QString, QString> upload;
        for (const QStringList& hit : SearchInvoices(books, criteria, uploads)) {
            upload.insert(hit.at(kHitNumber), hit.at(kHitUpload));
        }
        // A blank number has nothing to upload.
        QCOMPARE(upload,
                 (QMap<QString, QString>{{QStringLiteral("12345678"), QStringLiteral("失敗")},
                                         {QStringLiteral("12345679"), QStringLiteral("失敗")},
                                         {QStringLiteral("12345680"), QString()}}));
    }
};

// Creates the QApplication that the dialogs need and runs the slots. The generated moc file is
// included after it because the class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_MAIN(UploadStatusTest)
#include "test_uploadstatus.moc"
