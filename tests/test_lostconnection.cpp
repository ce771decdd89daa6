#include <QApplication>
#include <QProcess>
#include <QtTest>
#include <optional>

#include "book/blankbox.h"
#include "common/messagebox.h"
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

QString StatusOf(const QString& number) {
    Db db;
    QSqlQuery row =
        db.exec(QStringLiteral("SELECT 狀態 FROM 銷項 WHERE 字軌='WW' AND 發票八碼=?"), {number});
    return row.next() ? row.value(0).toString() : QString();
}

double CustomerTotal() {
    Db db;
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
        Db db;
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
        AppSettings().InvoicePrinter = QStringLiteral("LPT1");
        AppSettings().CashDrawerPort = QStringLiteral("不使用");
        SaveSettings();
        InvoiceScreen screen;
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
        QCOMPARE(StatusOf(QStringLiteral("12345678")), QStringLiteral("應稅"));
        QCOMPARE(c.text("Text24"), QStringLiteral("12345679"));
    }

    // The server goes away between holding the number and recording it (the paper is out): the
    // operator is told the invoice was not recorded and why, the server keeps nothing of the
    // transaction, the broken connection never writes again, and the next recording goes through.
    void recordingLostMidwayLeavesNothing() {
        InvoiceSnapshot invoice = SampleInvoice();
        invoice.customerCode = QStringLiteral("1");
        {
            Db books;
            HeldNumber held(books, invoice);
            held.db().exec(QStringLiteral("UPDATE 客戶 SET 交易統計=交易統計+? WHERE 流水號=1"),
                           {1000});
            QVERIFY(server_->pause());
            MessageBox::takeShown();
            QVERIFY(!RecordPrintedInvoice(invoice, nullptr, {}, &held));
            const QList<MessageBox::Shown> shown = MessageBox::takeShown();
            QCOMPARE(shown.size(), 1);
            QVERIFY2(shown.first().text.startsWith(QStringLiteral("發票已列印但沒有記錄")),
                     qPrintable(shown.first().text));
            QVERIFY2(
                shown.first().text.contains(QStringLiteral("與帳冊伺服器的連線中斷, ") + kRetry),
                qPrintable(shown.first().text));
            QVERIFY(server_->resume());
            // The connection of the failed action stays broken: it must not start writing again
            // outside the transaction it lost.
            QVERIFY_THROWS_EXCEPTION(DbError,
                                     books.exec(QStringLiteral("UPDATE 客戶 SET 交易統計=?"), {5}));
        }
        QCOMPARE(StatusOf(invoice.number), QStringLiteral("空白"));
        QCOMPARE(CustomerTotal(), 0.0);
        QCOMPARE(AppSettings().CurrentNumber, invoice.number);

        QVERIFY(RecordPrintedInvoice(invoice, nullptr));
        QCOMPARE(StatusOf(invoice.number), QStringLiteral("應稅"));
        QCOMPARE(CustomerTotal(), invoice.total.toDouble());
    }
};

QTEST_MAIN(LostConnectionTest)
#include "test_lostconnection.moc"
