#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <QApplication>
#include <QProcess>
#include <QtEndian>
#include <QtTest>
#include <atomic>
#include <optional>
#include <thread>
#include <vector>

#include "book/blankbox.h"
#include "einvoice/messages.h"
#include "einvoice/migfields.h"
#include "einvoice/uploadfolder.h"
#include "fixture.h"
#include "invoicesample.h"
#include "invoicescreen_testkit.h"
#include "issuing/recording.h"

// Server books whose server goes away while the program works (stopped as a crash or a restart
// stops it): the operator is told in plain words, nothing of the action reaches the books, and
// the first action after the server is back connects again by itself.

namespace {

const QString kRetry = QStringLiteral("請確認伺服器與網路後再試一次");

// A server of this test's own, stopped and started again by the test script while the shared
// test server stays up for the other tests.
class OwnServer {
  public:
    OwnServer() : conninfo_(script(QStringLiteral("start")).value_or(QString())) {}
    ~OwnServer() { script(QStringLiteral("stop")); }
    OwnServer(const OwnServer&) = delete;
    OwnServer& operator=(const OwnServer&) = delete;

    QString conninfo() const { return conninfo_; }
    bool pause() { return paused_ = script(QStringLiteral("pause")).has_value(); }
    bool resume() {
        if (paused_) paused_ = !script(QStringLiteral("resume")).has_value();
        return !paused_;
    }

  private:
    // What the script printed, or none when it failed.
    std::optional<QString> script(const QString& action) {
        QProcess run;
        run.start(QStringLiteral("bash"),
                  {QStringLiteral(TALVORN_SOURCE_DIR "/scripts/pg-test-server.sh"), action,
                   folder_.path()});
        if (!run.waitForFinished(120000) || run.exitCode() != 0) {
            qWarning("pg-test-server.sh %s: %s", qPrintable(action),
                     run.readAllStandardError().constData());
            return std::nullopt;
        }
        return QString::fromUtf8(run.readAllStandardOutput()).trimmed();
    }

    QTemporaryDir folder_;
    QString conninfo_;
    bool paused_ = false;
};

// A stand-in for the server's socket that passes everything through, except the first COMMIT:
// it cuts that connection either before the COMMIT reaches the server (the transaction is
// undone) or once the server has answered it (the transaction committed, the till never hears),
// and then, for AfterReplyAndGone, lets no connection through any more (the server unreachable).
// Otherwise later connections pass untouched.
class CommitCutter {
  public:
    enum class Cut { BeforeCommit, AfterReply, AfterReplyAndGone };
    CommitCutter(const QString& serverFolder, Cut cut)
        : upstream_(serverFolder + QStringLiteral("/.s.PGSQL.5432")), cut_(cut) {
        listener_ = socket(AF_UNIX, SOCK_STREAM, 0);
        const sockaddr_un address = Address(folder_.path() + QStringLiteral("/.s.PGSQL.5432"));
        bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof address);
        listen(listener_, 16);
        acceptor_ = std::thread([this] { acceptAll(); });
    }
    ~CommitCutter() {
        stopping_ = true;
        shutdown(listener_, SHUT_RDWR);
        close(listener_);
        acceptor_.join();
        for (std::thread& pair : pairs_) pair.join();
    }
    CommitCutter(const CommitCutter&) = delete;
    CommitCutter& operator=(const CommitCutter&) = delete;
    QString folder() const { return folder_.path(); }
    bool cut() const { return done_; }

  private:
    static sockaddr_un Address(const QString& path) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        qstrncpy(address.sun_path, QFile::encodeName(path).constData(), sizeof address.sun_path);
        return address;
    }
    void acceptAll() {
        for (;;) {
            const int client = accept(listener_, nullptr, nullptr);
            if (client < 0) return;
            if (done_ && cut_ == Cut::AfterReplyAndGone) {
                close(client);
                continue;
            }
            const int server = socket(AF_UNIX, SOCK_STREAM, 0);
            const sockaddr_un address = Address(upstream_);
            if (connect(server, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
                close(client);
                close(server);
                continue;
            }
            pairs_.emplace_back([this, client, server] { pass(client, server); });
        }
    }
    // Passes the client's messages on whole, so that a COMMIT is seen as one.
    void pass(int client, int server) {
        QByteArray pending;
        bool started = false;
        bool cutAtReply = false;
        pollfd fds[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
        char buffer[65536];
        while (!stopping_ && poll(fds, 2, 200) >= 0) {
            if (fds[1].revents & (POLLIN | POLLHUP)) {
                const ssize_t got = read(server, buffer, sizeof buffer);
                if (got <= 0 || cutAtReply) break;
                if (write(client, buffer, size_t(got)) != got) break;
            }
            if (!(fds[0].revents & (POLLIN | POLLHUP))) continue;
            const ssize_t got = read(client, buffer, sizeof buffer);
            if (got <= 0) break;
            pending.append(buffer, got);
            bool cutNow = false;
            for (;;) {
                const int head = started ? 1 : 0;
                if (pending.size() < head + 4) break;
                const quint32 length = qFromBigEndian<quint32>(pending.constData() + head);
                if (quint32(pending.size()) < head + length) break;
                const QByteArray message = pending.left(head + qsizetype(length));
                pending.remove(0, message.size());
                started = true;
                const bool commit = head == 1 && message.at(0) == 'Q' &&
                                    message.mid(5).startsWith("COMMIT") && !done_.exchange(true);
                if (commit && cut_ == Cut::BeforeCommit) {
                    cutNow = true;
                    break;
                }
                if (commit) cutAtReply = true;
                if (write(server, message.constData(), size_t(message.size())) != message.size()) {
                    cutNow = true;
                    break;
                }
            }
            if (cutNow) break;
        }
        close(client);
        close(server);
    }

    QTemporaryDir folder_;
    QString upstream_;
    Cut cut_;
    int listener_ = -1;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> done_{false};
    std::thread acceptor_;
    std::vector<std::thread> pairs_;
};

QString StatusOf(const Books& books, const QString& number) {
    Db db(books);
    QSqlQuery row =
        db.exec(QStringLiteral("SELECT 狀態 FROM 銷項 WHERE 字軌='WW' AND 發票八碼=?"), {number});
    return row.next() ? row.value(0).toString() : QString();
}

double CustomerTotal(const Books& books) {
    Db db(books);
    QSqlQuery row = db.exec(QStringLiteral("SELECT COALESCE(SUM(交易統計),0) FROM 客戶"));
    return row.next() ? row.value(0).toDouble() : -1;
}

}  // namespace

class LostConnectionTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<OwnServer> server_;
    std::unique_ptr<TestAppFolder> app_;
    QByteArray sharedServer_;

  private Q_SLOTS:
    void init() {
        REQUIRE_ENGINE(Engine::Server);
        server_ = std::make_unique<OwnServer>();
        QVERIFY(!server_->conninfo().isEmpty());
        sharedServer_ = qgetenv("TALVORN_TEST_PG");
        qputenv("TALVORN_TEST_PG", server_->conninfo().toUtf8());
        app_ = std::make_unique<TestAppFolder>(Engine::Server);
        Db db(app_->context().books());
        QVERIFY(GenerateBox(db, MakeBlankBox("115", "11-12", "WW", "12345678", kBoxSize)));
        db.exec(QStringLiteral("INSERT INTO 客戶 (客戶名稱,客戶統編,交易統計) VALUES (?,?,0)"),
                {QStringLiteral("大華公司"), QStringLiteral("12345676")});
    }
    void cleanup() {
        // The server is up again for the books to be dropped, whatever the test left.
        if (server_) server_->resume();
        app_.reset();
        CloseIdleConnection();
        server_.reset();
        if (!sharedServer_.isEmpty()) qputenv("TALVORN_TEST_PG", sharedServer_);
    }

    // The invoice on the screen is printed while the server is down: nothing prints, the log box
    // says why, the invoice stays; once the server is back the same click records it.
    void printingWaitsForTheServer() {
        QFile port(app_->port(QStringLiteral("LPT1")));
        QVERIFY(port.open(QIODevice::WriteOnly));
        port.close();
        {
            AppSettingsRecord changed = app_->context().settings();
            changed.InvoicePrinter = QStringLiteral("LPT1");
            changed.CashDrawerPort = QStringLiteral("不使用");
            QCOMPARE(app_->context().saveSettings(changed), QString());
        }
        InvoiceScreen screen(app_->context());
        const ScreenControls c{screen};
        screen.show();
        QVERIFY(QTest::qWaitForWindowActive(&screen));
        c.type("Text16", QStringLiteral("12345675"));
        c.type("Text21", QStringLiteral("紙杯"));
        c.type("Text8", QStringLiteral("2"));
        c.type("Text9", QStringLiteral("150"));
        c.type("Text28", QStringLiteral("100"));
        QVERIFY(screen.AddInvoiceItem());
        QCOMPARE(c.items()->rowCount(), 1);

        QVERIFY(server_->pause());
        const int before = c.logBoxLines().size();
        QTest::mouseClick(c.button("Command2"), Qt::LeftButton);
        const QString said = c.loggedMessagesSince(before).join(u'\n');
        QVERIFY2(said.contains(QStringLiteral("列印--無法連線到帳冊伺服器 ")), qPrintable(said));
        QVERIFY2(said.contains(kRetry), qPrintable(said));
        QCOMPARE(QFileInfo(port.fileName()).size(), 0);
        QCOMPARE(c.items()->rowCount(), 1);
        QCOMPARE(c.text("Text24"), QStringLiteral("12345678"));

        QVERIFY(server_->resume());
        const int again = c.logBoxLines().size();
        QTest::mouseClick(c.button("Command2"), Qt::LeftButton);
        QVERIFY2(QFileInfo(port.fileName()).size() > 0,
                 qPrintable(c.loggedMessagesSince(again).join(u'\n')));
        QCOMPARE(StatusOf(app_->context().books(), QStringLiteral("12345678")),
                 QStringLiteral("應稅"));
        QCOMPARE(c.text("Text24"), QStringLiteral("12345679"));
    }

    // The server goes away between holding the number and recording it (the paper is out): the
    // operator is told the invoice was not recorded and why, the server keeps nothing of the
    // transaction, the broken connection never writes again, and the next recording goes through.
    void recordingLostMidwayLeavesNothing() {
        InvoiceSnapshot invoice = SampleInvoice();
        invoice.customerCode = QStringLiteral("1");
        {
            Db books(app_->context().books());
            HeldNumber held(books, invoice, app_->context().till().shownName());
            held.db().exec(QStringLiteral("UPDATE 客戶 SET 交易統計=交易統計+? WHERE 流水號=1"),
                           {1000});
            QVERIFY(server_->pause());
            QString shown;
            QVERIFY(!RecordPrintedInvoice(app_->context(), invoice, &shown, {}, &held));
            QVERIFY2(shown.startsWith(QStringLiteral("發票已列印但沒有記錄")), qPrintable(shown));
            QVERIFY2(shown.contains(QStringLiteral("與帳冊伺服器的連線中斷, ") + kRetry),
                     qPrintable(shown));
            QVERIFY(server_->resume());
            // The connection of the failed action stays broken: it must not start writing again
            // outside the transaction it lost.
            QVERIFY_THROWS_EXCEPTION(DbError,
                                     books.exec(QStringLiteral("UPDATE 客戶 SET 交易統計=?"), {5}));
        }
        QCOMPARE(StatusOf(app_->context().books(), invoice.number), QStringLiteral("空白"));
        QCOMPARE(CustomerTotal(app_->context().books()), 0.0);
        QCOMPARE(app_->context().settings().CurrentNumber, invoice.number);

        QVERIFY(RecordPrintedInvoice(app_->context(), invoice, nullptr));
        QCOMPARE(StatusOf(app_->context().books(), invoice.number), QStringLiteral("應稅"));
        QCOMPARE(CustomerTotal(app_->context().books()), invoice.total.toDouble());
    }

    // The connection goes at the commit, once after the server committed and only its answer
    // was lost, once before the commit reached it; an invoice on paper alone and one with its
    // upload message. Asked again on a new connection, the books tell which: a committed sale is
    // recorded once, its message delivered and the screen moves on; one that did not commit
    // keeps its number for a reprint, its staged message removed, and the operator hears which
    // paper the customer keeps.
    void aCommitWhoseAnswerIsLostIsFoundOut_data() {
        QTest::addColumn<bool>("committed");
        QTest::addColumn<bool>("message");
        QTest::newRow("answer lost, paper") << true << false;
        QTest::newRow("answer lost, with message") << true << true;
        QTest::newRow("commit lost, paper") << false << false;
        QTest::newRow("commit lost, with message") << false << true;
    }
    void aCommitWhoseAnswerIsLostIsFoundOut() {
        QFETCH(bool, committed);
        QFETCH(bool, message);
        lose(committed ? CommitCutter::Cut::AfterReply : CommitCutter::Cut::BeforeCommit, message);
    }

    // The answer of the commit is lost and the books cannot be asked afterwards: nothing that
    // may stand for the committed sale is removed (the staged message stays for the repair at the
    // next start, the backup copy stays), the number does not move on, and the operator is told
    // not to print again before the books are checked.
    void aCommitThatCannotBeFoundOutKeepsEverything() {
        {
            AppSettingsRecord changed = app_->context().settings();
            changed.BackupAfterPrint = QStringLiteral("1");
            QCOMPARE(app_->context().saveSettings(changed), QString());
        }
        lose(CommitCutter::Cut::AfterReplyAndGone, true);
    }

  private:
    void lose(CommitCutter::Cut cut, bool message) {
        const bool committed = cut != CommitCutter::Cut::BeforeCommit;
        const bool known = cut != CommitCutter::Cut::AfterReplyAndGone;
        const QString serverFolder =
            server_->conninfo().section(QStringLiteral("host="), 1).section(u' ', 0, 0);
        CommitCutter cutter(serverFolder, cut);
        const QString viaCutter =
            QString(app_->context().books().location).replace(serverFolder, cutter.folder());
        const QString home = app_->file(QStringLiteral("upload"));
        QVERIFY(QDir().mkpath(home));
        const QString type = QString::fromUtf16(Mig::kInvoiceMessage);
        InvoiceSnapshot invoice = SampleInvoice();
        invoice.customerCode = QStringLiteral("1");
        invoice.issueTime = QStringLiteral("10:11:12");
        invoice.randomCode = QStringLiteral("4321");
        const RecordedFile file = [&](QString* error) {
            return StageMessageFile(home, app_->context().till().shownName(), type,
                                    invoice.track + invoice.number, QByteArrayLiteral("<Invoice/>"),
                                    error);
        };
        bool recorded = false;
        QString shown;
        {
            Db books(ServerBooksAt(viaCutter));
            HeldNumber held(books, invoice, app_->context().till().shownName());
            recorded = RecordPrintedInvoice(app_->context(), invoice, &shown,
                                            message ? file : RecordedFile{}, &held);
        }
        QVERIFY(cutter.cut());
        QCOMPARE(recorded, committed && known);
        QCOMPARE(StatusOf(app_->context().books(), invoice.number),
                 committed ? QStringLiteral("應稅") : QStringLiteral("空白"));
        QCOMPARE(CustomerTotal(app_->context().books()),
                 committed ? invoice.total.toDouble() : 0.0);
        QCOMPARE(app_->context().settings().CurrentNumber,
                 recorded ? QStringLiteral("12345679") : invoice.number);
        const QString name = type + u'_' + invoice.track + invoice.number + QStringLiteral(".xml");
        QCOMPARE(QDir(MessageDropFolder(home, type)).entryList(QDir::Files),
                 recorded && message ? QStringList{name} : QStringList{});
        QCOMPARE(QDir(StagingFolder(home, app_->context().till().shownName(), type))
                     .entryList(QDir::Files),
                 !known ? QStringList{name} : QStringList{});
        if (!known) {
            QVERIFY2(shown.startsWith(QStringLiteral("發票已列印, 與帳冊伺服器的連線在"
                                                     "確認寫入時中斷")),
                     qPrintable(shown));
            QVERIFY(QFile::exists(BackupFilePath(invoice)));
        } else if (committed) {
            QVERIFY(shown.isEmpty());
        } else {
            QVERIFY2(shown.startsWith(QStringLiteral("發票已列印但沒有記錄")) &&
                         shown.contains(QStringLiteral("只把其中一張交給客戶")),
                     qPrintable(shown));
        }
    }
};

QTEST_MAIN(LostConnectionTest)
#include "test_lostconnection.moc"
