/*
 * Checks the company data asked for at the first start: first the rule that accepts or refuses an
 * entry, called without a dialog, then the dialog itself, saved and skipped. The dialog tests each
 * begin in their own app folder, type into the boxes by object name, and look at both the settings
 * in memory and the settings file.
 */
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "app/firststart.h"
#include "common/messagebox.h"
#include "core/settings.h"
#include "fixture.h"

namespace {

// The keys are the object names of the boxes. findChild gives null for an unknown name, so a
// renamed box crashes the test here. setText replaces the old text, so typing a second entry
// leaves nothing of the first.
void Type(FirstStartDialog& dialog, const CompanyEntry& entry) {
    const std::pair<const char*, QString> boxes[] = {{"companyName", entry.name},
                                                     {"businessNumber", entry.businessNumber},
                                                     {"taxRegistration", entry.taxRegistration},
                                                     {"phone", entry.phone},
                                                     {"address", entry.address}};
    for (const auto& [name, text] : boxes) dialog.findChild<QLineEdit*>(name)->setText(text);
}

// Passes every check, so a test that changes one field knows which one caused the refusal.
const CompanyEntry kGood{QStringLiteral("好運商行"), QStringLiteral("12345675"),
                         QStringLiteral("123456789"), QStringLiteral("(04) 2222-3333"),
                         QStringLiteral("台中市西區民生路1號")};

}  // namespace

// QTest columns can hold only types known to the meta-type system.
Q_DECLARE_METATYPE(CompanyEntry)

class FirstStartTest : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void refusals_data() {
        QTest::addColumn<CompanyEntry>("entry");
        QTest::addColumn<QString>("refusal");
        // Takes a pointer to the member to change and works on a copy, so kGood stays intact for
        // the other rows.
        auto with = [](auto field, const QString& text) {
            CompanyEntry entry = kGood;
            entry.*field = text;
            return entry;
        };
        QTest::newRow("good") << kGood << QString();
        QTest::newRow("no phone") << with(&CompanyEntry::phone, {}) << QString();
        QTest::newRow("blank name")
            << with(&CompanyEntry::name, QStringLiteral("  ")) << QStringLiteral("請輸入公司名稱");
        // The length is right and only the last digit differs from the good number, so the
        // checksum alone must catch it.
        QTest::newRow("bad checksum")
            << with(&CompanyEntry::businessNumber, QStringLiteral("12345678"))
            << QStringLiteral("統編不正確, 請再檢查一次");
        QTest::newRow("seven digits")
            << with(&CompanyEntry::businessNumber, QStringLiteral("1234567"))
            << QStringLiteral("統編不正確, 請再檢查一次");
        QTest::newRow("tax number of 7")
            << with(&CompanyEntry::taxRegistration, QStringLiteral("1234567"))
            << QStringLiteral("稅籍編號必須是 9 位數字 (申報的媒體檔要用)");
        // Nine characters long, so a check of the length alone would let it through.
        QTest::newRow("tax number not digits")
            << with(&CompanyEntry::taxRegistration, QStringLiteral("12345678A"))
            << QStringLiteral("稅籍編號必須是 9 位數字 (申報的媒體檔要用)");
        QTest::newRow("no address")
            << with(&CompanyEntry::address, {}) << QStringLiteral("請輸入公司地址");
    }

    void refusals() {
        QFETCH(CompanyEntry, entry);
        QFETCH(QString, refusal);
        QCOMPARE(CompanyEntryRefusal(entry), refusal);
    }

    // Saved: the company data and the header lines still at their examples; a header the
    // operator already wrote stays. The next start is no first start.
    void savedEntryGoesWhereTheProgramKeepsIt() {
        TestAppFolder app;
        QVERIFY(IsFirstStart(AppSettings()));
        // Set in memory before the dialog saves; finding it again after the reload shows that it
        // was kept and written.
        AppSettings().Header2 = QStringLiteral("本店地址另計");
        FirstStartDialog dialog;
        Type(dialog, {kGood.name, QStringLiteral("12345678"), kGood.taxRegistration, kGood.phone,
                      kGood.address});
        dialog.findChild<QPushButton*>(QStringLiteral("Command1"))->click();
        QCOMPARE(MessageBox::takeShown().first().text, QStringLiteral("統編不正確, 請再檢查一次"));
        // Rejected is also the result of a dialog that has not finished, so this proves only that
        // the bad entry was not accepted.
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(dialog.focusWidget()->objectName(), QStringLiteral("businessNumber"));
        QVERIFY(IsFirstStart(AppSettings()));

        Type(dialog, kGood);
        dialog.findChild<QPushButton*>(QStringLiteral("Command1"))->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        LoadSettings();
        const AppSettingsRecord& s = AppSettings();
        QCOMPARE(s.MyCompanyName, kGood.name);
        QCOMPARE(s.MyBusinessNumber, kGood.businessNumber);
        QCOMPARE(s.MyTaxRegistration, kGood.taxRegistration);
        QCOMPARE(s.MyPhone, kGood.phone);
        QCOMPARE(s.MyAddress, kGood.address);
        QCOMPARE(s.Header1, kGood.name);
        QCOMPARE(s.Header2, QStringLiteral("本店地址另計"));
        // The third header line is put together from the phone and the business number.
        QCOMPARE(s.Header3, QStringLiteral("電話: (04) 2222-3333 統編: 12345675"));
        QVERIFY(!IsFirstStart(s));
        QVERIFY(app.logLines().last().endsWith(QStringLiteral("第一次使用--儲存公司資料")));
    }

    void skippingChangesNothing() {
        TestAppFolder app;
        const QByteArray before = TestAppFolder::readLines(SettingsFilePath()).join(u'\n').toUtf8();
        FirstStartDialog dialog;
        // Valid data is typed in, so it is the Escape key and not a refusal that keeps it from
        // being saved.
        Type(dialog, kGood);
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        // This carries the proof, since the result would read Rejected even if Escape did nothing.
        QCOMPARE(TestAppFolder::readLines(SettingsFilePath()).join(u'\n').toUtf8(), before);
        QVERIFY(IsFirstStart(AppSettings()));
    }
};

QTEST_MAIN(FirstStartTest)
#include "test_firststart.moc"
