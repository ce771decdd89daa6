/*
 * Checks the customer display from its bytes up to the invoice screen. Conversation() builds what
 * one round must send, and bytes() holds it against literal bytes, so the later tests can use it
 * as their expected value. Those tests put a SerialPeer behind COM7 and compare what reached it
 * with the log, the screen or the displayShown signal. Rounds finish later than the call that
 * asked for them, so results are awaited with QTRY macros. A test that needs two texts sent waits
 * for the first before queuing the second, since a waiting text gives way to a newer one.
 */
#include <QFile>
#include <QTimer>
#include <QtTest>
#include <future>

#include "common/cp950.h"
#include "core/settings.h"
#include "devices/customerdisplay.h"
#include "devices/devicequeue.h"
#include "fixture.h"
#include "invoicescreen_testkit.h"
#include "issuing/invoicerows.h"
#include "serialpeer.h"

namespace {

// Where the screen differs from the stored row of the number it shows; empty when it does not.
QString Mismatch(const Books& books, const ScreenControls& c) {
    // The number on the screen picks the stored row, so the check follows the screen to whichever
    // invoice it shows. Both sides are reduced to five texts in the same order: status, customer
    // name, business number, customer code and the item names joined by commas.
    const QString number = c.text("Text24");
    Db db(books);
    const std::optional<StoredInvoice> row =
        ReadInvoiceRow(db, {c.text("Text30"), c.text("Text31"), c.text("Text23"), number});
    if (!row) return number + QStringLiteral(": no row");
    // A blank row is held to fixed values whatever its other columns contain: no name, no business
    // number, code 0 and no items. Text left over from the invoice shown before therefore counts
    // as a mismatch.
    const bool issued = row->status != u"空白";
    QStringList storedItems;
    if (issued) {
        for (const InvoiceItemRow& item : row->items) storedItems << item.name;
    }
    QStringList shownItems;
    for (int i = 0; i < c.items()->rowCount(); ++i) shownItems << c.items()->text(i, 0);
    const QStringList stored{row->status, issued ? row->customerName : QString(),
                             issued ? row->businessNumber : QString(),
                             issued ? row->customerCode : QStringLiteral("0"),
                             storedItems.join(u',')};
    const QStringList shown{c.text("Text32"), c.text("Text15"), c.text("Text16"), c.text("Text25"),
                            shownItems.join(u',')};
    return stored == shown ? QString()
                           : number + QStringLiteral(": stored ") + stored.join(u'|') +
                                 QStringLiteral(", shown ") + shown.join(u'|');
}

// Clear, item, total is the order on the wire. An empty name with total 0 is the round of an
// invoice without items.
QByteArray Conversation(const QString& name, const QString& total) {
    return DisplayClearBytes() + DisplayItemBytes(name) + DisplayTotalBytes(total);
}

void UseDisplay(Context& context, const QString& port) {
    AppSettingsRecord changed = context.settings();
    changed.CustomerDisplayPort = port;
    // saveSettings() answers with an empty text on success; any other text appears in the failed
    // comparison.
    QCOMPARE(context.saveSettings(changed), QString());
}

void TypeItem(const ScreenControls& c, const QString& name, const QString& price) {
    c.type("Text21", name);
    c.type("Text8", QStringLiteral("1"));
    c.type("Text9", price);
    c.type("Text28", QStringLiteral("1"));
}

}  // namespace

class CustomerDisplayTest : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void bytes_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("total");
        QTest::addColumn<QByteArray>("expected");
        // The total is right-aligned in 19 bytes with the two bytes of 元 after it: 18 spaces and
        // 0, or 15 spaces and 1050.
        const QByteArray yuan = Cp950Encode(QStringLiteral("元"));
        QTest::newRow("nothing") << ""
                                 << "0"
                                 << QByteArray("\x0C\x1F\r\n\r\n") + QByteArray(18, ' ') + "0" +
                                        yuan;
        QTest::newRow("name and total")
            << "咖啡杯"
            << "1050"
            << QByteArray("\x0C\x1F\r\n") + Cp950Encode(QStringLiteral("咖啡杯")) + "\r\n" +
                   QByteArray(15, ' ') + "1050" + yuan;
        // Twenty digits are one too many for the 19 places, so the leading 1 goes and nothing is
        // left to pad.
        QTest::newRow("a long total loses its left end")
            << "A"
            << "12345678901234567890" << QByteArray("\x0C\x1F\r\nA\r\n2345678901234567890") + yuan;
    }
    void bytes() {
        QFETCH(QString, name);
        QFETCH(QString, total);
        QFETCH(QByteArray, expected);
        QCOMPARE(Conversation(name, total), expected);
        QCOMPARE(Cp950Encode(QStringLiteral("元")).size(), 2);
    }

    void displayShowsTheLastItemAndTheTotal() {
        TestAppFolder app;
        SerialPeer peer(app.path(), QStringLiteral("COM7"));
        QVERIFY(peer.ready());
        UseDisplay(app.context(), QStringLiteral("COM7"));

        InvoiceScreen screen(app.context());  // opening loads the invoice, which shows its totals
        const ScreenControls c{screen};
        // The screen is there before the display has had its round.
        QVERIFY(!c.logBoxLines().join(u'|').contains(QStringLiteral("來客顯示器")));
        // The length of this first round is also the offset from which the later rounds are read.
        const QByteArray opening = Conversation(QString(), QStringLiteral("0"));
        QTRY_COMPARE_WITH_TIMEOUT(c.lastLoggedMessage(), QStringLiteral("來客顯示器--"), 10000);
        QCOMPARE(peer.bytes(), opening);
        // Each write waits 0.2 s after the one before.
        const qint64 cleared = peer.arrivalOf(0);
        // The byte after the clear sequence begins the item text and the last byte of the opening
        // belongs to the total, so the three arrival times mark the three writes. The limit is 180
        // ms instead of 200 to leave room for jitter in the measured times.
        const qint64 named = peer.arrivalOf(DisplayClearBytes().size());
        const qint64 totalled = peer.arrivalOf(opening.size() - 1);
        QVERIFY2(named - cleared >= 180, qPrintable(QString::number(named - cleared)));
        QVERIFY2(totalled - named >= 180, qPrintable(QString::number(totalled - named)));

        // An item at 20 gives 21 with 5% tax; adding 980 makes 1000 before tax and 1050 with it.
        // The log line of the first round is awaited before the second item is added, otherwise
        // the newer text could replace 紅茶 before it was sent.
        TypeItem(c, QStringLiteral("紅茶"), QStringLiteral("20"));
        screen.AddInvoiceItem();
        QTRY_COMPARE_WITH_TIMEOUT(c.lastLoggedMessage(), QStringLiteral("來客顯示器--紅茶"), 10000);
        TypeItem(c, QStringLiteral("咖啡杯"), QStringLiteral("980"));
        screen.AddInvoiceItem();
        QCOMPARE(c.text("Text5"), QStringLiteral("1050"));
        QTRY_COMPARE_WITH_TIMEOUT(c.lastLoggedMessage(), QStringLiteral("來客顯示器--咖啡杯"),
                                  10000);
        QCOMPARE(peer.bytes().mid(opening.size()),
                 Conversation(QStringLiteral("紅茶"), QStringLiteral("21")) +
                     Conversation(QStringLiteral("咖啡杯"), QStringLiteral("1050")));
        QVERIFY(app.logLines().last().endsWith(QStringLiteral(" 來客顯示器--咖啡杯")));
    }

    // Texts queued while the display is busy: only the newest is sent once it is free.
    void aNewerTextReplacesOneNotYetSent() {
        TestAppFolder app;
        SerialPeer peer(app.path(), QStringLiteral("COM7"));
        QVERIFY(peer.ready());
        DeviceQueue devices;
        QStringList shown;
        connect(&devices, &DeviceQueue::displayShown, this,
                [&](const QString& name) { shown << name; });
        std::promise<void> release;
        // A shared_future can be copied, and so can the closure holding it. The job has to wait on
        // another thread: set_value() comes further down, and a job run inside run() itself would
        // never return.
        std::shared_future<void> released = release.get_future().share();
        // Another conversation holds the queue until the three texts are in.
        devices.run(
            [released](DeviceLinks&) {
                released.wait();
                return true;
            },
            [](bool) {});
        devices.showOnCustomerDisplay(7, QStringLiteral("紅茶"), QStringLiteral("21"));
        devices.showOnCustomerDisplay(7, QStringLiteral("綠茶"), QStringLiteral("42"));
        devices.showOnCustomerDisplay(7, QStringLiteral("烏龍茶"), QStringLiteral("63"));
        release.set_value();
        QTRY_COMPARE_WITH_TIMEOUT(shown, QStringList{QStringLiteral("烏龍茶")}, 10000);
        const QByteArray latest = Conversation(QStringLiteral("烏龍茶"), QStringLiteral("63"));
        QCOMPARE(peer.waitForBytes(latest.size()), latest);
        // A text queued during a round follows it.
        devices.showOnCustomerDisplay(7, QStringLiteral("紅茶"), QStringLiteral("21"));
        // One byte beyond the first conversation proves that the 紅茶 round has begun, so 綠茶 comes
        // too late to replace it and both must be sent.
        QVERIFY(peer.waitForBytes(latest.size() + 1).size() > latest.size());
        devices.showOnCustomerDisplay(7, QStringLiteral("綠茶"), QStringLiteral("42"));
        QTRY_COMPARE_WITH_TIMEOUT(shown.size(), 3, 10000);
        QCOMPARE(shown.mid(1), (QStringList{QStringLiteral("紅茶"), QStringLiteral("綠茶")}));
        QCOMPARE(peer.bytes(), latest + Conversation(QStringLiteral("紅茶"), QStringLiteral("21")) +
                                   Conversation(QStringLiteral("綠茶"), QStringLiteral("42")));
    }

    void aDisplayThatCannotBeOpenedIsLogged() {
        TestAppFolder app;
        UseDisplay(app.context(), QStringLiteral("COM9"));
        // The link leads to a path that does not exist, so opening COM9 fails. It is made before
        // the screen, whose opening already starts a display round.
        QVERIFY(QFile::link(QStringLiteral("/nonexistent/tty"), app.port(QStringLiteral("COM9"))));
        InvoiceScreen screen(app.context());
        const ScreenControls c{screen};
        TypeItem(c, QStringLiteral("紅茶"), QStringLiteral("100"));
        screen.AddInvoiceItem();
        QCOMPARE(c.text("Text3"), QStringLiteral("100"));
        QCOMPARE(c.text("Text5"), QStringLiteral("105"));
        QTRY_VERIFY2_WITH_TIMEOUT(
            c.lastLoggedMessage().startsWith(QStringLiteral("來客顯示器--COM9 無法開啟")),
            qPrintable(c.lastLoggedMessage()), 10000);
        // The screen goes on: the next item is added as usual.
        TypeItem(c, QStringLiteral("綠茶"), QStringLiteral("100"));
        screen.AddInvoiceItem();
        QCOMPARE(c.items()->rowCount(), 2);
    }

    // F5 and F6 pressed while the display is being written, over e-invoices whose buyers turn
    // from business to consumer and back: after every key the screen shows one stored invoice,
    // and a blank one carries nothing of another's.
    void movesDuringDisplayWritesShowOneInvoiceEach() {
        TestAppFolder app;
        SerialPeer peer(app.path(), QStringLiteral("COM7"));
        QVERIFY(peer.ready());
        UseDisplay(app.context(), QStringLiteral("COM7"));
        // Buyer 00000000 is stored with an empty name and customer code 0, any other with a name
        // and code 17, so a field carried over from a neighbour of the other kind shows up in the
        // comparison.
        const auto sale = [&app](const QString& number, const QString& buyer, const QString& item) {
            InsertSale(app.context(), number, QStringLiteral("應稅"),
                       {{QStringLiteral("電子發票"), QStringLiteral("1")},
                        {QStringLiteral("客戶統編"), buyer},
                        {QStringLiteral("客戶名稱"),
                         buyer == u"00000000" ? QString() : QStringLiteral("大同文具行")},
                        {QStringLiteral("客戶編號"), buyer == u"00000000" ? 0.0 : 17.0},
                        {QStringLiteral("稅率"), 0.05},
                        {QStringLiteral("品名1"), item},
                        {QStringLiteral("數量1"), 1.0},
                        {QStringLiteral("單價1"), 100.0},
                        {QStringLiteral("小計1"), 100.0}});
        };
        sale(QStringLiteral("12345675"), QStringLiteral("12345675"), QStringLiteral("原子筆"));
        sale(QStringLiteral("12345676"), QStringLiteral("00000000"), QStringLiteral("紅茶"));
        sale(QStringLiteral("12345677"), QStringLiteral("12345676"), QStringLiteral("影印紙"));
        for (const char* number : {"12345678", "12345679", "12345680"}) {
            InsertSale(app.context(), QString::fromLatin1(number), QStringLiteral("空白"),
                       {{QStringLiteral("電子發票"), QStringLiteral("1")}});
        }
        InvoiceScreen screen(app.context());
        const ScreenControls c{screen};
        screen.show();
        QVERIFY(QTest::qWaitForWindowActive(&screen));

        QStringList faults;
        // Three steps with F5, then five with F6, which must end on 12345680, the last number
        // inserted.
        const QList<Qt::Key> keys{Qt::Key_F5, Qt::Key_F5, Qt::Key_F5, Qt::Key_F6,
                                  Qt::Key_F6, Qt::Key_F6, Qt::Key_F6, Qt::Key_F6};
        int pressed = 0;
        // Each key on a timer of its own, half a display round apart, so that a key can arrive
        // whenever events run.
        for (int i = 0; i < keys.size(); ++i) {
            // The key is copied into the closure because i has moved on when the timer fires. The
            // screen is compared before the key is sent, which checks the state left by the keys
            // so far. The count rises only after keyClick() returns, so reaching eight means that
            // all key handlers have finished.
            QTimer::singleShot(300 * i, &screen, [&, key = keys.at(i)] {
                faults << Mismatch(app.context().books(), c);
                QTest::keyClick(&screen, key);
                ++pressed;
            });
        }
        QTRY_COMPARE_WITH_TIMEOUT(pressed, keys.size(), 30000);
        faults << Mismatch(app.context().books(), c);
        // Matches gave empty texts; what remains are the real differences.
        faults.removeAll(QString());
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
        QCOMPARE(c.text("Text24"), QStringLiteral("12345680"));
        // The display ends on the screen's blank invoice.
        QTRY_VERIFY_WITH_TIMEOUT(
            peer.bytes().endsWith(Conversation(QString(), QStringLiteral("0"))), 10000);
    }
};

QTEST_MAIN(CustomerDisplayTest)
#include "test_customerdisplay.moc"
