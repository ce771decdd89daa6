/*
 * Checks how payments are recorded against issued invoices and how a till's shift or day is
 * closed, from the calculating functions up to the windows, the customer display and the receipt
 * printer. Qt Test runs each test in an application folder of its own, built by init and dropped
 * by cleanup. Apart from the table of refusals, the tests first insert sales with the helpers,
 * then record payments or compute a close from the stored rows, so a sale must exist before its
 * payment and the payment before the close that counts it. The device tests put a peer on a serial
 * port and compare the bytes that reach it.
 */
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "common/gui/messagebox.h"
#include "core/settings.h"
#include "db/database.h"
#include "devices/customerdisplay.h"
#include "devices/devicequeue.h"
#include "einvoice/escposproof.h"
#include "einvoice_testkit.h"
#include "escposdecoder.h"
#include "fixture.h"
#include "invoicescreen_testkit.h"
#include "issuing/dayclose.h"
#include "issuing/gui/dayclosedialog.h"
#include "issuing/gui/paymentdialog.h"
#include "issuing/payments.h"
#include "printerpeer.h"
#include "serialpeer.h"

namespace {

// The bytes expected for one showing on the customer display, in sending order: clear, item line,
// total line. For change the item line carries the text, so a sale of 240 paid with 500 gives "找零
// 260" above the total 240.
QByteArray Conversation(const QString& name, const QString& total) {
    return DisplayClearBytes() + DisplayItemBytes(name) + DisplayTotalBytes(total);
}

// Shared by the sales, the allowances and the closes computed for them. It has to stay within year
// 115 and period 11-12, which Allowance writes as fixed values.
const QString kDay = QStringLiteral("115-12-15");

// An issued sale of the day: number, status, total with tax, till, time, e-invoice or paper.
void Sale(const Context& context, Db& db, const QString& number, const QString& status,
          double total, const QString& till, const QString& time, bool eInvoice = false) {
    // The caller's connection is passed on, so that a whole day can be set up inside one
    // transaction, as closeOfAKnownDay does.
    InsertSale(context, number, status,
               {{QStringLiteral("發票日期"), kDay},
                {QStringLiteral("含稅"), total},
                {QStringLiteral("收銀台"), till},
                {QStringLiteral("開立時間"), time},
                {QStringLiteral("電子發票"), eInvoice ? QStringLiteral("1") : QString()}},
               &db);
}

// The number of the current invoice's year, period and track.
InvoiceKey Key(const AppSettingsRecord& s, const QString& number) {
    // The eight digits alone do not identify an invoice. A payment finds its sale only when year,
    // period and track match as well.
    return {s.CurrentYear, s.CurrentPeriod, s.CurrentTrack, number};
}

// Amounts stay text, as typed into the window, so that fractions and negative numbers reach the
// checks. Both methods are in the list even when one is left empty, and tendered is the cash
// handed over, not the part of it that pays the invoice.
PaymentInput Pay(const AppSettingsRecord& s, const QString& number, const QString& cash,
                 const QString& card = {}, const QString& tendered = {}) {
    return {Key(s, number), {{PayMethod::Cash, cash}, {PayMethod::Card, card}}, tendered};
}

void Allowance(Db& db, const AppSettingsRecord& s, const QString& allowanceNumber,
               const QString& invoiceNumber, double amount, double tax, const QString& time) {
    // The row names no till: the close of one till has to find it through the invoice the
    // allowance belongs to. Amount and tax are stored apart and the close adds them, so 100 and 5
    // count as 105. The time comes before the track in the bound values, following the column
    // order.
    db.exec(
        QStringLiteral("INSERT INTO 折讓 (折讓單號,折讓日期,年度,月份,開立時間,字軌,發票八碼,"
                       "發票日期,序號,金額,稅金,狀態) VALUES (?,?,'115','11-12',?,?,?,?,1,?,?,'')"),
        {allowanceNumber, kDay, time, s.CurrentTrack, invoiceNumber, kDay, amount, tax});
}

}  // namespace

class DayCloseTest : public QObject {
    Q_OBJECT
  private:
    // Replaced for every test and data row, so no sale, payment, setting or log line carries over.
    // It is null outside init and cleanup, and the accessors below dereference it without a check.
    std::unique_ptr<TestAppFolder> app_;

    Context& context() { return app_->context(); }
    const AppSettingsRecord& settings() { return context().settings(); }
    // Records the payment on a connection of its own, as the payment window does.
    PaymentOutcome record(const PaymentInput& input) {
        // The connection lives only for this call, so whatever a test reads afterwards through its
        // own connection has really been stored in the books.
        Db db(context().books());
        return RecordPayment(db, input, context().till().shownName());
    }

  private Q_SLOTS:
    void init() {
        // Set before any window exists: message boxes are then collected for takeShown instead of
        // waiting for somebody to press a button.
        MessageBox::setTestMode(true);
        // Qt Test calls init once per data row, so the folder is built for the engine of the row
        // about to run.
        app_ = std::make_unique<TestAppFolder>(DataRowEngine());
    }
    // Dropped here rather than by the next assignment in init, which would build the new folder
    // while the old one still existed.
    void cleanup() { app_.reset(); }

    // Every row pays an invoice of 1050. An empty refusal means the payment is accepted, and the
    // change is compared only for those rows.
    void paymentRefusals_data() {
        QTest::addColumn<QString>("cash");
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("tendered");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<double>("change");
        QTest::newRow("cash, exact") << "1050"
                                     << ""
                                     << ""
                                     << "" << 0.0;
        QTest::newRow("cash with change") << "1050"
                                          << ""
                                          << "2000"
                                          << "" << 950.0;
        // Change comes from the cash part alone: 100 handed over for 50 in cash gives 50, and the
        // 1000 on the card plays no part.
        QTest::newRow("cash and card") << "50"
                                       << "1000"
                                       << "100"
                                       << "" << 50.0;
        QTest::newRow("card only") << ""
                                   << "1050"
                                   << ""
                                   << "" << 0.0;
        QTest::newRow("short") << "1000"
                               << ""
                               << "" << QStringLiteral("付款合計1000元, 與發票金額1050元不符")
                               << 0.0;
        QTest::newRow("too much") << "1050"
                                  << "10"
                                  << "" << QStringLiteral("付款合計1060元, 與發票金額1050元不符")
                                  << 0.0;
        // The two amounts add up to exactly 1050, so a check of the sum alone would let them
        // through. Both are fractions, and the message names cash, the first in the list.
        QTest::newRow("cents") << "1049.5"
                               << "0.5"
                               << "" << QStringLiteral("現金的金額只能輸入不小於零的整數") << 0.0;
        // Again the sum is right, 1100 - 50 = 1050, which shows that each amount is judged by
        // itself as well.
        QTest::newRow("negative") << "1100"
                                  << "-50"
                                  << "" << QStringLiteral("信用卡的金額只能輸入不小於零的整數")
                                  << 0.0;
        // The payment matches the invoice, but the 1000 handed over is less than the 1050 due in
        // cash, so the change would be negative.
        QTest::newRow("not enough handed over")
            << "1050"
            << ""
            << "1000" << QStringLiteral("收現金額1000元不夠付現金1050元") << 0.0;
        QTest::newRow("handed over without cash")
            << ""
            << "1050"
            << "2000" << QStringLiteral("沒有現金付款, 不必輸入收現金額") << 0.0;
    }
    void paymentRefusals() {
        QFETCH(QString, cash);
        QFETCH(QString, card);
        QFETCH(QString, tendered);
        QFETCH(QString, refusal);
        QFETCH(double, change);
        // No sale is inserted for this number: the refusal is worked out from the input and the
        // total passed in, without the books.
        const PaymentInput input = Pay(settings(), "00000001", cash, card, tendered);
        QCOMPARE(PaymentRefusal(input, 1050), refusal);
        if (refusal.isEmpty()) QCOMPARE(ChangeOf(input), change);
    }

    // A payment is stored with the sale and replaced when taken again; only an issued invoice
    // can be paid; a voided one keeps the payment it had.
    void paymentsAreStoredWithTheSale_data() { AddEngineRows(); }
    void paymentsAreStoredWithTheSale() {
        QFETCH_ENGINE();
        {
            // The block closes this connection before record opens its own.
            Db db(context().books());
            Sale(context(), db, "00000001", QStringLiteral("應稅"), 1050, "一號", "10:00:00");
            // With a total of 0, the payment of "0" tried below matches the amount, so only the
            // blank status can be the reason for its refusal.
            Sale(context(), db, "00000002", QStringLiteral("空白"), 0, "", "");
        }
        PaymentOutcome done = record(Pay(settings(), "00000001", "1050", "", "2000"));
        QCOMPARE(done.refusal, QString());
        QCOMPARE(done.change, 950.0);
        Db db(context().books());
        std::optional<SalePayment> stored = PaymentOfSale(db, Key(settings(), "00000001"));
        QVERIFY(stored);
        QCOMPARE(PaymentSummary(*stored), QStringLiteral("現金 1050 (收 2000 找 950)"));
        // The second payment replaces the first as a whole. The 2000 handed over earlier must
        // vanish too, which is why the summary below has no part in brackets.
        done = record(Pay(settings(), "00000001", "50", "1000"));
        QCOMPARE(done.refusal, QString());
        stored = PaymentOfSale(db, Key(settings(), "00000001"));
        QCOMPARE(PaymentSummary(*stored), QStringLiteral("現金 50、信用卡 1000"));
        QCOMPARE(record(Pay(settings(), "00000002", "0")).refusal,
                 QStringLiteral("這張發票是空白, 不能收款"));
        QCOMPARE(record(Pay(settings(), "00000009", "0")).refusal,
                 QStringLiteral("找不到這張發票"));
        // From the blank 00000002 the search goes back to the issued invoice before it, the one a
        // cashier has just finished.
        QCOMPARE(InvoiceToBePaid(db, Key(settings(), "00000002"))->number,
                 QStringLiteral("00000001"));
        QVERIFY(!InvoiceToBePaid(db, Key(settings(), "00000001")) ||
                InvoiceToBePaid(db, Key(settings(), "00000001"))->number == u"00000001");
    }

    // A known day of two tills: every figure of the close is the rows' own, on both engines.
    void closeOfAKnownDay_data() { AddEngineRows(); }
    void closeOfAKnownDay() {
        QFETCH_ENGINE();
        {
            Db db(context().books());
            Transaction transaction(db);
            Sale(context(), db, "00000001", QStringLiteral("應稅"), 1050, "一號", "09:00:00", true);
            Sale(context(), db, "00000002", QStringLiteral("應稅"), 525, "一號", "09:30:00");
            Sale(context(), db, "00000003", QStringLiteral("免稅"), 300, "一號", "10:00:00", true);
            Sale(context(), db, "00000004", QStringLiteral("作廢"), 210, "一號", "10:30:00");
            Sale(context(), db, "00000005", QStringLiteral("應稅"), 2100, "二號", "11:00:00");
            Sale(context(), db, "00000006", QStringLiteral("零稅"), 400, "一號", "12:00:00");
            // A sale of the day before at the same till. If the date were ignored, its 999 would
            // show up in the issued totals and in the unpaid amount.
            InsertSale(context(), "00000007", QStringLiteral("應稅"),
                       {{QStringLiteral("發票日期"), QStringLiteral("115-12-14")},
                        {QStringLiteral("含稅"), 999},
                        {QStringLiteral("收銀台"), QStringLiteral("一號")}},
                       &db);
            // The allowance of the card sale goes back to the card, that of the cash sale in cash.
            Allowance(db, settings(), "AL1", "00000001", 100, 5, "13:00:00");
            Allowance(db, settings(), "AL2", "00000005", 200, 10, "13:10:00");
            transaction.commit();
        }
        // Sales 1, 2, 5 and 6 are paid here and 00000003 is left out on purpose, so that the close
        // has an unpaid amount to report.
        QCOMPARE(record(Pay(settings(), "00000001", "", "1050")).refusal, QString());
        QCOMPARE(record(Pay(settings(), "00000002", "525", "", "1000")).refusal, QString());
        QCOMPARE(record(Pay(settings(), "00000005", "2100")).refusal, QString());
        QCOMPARE(record(Pay(settings(), "00000006", "400")).refusal, QString());
        {
            // Sale 00000004 was inserted as voided, and a voided invoice takes no payment. Its
            // status is therefore switched to 應稅 for the payment and back to 作廢 afterwards.
            Db db(context().books());
            // Paid before it was voided: given back.
            db.exec(QStringLiteral("UPDATE 銷項 SET 狀態='應稅' WHERE 發票八碼='00000004'"));
        }
        QCOMPARE(record(Pay(settings(), "00000004", "210")).refusal, QString());
        {
            Db db(context().books());
            db.exec(QStringLiteral("UPDATE 銷項 SET 狀態='作廢' WHERE 發票八碼='00000004'"));
        }

        Db db(context().books());
        // The scope is day, till and the end of the previous shift. With the last one empty the
        // close covers the day from its start.
        const CloseFigures one = ComputeClose(db, {kDay, QStringLiteral("一號"), {}});
        // 1050 + 525. The 2100 of 00000005 is taxable too but belongs to the other till.
        QCOMPARE(one.issued.value(QStringLiteral("應稅")), (CountAndAmount{2, 1575}));
        QCOMPARE(one.issued.value(QStringLiteral("免稅")), (CountAndAmount{1, 300}));
        QCOMPARE(one.issued.value(QStringLiteral("零稅")), (CountAndAmount{1, 400}));
        QCOMPARE(one.voided, (CountAndAmount{1, 210}));
        QCOMPARE(one.allowances, (CountAndAmount{1, 105}));
        // E-invoices are 00000001 and 00000003, paper ones 00000002 and 00000006. The voided
        // 00000004 counts in neither.
        QCOMPARE(one.eInvoices, 2);
        QCOMPARE(one.paper, 2);
        // 525 + 400. The 210 paid for the voided sale is kept out of this figure and reported in
        // voidedPayments.
        QCOMPARE(one.paid.value(PayMethod::Cash), 925.0);
        QCOMPARE(one.paid.value(PayMethod::Card), 1050.0);
        QCOMPARE(one.refunded.value(PayMethod::Card), 105.0);
        QCOMPARE(one.voidedPayments.value(PayMethod::Cash), 210.0);
        QCOMPARE(one.unpaid, 300.0);  // the exempt sale's payment was never recorded
        // Float 500 plus cash 925. The card refund of 105 does not touch the drawer, and the
        // voided 210 is not subtracted because it was never part of the 925.
        QCOMPARE(one.cashExpected(500), 1425.0);

        // An empty till name takes all tills together: 1575 + 300 + 400 + 2100 = 4375 in five
        // sales.
        const CloseFigures all = ComputeClose(db, {kDay, {}, {}});
        QCOMPARE(all.issuedTotal(), (CountAndAmount{5, 4375}));
        QCOMPARE(all.allowances, (CountAndAmount{2, 315}));
        QCOMPARE(all.refunded.value(PayMethod::Cash), 210.0);
        // The allowance on the cash sale leaves the drawer, so 3025 taken less 210 given back
        // makes 2815.
        QCOMPARE(all.cashExpected(0), 925.0 + 2100 - 210);

        // A shift closed at 10:00 leaves the later sales to the next shift.
        const QStringList lines = CloseLines(
            QStringLiteral("日結報表"), {kDay, QStringLiteral("一號"), {}}, one,
            {QStringLiteral("500"), QStringLiteral("1400")}, QStringLiteral("115-12-15 18:00:00"));
        // The list is searched for whole entries, so the padding between label and figure is
        // checked too. The difference is counted less expected: 1400 - 1425 = -25.
        QVERIFY(lines.contains(QStringLiteral("應有現金                    1425")));
        QVERIFY(lines.contains(QStringLiteral("差額                         -25")));
        // The result is the number of the shift within the day and till. The end time stored here
        // is what LastShiftEnd returns, and the next close starts from it.
        QCOMPARE(StoreShiftClose(db, {kDay, QStringLiteral("一號"), {}}, one, {"500", "1400"},
                                 QStringLiteral("10:00:00"), lines),
                 1);
        const QString since = LastShiftEnd(db, kDay, QStringLiteral("一號"));
        QCOMPARE(since, QStringLiteral("10:00:00"));
        const CloseFigures later = ComputeClose(db, {kDay, QStringLiteral("一號"), since});
        // Only 00000006 at 12:00 is left. Sale 00000003, issued at exactly 10:00:00, stays out, so
        // a sale stamped with the closing time belongs to the shift that ended then.
        QCOMPARE(later.issuedTotal(), (CountAndAmount{1, 400}));
        QCOMPARE(later.voided, (CountAndAmount{1, 210}));
        // An allowance counts by its own time: AL1 was made at 13:00 and falls in this shift,
        // although its invoice is from 09:00.
        QCOMPARE(later.allowances, (CountAndAmount{1, 105}));
        QCOMPARE(StoreShiftClose(db, {kDay, QStringLiteral("一號"), since}, later, {"0", "400"},
                                 QStringLiteral("18:00:00"), {}),
                 2);
    }

    // The payment window: cash handed over gives the change in large figures, and the payment
    // is stored; the close window then counts it.
    void paymentAndCloseWindows() {
        {
            Db db(context().books());
            // Issued at midnight: before any close the test makes, whatever the clock says.
            Sale(context(), db, "00000001", QStringLiteral("應稅"), 1050,
                 context().till().shownName(), "00:00:00");
        }
        PaymentDialog payment(context(), Key(settings(), "00000001"), 1050);
        // The windows' fields and buttons are reached by object name, so renaming one there makes
        // findChild return null here.
        auto* tendered = payment.findChild<QLineEdit*>(QStringLiteral("payTendered"));
        // Only the cash handed over is typed. The window has already put the whole 1050 down as
        // cash, as the logged payment below shows.
        QTest::keyClicks(tendered, "2000");
        QCOMPARE(payment.findChild<QLabel*>(QStringLiteral("payChange"))->text(),
                 QStringLiteral("950"));
        // The spy has to be attached before the click, or the signal would be missed.
        QSignalSpy recorded(&payment, &PaymentDialog::recorded);
        payment.findChild<QPushButton*>(QStringLiteral("payRecord"))->click();
        QCOMPARE(recorded.size(), 1);
        QCOMPARE(recorded.at(0).at(0).toDouble(), 950.0);
        QVERIFY(
            app_->logMessages().contains(QStringLiteral("收款--") + settings().CurrentTrack +
                                         QStringLiteral("00000001(現金 1050 (收 2000 找 950))")));

        // Taken again, the window shows the payment as it was recorded.
        PaymentDialog again(context(), Key(settings(), "00000001"), 1050);
        QCOMPARE(again.findChild<QLineEdit*>(QStringLiteral("payCash"))->text(),
                 QStringLiteral("1050"));
        QCOMPARE(again.findChild<QLineEdit*>(QStringLiteral("payTendered"))->text(),
                 QStringLiteral("2000"));
        QCOMPARE(again.findChild<QLabel*>(QStringLiteral("payChange"))->text(),
                 QStringLiteral("950"));

        // Declared before the window that uses it, so it is destroyed after the window.
        DeviceQueue devices;
        DayCloseDialog close(context(), devices);
        close.findChild<QLineEdit*>(QStringLiteral("closeDate"))->setText(kDay);
        close.findChild<QLineEdit*>(QStringLiteral("closeFloat"))->setText("1000");
        // Ten less than expected: float 1000 plus cash 1050 is 2050, so the report must show -10.
        // The 2000 handed over does not count, since 950 of it went back.
        close.findChild<QLineEdit*>(QStringLiteral("closeCounted"))->setText("2040");
        close.findChild<QPushButton*>(QStringLiteral("closeRecord"))->click();
        const QString report =
            close.findChild<QPlainTextEdit*>(QStringLiteral("closeReport"))->toPlainText();
        QVERIFY(report.startsWith(QStringLiteral("交班報表\n")));
        QVERIFY2(report.contains(QStringLiteral("應有現金                    2050")),
                 qPrintable(report));
        QVERIFY(report.contains(QStringLiteral("差額                         -10")));
        QCOMPARE(MessageBox::takeShown().value(0).text, QStringLiteral("已結帳: 115-12-15 第1班"));
        // The next shift starts empty.
        close.findChild<QPushButton*>(QStringLiteral("closeCompute"))->click();
        QVERIFY2(close.lines().contains(QStringLiteral("開立合計 0張                   0")),
                 qPrintable(close.lines().join(u'\n')));
    }

    // F11 on the screen takes the payment of the invoice just printed (the one before the blank
    // on screen), and the change goes to the customer display.
    void changeOnTheCustomerDisplay() {
        SerialPeer peer(app_->path(), QStringLiteral("COM7"));
        QVERIFY(peer.ready());
        // A copy is changed and saved before the screen is created, so the screen starts with the
        // display port already set.
        AppSettingsRecord display = settings();
        display.CustomerDisplayPort = QStringLiteral("COM7");
        QCOMPARE(context().saveSettings(display), QString());
        {
            Db db(context().books());
            Sale(context(), db, "12345677", QStringLiteral("應稅"), 240,
                 context().till().shownName(), "00:00:00");
        }
        InvoiceScreen screen(app_->context());
        screen.show();
        QVERIFY(QTest::qWaitForWindowActive(&screen));
        const ScreenControls c{screen};
        QCOMPARE(c.text("Text24"), QStringLiteral("12345678"));
        // Waits until the display has been dealt with at start-up. Otherwise its first bytes could
        // arrive after the count below and be taken for the change.
        QTRY_COMPARE_WITH_TIMEOUT(c.lastLoggedMessage(), QStringLiteral("來客顯示器--"), 10000);
        const qsizetype before = peer.bytes().size();
        // Queued before the key press because the payment window is modal: the lambda runs inside
        // the window's own event loop, while keyClick has not yet returned. The second click is
        // needed to end that loop.
        QTimer::singleShot(0, [] {
            auto* payment = qobject_cast<PaymentDialog*>(QApplication::activeModalWidget());
            QVERIFY(payment);
            payment->findChild<QLineEdit*>(QStringLiteral("payTendered"))->setText("500");
            auto* record = payment->findChild<QPushButton*>(QStringLiteral("payRecord"));
            record->click();
            record->click();  // the second press closes the window
        });
        QTest::keyClick(&screen, Qt::Key_F11);
        const QByteArray change = Conversation(QStringLiteral("找零 260"), QStringLiteral("240"));
        // Waits for the old bytes plus the whole new message, then cuts off the old ones, so the
        // comparison covers only what F11 sent.
        QCOMPARE(peer.waitForBytes(before + change.size(), 10000).mid(before), change);
        QVERIFY(c.logBoxLines().join(u'\n').contains(
            QStringLiteral("收款--") + settings().CurrentTrack +
            QStringLiteral("12345677(現金 240 (收 500 找 260))")));
    }

    // The close on a receipt printer: its lines as the printer's text, then the cut.
    void closeOnTheReceiptPrinter() {
        PrinterPeer printer(app_->path(), QStringLiteral("COM3"));
        QVERIFY(printer.ready());
        QTemporaryDir upload;
        EInvoiceSettingsRecord settings = einvoicetest::UploadSettings(upload.path(), QString());
        settings.ProofPrinterKind = QStringLiteral("serial");
        settings.ProofPrinterPort = QStringLiteral("COM3");
        const QString error = context().saveEInvoice(settings);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        {
            Db db(context().books());
            Sale(context(), db, "00000001", QStringLiteral("應稅"), 1050,
                 context().till().shownName(), "00:00:00");
        }
        DeviceQueue devices;
        DayCloseDialog close(context(), devices);
        close.findChild<QLineEdit*>(QStringLiteral("closeDate"))->setText(kDay);
        close.findChild<QPushButton*>(QStringLiteral("closeCompute"))->click();
        // The close is only computed, not recorded, before printing. No message box may follow,
        // since a printing problem would be reported in one.
        close.findChild<QPushButton*>(QStringLiteral("closeProofPrinter"))->click();
        QCOMPARE(MessageBox::takeShown().size(), 0);
        // The cut comes last, so once it has arrived the whole report is there to decode. Decoding
        // earlier would see only part of the lines.
        QTRY_VERIFY_WITH_TIMEOUT(escpos::Decode(printer.bytes(), kReceipt58Dots).cuts.size() == 1,
                                 10000);
        const escpos::Roll roll = escpos::Decode(printer.bytes(), kReceipt58Dots);
        QVERIFY2(roll.faults.isEmpty(), qPrintable(roll.faults.join(u'|')));
        QStringList texts;
        // Trimmed because the printed lines may carry padding at the ends. The spaces between
        // label and figure stay and are compared.
        for (const QString& text : roll.texts()) texts << text.trimmed();
        QVERIFY2(texts.contains(QStringLiteral("應稅 1張                    1050")),
                 qPrintable(texts.join(u'\n')));
        QCOMPARE(texts.value(0), QStringLiteral("交班報表"));
        QVERIFY(app_->logMessages().contains(QStringLiteral("交班--證明聯印表機列印")));
    }
};

QTEST_MAIN(DayCloseTest)
#include "test_dayclose.moc"
