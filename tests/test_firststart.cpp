/*
 * Checks the guide that asks a new shop for its company data, first through the plain functions
 * behind it and then as a dialog. CompanyEntryRefusal and InvoiceLinesRefusal give an empty text
 * for good input, and SuggestedInvoiceLines must offer lines that the latter accepts. The dialog
 * test runs inside a modal call that blocks, so its steps are handed to WhenShown beforehand, run
 * from timers, and leave their findings in a list that is compared once the call returns.
 */
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QtTest>
#include <functional>

#include "app/firststart.h"
#include "app/mainwindow.h"
#include "common/cp950.h"
#include "common/gui/messagebox.h"
#include "core/settings.h"
#include "fixture.h"
#include "invoicescreen_testkit.h"

namespace {

// Sets all five boxes, so an empty field in the entry also clears what was typed before. The names
// must match the object names in the guide.
void Type(FirstStartGuide& guide, const CompanyEntry& entry) {
    const std::pair<const char*, QString> boxes[] = {{"companyName", entry.name},
                                                     {"businessNumber", entry.businessNumber},
                                                     {"taxRegistration", entry.taxRegistration},
                                                     {"phone", entry.phone},
                                                     {"address", entry.address}};
    for (const auto& [name, text] : boxes) guide.findChild<QLineEdit*>(name)->setText(text);
}

QLineEdit* Line(FirstStartGuide& guide, const char* name) {
    return guide.findChild<QLineEdit*>(QString::fromLatin1(name));
}

void Click(FirstStartGuide& guide, const char* button) {
    guide.findChild<QAbstractButton*>(QString::fromLatin1(button))->click();
}

// Runs `act` on the modal window named `name` once the event loop shows it.
void WhenShown(const QString& name, std::function<void(QWidget*)> act) {
    // Polls because the window does not exist yet when the test asks for it. With no such window
    // the timer just keeps running, so the caller has to check that its action ran.
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, name, act = std::move(act)] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal->objectName() != name) return;
        // Stopped before the action, which may open windows with event loops of their own; a
        // running timer could then start the action a second time. Deletion is deferred because
        // this code is still running from the timer's own signal.
        timer->stop();
        timer->deleteLater();
        act(modal);
    });
    timer->start();
}

// An entry that passes every check; the rows below change one field at a time, so a refusal can
// come from that field alone.
const CompanyEntry kGood{QStringLiteral("好運商行"), QStringLiteral("12345675"),
                         QStringLiteral("123456789"), QStringLiteral("(04) 2222-3333"),
                         QStringLiteral("台中市西區民生路1號")};

}  // namespace

// Lets the type be a test data column. It has to stand outside the unnamed namespace, at global
// scope.
Q_DECLARE_METATYPE(CompanyEntry)

class FirstStartTest : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void refusals_data() {
        QTest::addColumn<CompanyEntry>("entry");
        QTest::addColumn<QString>("refusal");
        // Takes a pointer to the member to replace and works on a copy, so kGood stays as it is.
        auto with = [](auto field, const QString& text) {
            CompanyEntry entry = kGood;
            entry.*field = text;
            return entry;
        };
        QTest::newRow("good") << kGood << QString();
        // The phone is the one field tested here that may be left empty.
        QTest::newRow("no phone") << with(&CompanyEntry::phone, {}) << QString();
        QTest::newRow("blank name")
            << with(&CompanyEntry::name, QStringLiteral("  ")) << QStringLiteral("請輸入公司名稱");
        // Has the right length, so it is the check digit that refuses it: 12345675 passes and
        // 12345678 does not.
        QTest::newRow("bad checksum")
            << with(&CompanyEntry::businessNumber, QStringLiteral("12345678"))
            << QStringLiteral("統編不正確, 請再檢查一次");
        QTest::newRow("seven digits")
            << with(&CompanyEntry::businessNumber, QStringLiteral("1234567"))
            << QStringLiteral("統編不正確, 請再檢查一次");
        QTest::newRow("tax number of 7")
            << with(&CompanyEntry::taxRegistration, QStringLiteral("1234567"))
            << QStringLiteral("稅籍編號必須是 9 位數字 (申報的媒體檔要用)");
        // Nine characters long, so counting the length alone would let it through.
        QTest::newRow("tax number not digits")
            << with(&CompanyEntry::taxRegistration, QStringLiteral("12345678A"))
            << QStringLiteral("稅籍編號必須是 9 位數字 (申報的媒體檔要用)");
        QTest::newRow("no address")
            << with(&CompanyEntry::address, {}) << QStringLiteral("請輸入公司地址");
        QTest::newRow("name the settings file cannot hold")
            << with(&CompanyEntry::name, QStringLiteral("好運😀商行"))
            << QStringLiteral("公司名稱有無法列印的字: 😀");
    }

    void refusals() {
        QFETCH(CompanyEntry, entry);
        QFETCH(QString, refusal);
        QCOMPARE(CompanyEntryRefusal(entry), refusal);
    }

    // The third header line carries phone and number in a form that prints; a phone that leaves
    // no room gives way to the number.
    void offeredLinesFitAPrintedLine_data() {
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("header3");
        // A line holds 34 bytes and a Chinese character takes two. With colons this one needs 4 +
        // 2 + 12 + 1 + 4 + 2 + 8 = 33, so it fits.
        QTest::newRow("short phone") << QStringLiteral("02-2345-6789")
                                     << QStringLiteral("電話: 02-2345-6789 統編: 12345675");
        // Two characters more make 35 with colons, one too many; leaving the colons out brings it
        // down to 33.
        QTest::newRow("phone with area code")
            << kGood.phone << QStringLiteral("電話 (04) 2222-3333 統編 12345675");
        // At 23 characters the phone does not fit even without colons, so the number stands alone.
        QTest::newRow("long phone")
            << QStringLiteral("(04) 2222-3333 ext 1234") << QStringLiteral("統編: 12345675");
        QTest::newRow("no phone") << QString() << QStringLiteral("統編: 12345675");
    }

    void offeredLinesFitAPrintedLine() {
        QFETCH(QString, phone);
        QFETCH(QString, header3);
        TestAppFolder app;
        CompanyEntry entry = kGood;
        entry.phone = phone;
        const InvoiceLines lines = SuggestedInvoiceLines(entry, app.context().settings());
        QCOMPARE(lines.header3, header3);
        // Whatever is offered must pass the guide's own check, or the operator would be refused a
        // line he never typed.
        QCOMPARE(InvoiceLinesRefusal(lines, app.context().settings()), QString());
        QCOMPARE(lines.header1, kGood.name);
        QCOMPARE(lines.header2, kGood.address);
        // The example remarks would print on every invoice.
        QCOMPARE(lines.remark1, QString());
        QCOMPARE(lines.remark2, QString());
    }

    // Lines the operator already wrote stay; a line over 34 bytes is refused and named.
    void writtenLinesStayAndLongOnesAreRefused() {
        TestAppFolder app;
        AppSettingsRecord settings = app.context().settings();
        settings.Header2 = QStringLiteral("本店地址另計");
        settings.Remark1 = QStringLiteral("謝謝光臨");
        InvoiceLines lines = SuggestedInvoiceLines(kGood, settings);
        QCOMPARE(lines.header2, QStringLiteral("本店地址另計"));
        QCOMPARE(lines.remark1, QStringLiteral("謝謝光臨"));
        // The form with colons that the suggestion avoids: 35 bytes.
        lines.header3 = QStringLiteral("電話: (04) 2222-3333 統編: 12345675");
        int line = -1;
        QCOMPARE(InvoiceLinesRefusal(lines, settings, &line),
                 QStringLiteral("抬頭三最大34字元, 畫面上35字元"));
        // The index counts from 0 through the lines, so the third header is 2.
        QCOMPARE(line, 2);
    }

    // The whole guide over the main window as a new shop owner meets it: every page, a refusal
    // on each that has one, the consumer-price answer; saved, the screen shows the header and
    // keeps back-calculating after an item, and the port settings open.
    void guideOverTheMainWindow() {
        TestAppFolder app;
        MainWindow window(app.context());
        QVERIFY(IsFirstStart(app.context().settings()));
        QStringList seen;
        // Has to be set up before GuideFirstStart, which does not return until the guide is
        // closed.
        WhenShown(QStringLiteral("FirstStart"), [&seen](QWidget* shown) {
            auto& guide = *qobject_cast<FirstStartGuide*>(shown);
            Type(guide, {kGood.name, QStringLiteral("12345678"), kGood.taxRegistration, kGood.phone,
                         kGood.address});
            Click(guide, "nextButton");
            // value(0) gives an empty entry when no message was shown, so a missing refusal turns
            // up as a difference in the list below.
            seen << MessageBox::takeShown().value(0).text;
            // A refusal must keep the guide on its page; the next steps type into that page's
            // boxes.
            if (guide.currentId() != FirstStartGuide::CompanyPage) return;
            Type(guide, kGood);
            Click(guide, "nextButton");

            seen << Line(guide, "header3")->text() << Line(guide, "remark1")->text();
            // 18 characters of two bytes each make 36, two over the limit.
            Line(guide, "header1")->setText(QStringLiteral("好運商行台中西區民生路門市部批發零售"));
            Click(guide, "nextButton");
            // Besides the message, the cursor must land in the box that was refused.
            seen << MessageBox::takeShown().value(0).text << guide.focusWidget()->objectName();
            if (guide.currentId() != FirstStartGuide::LinesPage) return;
            Line(guide, "header1")->setText(kGood.name);
            Click(guide, "nextButton");

            // Next without a choice: neither price answer may be taken for granted.
            Click(guide, "nextButton");
            seen << MessageBox::takeShown().value(0).text;
            if (guide.currentId() != FirstStartGuide::PricesPage) return;
            guide.findChild<QRadioButton*>(QStringLiteral("pricesWithTax"))->click();
            Click(guide, "nextButton");
            QCOMPARE(guide.currentId(), int(FirstStartGuide::DevicesPage));
            Click(guide, "Command1");
        });
        bool portsOpened = false;
        // Waits on its own timer, since the port settings open from the guide's last page and
        // would block until someone closes them.
        WhenShown(QStringLiteral("Form11"), [&portsOpened](QWidget* ports) {
            portsOpened = true;
            ports->close();
        });
        GuideFirstStart(&window);
        QCOMPARE(seen, (QStringList{QStringLiteral("統編不正確, 請再檢查一次"),
                                    QStringLiteral("電話 (04) 2222-3333 統編 12345675"), QString(),
                                    QStringLiteral("抬頭一最大34字元, 畫面上36字元"),
                                    QStringLiteral("header1"),
                                    QStringLiteral("請選擇單價是含稅價還是未稅價")}));
        QVERIFY(portsOpened);

        // Read back from the file, so this shows what was saved and not just what the running
        // program holds.
        const AppSettingsRecord s = ReadSettingsFile();
        QVERIFY(!IsFirstStart(s));
        QCOMPARE(s.MyCompanyName, kGood.name);
        QCOMPARE(s.MyPhone, kGood.phone);
        QCOMPARE((QStringList{s.Header1, s.Header2, s.Header3, s.Remark1, s.Remark2}),
                 (QStringList{kGood.name, kGood.address,
                              QStringLiteral("電話 (04) 2222-3333 統編 12345675"), QString(),
                              QString()}));
        QCOMPARE(s.PriceIncludesTax, QStringLiteral("1"));
        QVERIFY(app.logMessages().contains(QStringLiteral("第一次使用--儲存公司資料")));

        // The main window was built before the guide ran, so it has to take over the new settings
        // without a restart.
        ScreenControls c{*window.invoiceScreen()};
        QCOMPARE(c.text("Text14"), s.Header3);
        QCOMPARE(c.text("Text6"), QString());
        QVERIFY(c.check("Check3")->isChecked());
        c.type("Text21", QStringLiteral("可樂"));
        c.type("Text8", QStringLiteral("1"));
        // A price with 5% tax in it: 105 / 1.05 = 100, the figure expected in the item's row.
        c.type("Text9", QStringLiteral("105"));
        c.type("Text28", QStringLiteral("50"));
        QVERIFY(window.invoiceScreen()->AddInvoiceItem());
        QCOMPARE(c.items()->topLevelItem(0)->text(2), QStringLiteral("100"));
        // Adding an item must not clear the choice, or the next price would be taken as one
        // without tax.
        QVERIFY(c.check("Check3")->isChecked());
    }

    void skippingChangesNothing() {
        TestAppFolder app;
        const QByteArray before = TestAppFolder::readLines(SettingsFilePath()).join(u'\n').toUtf8();
        FirstStartGuide guide(app.context());
        // The boxes are filled but Next is not pressed, so typed data must be lost on Escape.
        Type(guide, kGood);
        QTest::keyClick(&guide, Qt::Key_Escape);
        QCOMPARE(guide.result(), int(QDialog::Rejected));
        QCOMPARE(TestAppFolder::readLines(SettingsFilePath()).join(u'\n').toUtf8(), before);
        // Leaving the guide does not count as having set up the shop.
        QVERIFY(IsFirstStart(app.context().settings()));
    }
};

QTEST_MAIN(FirstStartTest)
#include "test_firststart.moc"
