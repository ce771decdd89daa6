/*
 * Drives the windows with simulated key presses and reads the outcome from text boxes, log lines,
 * keyboard focus and window state. Each test gets its own application folder from init() and opens
 * a window on that folder's context. It waits until the window is active before sending keys,
 * because focus and shortcuts depend on the active window. Questions go through the MessageBox
 * test hooks: the answer is set before the key that raises the question, and the recorded text is
 * taken afterwards.
 */
#include <QApplication>
#include <QCheckBox>
#include <QPointer>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <memory>

#include "app/defaultsdialog.h"
#include "app/helpviewer.h"
#include "app/mainwindow.h"
#include "common/gui/messagebox.h"
#include "common/gui/pageview.h"
#include "fixture.h"
#include "invoicescreen_testkit.h"
#include "reports/gui/amountwindow.h"

namespace {

// The name and number are bound to placeholders. The running total and the date are fixed because
// no test here reads them.
void AddCustomer(Db& db, const QString& name, const QString& number) {
    db.exec(QStringLiteral("INSERT INTO 客戶 (客戶名稱,客戶統編,交易統計,交易日期) "
                           "VALUES (?,?,0,'114-01-01')"),
            {name, number});
}

}  // namespace

// The operator's keys: function keys on the invoice screen, Enter and arrows in the lists of
// hits, mnemonics, Esc in the viewers.
class KeyboardTest : public QObject {
    Q_OBJECT
  private:
    // The windows are locals of the test functions, so they are gone before cleanup() drops the
    // folder whose context they were given.
    std::unique_ptr<TestAppFolder> app_;

    // Opening the port path for writing creates a file that stands for the printer port. The
    // setting has to be saved before the screen is built, so that the screen starts with LPT1
    // chosen. saveSettings() returns an empty string on success.
    void useLpt1() {
        QFile port(app_->port(QStringLiteral("LPT1")));
        QVERIFY(port.open(QIODevice::WriteOnly));
        AppSettingsRecord changed = app_->context().settings();
        changed.InvoicePrinter = QStringLiteral("LPT1");
        QCOMPARE(app_->context().saveSettings(changed), QString());
    }

  private Q_SLOTS:
    void init() { app_ = std::make_unique<TestAppFolder>(); }
    void cleanup() { app_.reset(); }

    void functionKeysWorkTheInvoiceScreen() {
        useLpt1();
        InvoiceScreen screen(app_->context());
        const ScreenControls c{screen};
        screen.show();
        QVERIFY(QTest::qWaitForWindowActive(&screen));
        const QString number = c.text("Text24");
        // The number goes up by one and is padded back to eight digits, since toLongLong() drops
        // leading zeros: 00000099 becomes 99, then 100, then 00000100.
        const QString next = QStringLiteral("%1").arg(number.toLongLong() + 1, 8, 10, QChar(u'0'));

        QTest::keyClick(&screen, Qt::Key_F6);
        QCOMPARE(c.lastLoggedMessage(), QStringLiteral("發票--往下前進一號"));
        QCOMPARE(c.text("Text24"), next);
        QTest::keyClick(&screen, Qt::Key_F5);
        QCOMPARE(c.lastLoggedMessage(), QStringLiteral("發票--往上後退一號"));
        QCOMPARE(c.text("Text24"), number);
        // No item has been entered yet, so F7 has nothing to queue and only logs the refusal.
        QTest::keyClick(&screen, Qt::Key_F7);
        QCOMPARE(c.lastLoggedMessage(), QStringLiteral("待印--存入時至少要有一個項目"));

        // The box being left finishes first: a rate typed just before F9 is taken and logged
        // before the print starts.
        const int before = c.logBoxLines().size();
        c.box("Text2")->setFocus();
        c.box("Text2")->setText(QStringLiteral("0.1"));
        QTest::keyClick(&screen, Qt::Key_F9);
        // The exact order matters: the rate line first, then the device, then the refusal for want
        // of an item. The rate coming last would mean the print had started with the old one.
        QCOMPARE(
            c.loggedMessagesSince(before),
            (QStringList{"發票--變更稅率為0.1", "發票列印設備 (LPT1)", "列印--至少要有一個項目"}));

        // Drops the boxes recorded so far, so the count of 1 below belongs to F12 alone.
        MessageBox::takeShown();
        // The question is answered while the key click is still running, so the answer has to be
        // waiting before it.
        MessageBox::setNextAnswer(MessageBox::Answer::Cancel);
        QTest::keyClick(&screen, Qt::Key_F12);
        const QList<MessageBox::Shown> shown = MessageBox::takeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].text, QStringLiteral("確定要作廢畫面上的發票？而且無法復原"));

        // F8 fetches the selected queue row onto the screen.
        c.type("Text16", QStringLiteral("12345675"));
        c.type("Text21", QStringLiteral("紙杯"));
        c.type("Text8", QStringLiteral("2"));
        c.type("Text9", QStringLiteral("10"));
        c.type("Text28", QStringLiteral("5"));
        QVERIFY(screen.AddInvoiceItem());
        QTest::keyClick(&screen, Qt::Key_F7);
        QCOMPARE(c.lastLoggedMessage(), QStringLiteral("待印--存入一筆"));
        // F7 empties the item list, which proves that the row seen after F8 came back from the
        // queue.
        QCOMPARE(c.items()->rowCount(), 0);
        QTest::keyClick(&screen, Qt::Key_F8);
        QCOMPARE(c.lastLoggedMessage(), QStringLiteral("待印--取回一筆"));
        QCOMPARE(c.items()->rowCount(), 1);
        QCOMPARE(c.text("Text16"), QStringLiteral("12345675"));
    }

    void arrowsAndEnterPickFromTheHits() {
        {
            // The inner block ends this Db before the screen is built on the same books.
            Db db(app_->context().books());
            AddCustomer(db, QStringLiteral("大同文具行"), QStringLiteral("12345675"));
            // Two names share the typed beginning on purpose: a single hit would be taken over at
            // once and leave nothing to choose.
            AddCustomer(db, QStringLiteral("大同書局"), QStringLiteral("22099131"));
        }
        InvoiceScreen screen(app_->context());
        const ScreenControls c{screen};
        screen.show();
        QVERIFY(QTest::qWaitForWindowActive(&screen));
        QLineEdit* name = c.box("Text15");
        name->setFocus();
        name->setText(QStringLiteral("大同"));
        QTest::keyClick(name, Qt::Key_Return);
        ReportList* customers = c.list("ListView2");
        QCOMPARE(customers->rowCount(), 2);
        QVERIFY(c.text("Text16").isEmpty());

        // Down goes into the hits; arrows choose, Enter takes the customer over.
        QTest::keyClick(name, Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), customers);
        QTest::keyClick(customers, Qt::Key_Down);
        // The expected number is read from the selected row, so the test does not depend on which
        // row the arrow lands on. Column 0 holds the name, column 1 the number.
        const QString chosen = customers->text(customers->selectedRow(), 1);
        QTest::keyClick(customers, Qt::Key_Return);
        QCOMPARE(c.text("Text16"), chosen);
        QCOMPARE(c.text("Text15"), customers->text(customers->selectedRow(), 0));
        QCOMPARE(QApplication::focusWidget(), c.box("Text21"));
        QVERIFY(c.lastLoggedMessage().startsWith(QStringLiteral("客戶--引用")));
    }

    void quickEntryHasItsMnemonicInTheDefaults() {
        DefaultsDialog dialog(app_->context());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        auto* quickEntry = dialog.findChild<QCheckBox*>(QStringLiteral("Check2"));
        // Comparing with the state found at the start keeps the test independent of the stored
        // default.
        const bool was = quickEntry->isChecked();
        QTest::keyClick(&dialog, Qt::Key_Q, Qt::AltModifier);
        // A mnemonic makes Qt animate the click, and the box toggles only when the animation ends,
        // hence the polling.
        QTRY_COMPARE(quickEntry->isChecked(), !was);
    }

    void functionKeysReachTheWindowsOfTheShell() {
        MainWindow window(app_->context());
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));

        // F3 opens the invoice search over the main window.
        QString opened;
        // The search is modal, so the F3 key click does not return until it closes. The timer is
        // queued beforehand and fires inside the dialog's own event loop, where it notes the name
        // and closes the dialog. If no dialog came up, the name stays empty and the comparison
        // fails.
        QTimer::singleShot(0, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal) return;
            opened = modal->objectName();
            modal->close();
        });
        QTest::keyClick(&window, Qt::Key_F3);
        QCOMPARE(opened, QStringLiteral("Form7"));
        // The main window must be active again after the dialog, or F1 might not reach its
        // shortcut.
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));

        // F1 opens the help, Esc closes it, also with the page holding the focus.
        QTest::keyClick(&window, Qt::Key_F1);
        // QPointer turns null if closing deletes the viewer, so the last check can accept either a
        // deleted or a hidden viewer.
        const QPointer<HelpViewer> viewer = window.helpViewer();
        QVERIFY(viewer);
        QVERIFY(QTest::qWaitForWindowActive(viewer));
        viewer->view()->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), viewer->view());
        QTest::keyClick(viewer->view(), Qt::Key_Escape);
        QTRY_VERIFY(!viewer || !viewer->isVisible());
    }

    void escapeClosesAReportWindowFromItsPage() {
        AmountWindow window(app_->context());
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        auto* page = window.findChild<PageView*>(QStringLiteral("WebBrowser1"));
        QVERIFY(page);
        auto* tabs = window.findChild<QTabWidget*>();
        // A page on a tab that is not current is hidden and cannot take the focus. The loop climbs
        // from the page through its parents, and indexOf() gives 0 or more only for the ancestor
        // that is itself a tab, which is then brought to the front.
        for (QWidget* w = page; w; w = w->parentWidget()) {
            if (const int tab = tabs->indexOf(w); tab >= 0) tabs->setCurrentIndex(tab);
        }
        page->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), page);
        QTest::keyClick(page, Qt::Key_Escape);
        QTRY_VERIFY(!window.isVisible());
    }
};

QTEST_MAIN(KeyboardTest)
#include "test_keyboard.moc"
