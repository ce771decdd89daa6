#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <QtTest>

#include "common/cp950.h"
#include "core/settings.h"
#include "devices/customerdisplay.h"
#include "fixture.h"
#include "invoicescreen_testkit.h"
#include "serialpeer.h"

namespace {

QByteArray Conversation(const QString& name, const QString& total) {
    return DisplayClearBytes() + DisplayItemBytes(name) + DisplayTotalBytes(total);
}

void UseDisplay(const QString& port) {
    AppSettings().CustomerDisplayPort = port;
    SaveSettings();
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
        UseDisplay(QStringLiteral("COM7"));

        QElapsedTimer timer;
        timer.start();
        InvoiceScreen screen;  // opening loads the invoice, which shows its totals
        QVERIFY(timer.elapsed() >= 1000);
        const ScreenControls c{screen};
        const QByteArray opening = Conversation(QString(), QStringLiteral("0"));
        QCOMPARE(peer.waitForBytes(opening.size()), opening);
        QCOMPARE(c.lastLoggedMessage(), QStringLiteral("來客顯示器--"));
        // Each write waits 0.2 s after the one before.
        const qint64 cleared = peer.arrivalOf(0);
        const qint64 named = peer.arrivalOf(DisplayClearBytes().size());
        const qint64 totalled = peer.arrivalOf(opening.size() - 1);
        QVERIFY2(named - cleared >= 180, qPrintable(QString::number(named - cleared)));
        QVERIFY2(totalled - named >= 180, qPrintable(QString::number(totalled - named)));

        TypeItem(c, QStringLiteral("紅茶"), QStringLiteral("20"));
        screen.AddInvoiceItem();
        TypeItem(c, QStringLiteral("咖啡杯"), QStringLiteral("980"));
        screen.AddInvoiceItem();
        QCOMPARE(c.text("Text5"), QStringLiteral("1050"));
        const QByteArray items = Conversation(QStringLiteral("紅茶"), QStringLiteral("21")) +
                                 Conversation(QStringLiteral("咖啡杯"), QStringLiteral("1050"));
        QCOMPARE(peer.waitForBytes(opening.size() + items.size()).mid(opening.size()), items);
        QCOMPARE(c.lastLoggedMessage(), QStringLiteral("來客顯示器--咖啡杯"));
        QVERIFY(app.logLines().last().endsWith(QStringLiteral(" 來客顯示器--咖啡杯")));
    }

    void aRecalculationDuringTheWaitsIsShownOnceMore() {
        TestAppFolder app;
        SerialPeer peer(app.path(), QStringLiteral("COM7"));
        QVERIFY(peer.ready());
        InvoiceScreen screen;
        const ScreenControls c{screen};
        UseDisplay(QStringLiteral("COM7"));
        TypeItem(c, QStringLiteral("紅茶"), QStringLiteral("100"));
        int nestedLines = -1;
        QTimer::singleShot(300, &screen, [&] {
            TypeItem(c, QStringLiteral("綠茶"), QStringLiteral("200"));
            screen.AddInvoiceItem();
            // Amounts are shown at once, the display follows when the port is free.
            QCOMPARE(c.text("Text5"), QStringLiteral("315"));
            nestedLines = c.logBoxLines().size();
        });
        screen.AddInvoiceItem();
        QVERIFY(nestedLines > 0);
        const QByteArray expected = Conversation(QStringLiteral("紅茶"), QStringLiteral("105")) +
                                    Conversation(QStringLiteral("綠茶"), QStringLiteral("315"));
        QCOMPARE(peer.waitForBytes(expected.size()), expected);
        QCOMPARE(
            c.loggedMessagesSince(nestedLines),
            (QStringList{QStringLiteral("來客顯示器--紅茶"), QStringLiteral("來客顯示器--綠茶")}));
    }

    void aDisplayThatCannotBeOpenedIsLogged() {
        TestAppFolder app;
        UseDisplay(QStringLiteral("COM9"));
        QVERIFY(QFile::link(QStringLiteral("/nonexistent/tty"), app.port(QStringLiteral("COM9"))));
        InvoiceScreen screen;
        const ScreenControls c{screen};
        TypeItem(c, QStringLiteral("紅茶"), QStringLiteral("100"));
        screen.AddInvoiceItem();
        QCOMPARE(c.text("Text3"), QStringLiteral("100"));
        QCOMPARE(c.text("Text5"), QStringLiteral("105"));
        QVERIFY2(c.lastLoggedMessage().startsWith(QStringLiteral("來客顯示器--COM9 無法開啟")),
                 qPrintable(c.lastLoggedMessage()));
        // The screen goes on: the next item is added as usual.
        TypeItem(c, QStringLiteral("綠茶"), QStringLiteral("100"));
        screen.AddInvoiceItem();
        QCOMPARE(c.items()->rowCount(), 2);
    }
};

QTEST_MAIN(CustomerDisplayTest)
#include "test_customerdisplay.moc"
