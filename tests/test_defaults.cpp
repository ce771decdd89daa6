/*
 * Checks the refusal rule for the invoice defaults and the dialog that edits them. The rule is
 * tested alone from a table of rows. The dialog tests each build a fresh TestAppFolder, set the
 * controls by object name, press Command2 or close the window, and then look at the context's
 * settings, the settings file or the log. The last test opens the dialog from the invoice screen
 * of a main window instead.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include "app/defaultsdialog.h"
#include "app/invoicedefaults.h"
#include "app/mainwindow.h"
#include "common/gui/messagebox.h"
#include "core/program.h"
#include "core/settings.h"
#include "db/database.h"
#include "fixture.h"
#include "invoicesample.h"
#include "issuing/gui/invoicescreen.h"
#include "issuing/recording.h"

namespace {

QByteArray FileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A line counts when it ends with a space and then the message, so whatever stands before that is
// ignored and a longer word that merely ends in the same text doesn't match. Each bool from
// endsWith adds 0 or 1.
int LogCount(const TestAppFolder& app, const QString& message) {
    int count = 0;
    for (const QString& line : app.logLines()) count += line.endsWith(u' ' + message);
    return count;
}

// findChild searches the whole tree below the window and needs both the name and the type T to
// fit. A miss ends the run through qFatal, so callers use the pointer without a null test; the
// window keeps ownership.
template <typename T>
T* Find(QWidget& window, const char* name) {
    auto* found = window.findChild<T*>(QString::fromLatin1(name));
    if (!found) qFatal("no control %s", name);
    return found;
}

QString Repeat(const QString& text, int times) {
    return text.repeated(times);
}

}  // namespace

// Qt Test runs each private slot as a test, and runs refusals() once per row of refusals_data().
class DefaultsTest : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    // A Chinese character counts as two and an ASCII one as one against a limit of 34: 17 x 2 = 34
    // passes, 18 x 2 = 36 is refused. An empty message means the values are accepted.
    void refusals_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("message");
        const QString chinese = QStringLiteral("商");
        QTest::newRow("header of 17 Chinese characters")
            << "header1" << Repeat(chinese, 17) << "0.05" << QString();
        QTest::newRow("header of 18") << "header1" << Repeat(chinese, 18) << "0.05"
                                      << QStringLiteral("抬頭一最大34字元, 畫面上36字元");
        QTest::newRow("34 ASCII characters") << "header3" << Repeat("a", 34) << "0.05" << QString();
        // 33 + 2 = 35, one over the limit, which a plain count of 34 characters would miss.
        QTest::newRow("33 ASCII and one Chinese")
            << "header3" << Repeat("a", 33) + chinese << "0.05"
            << QStringLiteral("抬頭三最大34字元, 畫面上35字元");
        QTest::newRow("remark of 20") << "remark1" << Repeat(chinese, 20) << "0.05"
                                      << QStringLiteral("備註一最大34字元, 畫面上是40字元");
        QTest::newRow("remark 2 of 18") << "remark2" << Repeat(chinese, 18) << "0.05"
                                        << QStringLiteral("備註二最大34字元, 畫面上是36字元");
        // Both fields are wrong here; the header's length is the one reported, which fixes the
        // order of the checks.
        QTest::newRow("long header 2 and a bad rate")
            << "header2" << Repeat(chinese, 18) << "abc"
            << QStringLiteral("抬頭二最大34字元, 畫面上36字元");
        // The character lies outside the 16-bit range and takes two QChars. It stands twice in the
        // text, yet the message must name it once and whole.
        QTest::newRow("character outside the code page")
            << "header2" << QStringLiteral("好商行𠀋𠀋") << "0.05"
            << QStringLiteral("抬頭二含有無法存檔及列印的字: 𠀋, 請改用其他字");
        QTest::newRow("rate 0") << "header1" << QString() << "0"
                                << QStringLiteral("稅率必需大於零");
        QTest::newRow("rate below 0")
            << "header1" << QString() << "-0.05" << QStringLiteral("稅率必需大於零");
        QTest::newRow("rate abc") << "header1" << QString() << "abc"
                                  << QStringLiteral("稅率必需是數字");
        QTest::newRow("rate empty")
            << "header1" << QString() << "" << QStringLiteral("稅率必需是數字");
        QTest::newRow("rate 0.1") << "header1" << QString() << "0.1" << QString();
    }

    void refusals() {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, rate);
        QFETCH(QString, message);
        InvoiceDefaults d;
        // Names not listed fall through to remark2, so a new field in the table needs its own
        // branch.
        QString* target = field == u"header1"   ? &d.header1
                          : field == u"header2" ? &d.header2
                          : field == u"header3" ? &d.header3
                          : field == u"remark1" ? &d.remark1
                                                : &d.remark2;
        *target = text;
        d.taxRate = rate;
        QCOMPARE(InvoiceDefaultsRefusal(d), message);
    }

    void opensWithTheSettings() {
        TestAppFolder app;
        AppSettingsRecord s = app.context().settings();
        s.Header1 = QStringLiteral("好好商行");
        s.Remark2 = QStringLiteral("謝謝惠顧");
        s.TaxType = QStringLiteral("零稅");
        s.TaxRate = QStringLiteral("0.1");
        // Check2 and Check5 must come up ticked for "1" and "2", Check6 and Check1 unticked for
        // "0".
        s.QuickEntry = QStringLiteral("1");
        s.CheckBusinessNumber = QStringLiteral("0");
        s.ForceInteger = QStringLiteral("2");
        s.BackupAfterPrint = QStringLiteral("0");
        QCOMPARE(app.context().saveSettings(s), QString());
        DefaultsDialog dialog(app.context());
        QCOMPARE(dialog.objectName(), QStringLiteral("Form14"));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("發票內定值"));
        QCOMPARE(Find<QLineEdit>(dialog, "Text12")->text(), QStringLiteral("好好商行"));
        QCOMPARE(Find<QLineEdit>(dialog, "Text18")->text(), QStringLiteral("謝謝惠顧"));
        QCOMPARE(Find<QLineEdit>(dialog, "Text2")->text(), QStringLiteral("0.1"));
        auto* taxType = Find<QComboBox>(dialog, "Combo1");
        QCOMPARE(taxType->currentText(), QStringLiteral("零稅"));
        QCOMPARE(taxType->count(), 3);
        QVERIFY(Find<QCheckBox>(dialog, "Check2")->isChecked());
        QVERIFY(!Find<QCheckBox>(dialog, "Check6")->isChecked());
        QVERIFY(Find<QCheckBox>(dialog, "Check5")->isChecked());
        QVERIFY(!Find<QCheckBox>(dialog, "Check1")->isChecked());
        QVERIFY(Find<QPushButton>(dialog, "Command2")->isDefault());
    }

    // Unticking the backup switch is written at once, and the next print makes no backup copy.
    void confirmWritesTheSettingsFile() {
        TestAppFolder app;
        DefaultsDialog dialog(app.context());
        dialog.show();
        Find<QLineEdit>(dialog, "Text12")->setText(QStringLiteral("新抬頭"));
        Find<QLineEdit>(dialog, "Text2")->setText(QStringLiteral("0.1"));
        Find<QComboBox>(dialog, "Combo1")->setCurrentText(QStringLiteral("免稅"));
        Find<QCheckBox>(dialog, "Check1")->setChecked(false);
        Find<QCheckBox>(dialog, "Check3")->setChecked(true);
        QTest::mouseClick(Find<QPushButton>(dialog, "Command2"), Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(MessageBox::takeShown().isEmpty());

        const QStringList file = TestAppFolder::readLines(SettingsFilePath());
        // The last two lines belong to switches this test never touches; they must be in the file
        // too.
        for (const char* line : {"備份=0", "抬頭一=新抬頭", "稅率=0.1", "稅別=免稅", "含稅倒算=1",
                                 "統編檢查=1", "強制整數=0"}) {
            QVERIFY2(file.contains(QString::fromUtf8(line)), line);
        }
        QCOMPARE(LogCount(app, QStringLiteral("設定--變更內定值")), 1);

        {
            Db db(app.context().books());
            db.exec(
                QStringLiteral("INSERT INTO 銷項 (年度,月份,字軌,發票八碼,狀態) "
                               "VALUES ('115','11-12','WW','12345678','空白')"));
        }
        // Recording has to succeed first, or the missing backup file would prove nothing about the
        // switch.
        QVERIFY(RecordPrintedInvoice(app.context(), SampleInvoice(), nullptr));
        QVERIFY(!QFile::exists(BackupFilePath(SampleInvoice())));
    }

    void refusalOrCloseBoxWritesNothing() {
        TestAppFolder app;
        const QByteArray before = FileBytes(SettingsFilePath());
        const QString header = app.context().settings().Header1;
        DefaultsDialog dialog(app.context());
        dialog.show();
        Find<QLineEdit>(dialog, "Text12")->setText(QStringLiteral("改了"));
        // The header alone would be acceptable; the rate of 0 must hold back both.
        Find<QLineEdit>(dialog, "Text2")->setText(QStringLiteral("0"));
        QTest::mouseClick(Find<QPushButton>(dialog, "Command2"), Qt::LeftButton);
        const QList<MessageBox::Shown> shown = MessageBox::takeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().text, QStringLiteral("稅率必需大於零"));
        QVERIFY(dialog.isVisible());

        dialog.close();
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(FileBytes(SettingsFilePath()), before);
        QCOMPARE(app.context().settings().Header1, header);
        QCOMPARE(LogCount(app, QStringLiteral("設定--變更內定值")), 0);
    }

    void unwritableSettingsFileKeepsTheOldDefaults() {
        TestAppFolder app;
        // The file has to go first, since mkdir fails while something of that name exists. With a
        // folder at that path, opening it for writing fails.
        QVERIFY(QFile::remove(SettingsFilePath()));
        QVERIFY(QDir().mkdir(SettingsFilePath()));  // a folder where the file should be
        const QString header = app.context().settings().Header1;
        DefaultsDialog dialog(app.context());
        dialog.show();
        Find<QLineEdit>(dialog, "Text12")->setText(QStringLiteral("改了"));
        QTest::mouseClick(Find<QPushButton>(dialog, "Command2"), Qt::LeftButton);
        QCOMPARE(MessageBox::takeShown().size(), 1);
        QVERIFY(dialog.isVisible());
        QCOMPARE(app.context().settings().Header1, header);
        QCOMPARE(LogCount(app, QStringLiteral("設定--變更內定值")), 0);
    }

    // The screen's button opens the dialog; afterwards the screen takes the switches and reloads,
    // also after the close box.
    void invoiceScreenFollowsTheDialog() {
        TestAppFolder app;
        MainWindow main(app.context());
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        InvoiceScreen* screen = main.invoiceScreen();
        auto* header = Find<QLineEdit>(*screen, "Text12");
        auto* customer = Find<QLineEdit>(*screen, "Text15");
        auto* quickEntry = Find<QCheckBox>(*screen, "Check2");
        QVERIFY(!quickEntry->isChecked());

        // Opens the dialog from the screen once and ends it by Command2 or by the close box. The
        // half-typed customer is a marker: if it is gone afterwards, the screen has reloaded.
        const auto open = [&](bool confirm) {
            customer->setText(QStringLiteral("打到一半"));
            QString seen;
            // Has to be queued before the click: click() doesn't return until the modal dialog
            // ends, and the zero timer fires inside the dialog's own event loop. That also keeps
            // the locals captured by reference alive while the lambda runs.
            QTimer::singleShot(0, [&] {
                QWidget* form14 = QApplication::activeModalWidget();
                // With no dialog up, seen stays empty and the comparison after the click fails.
                if (!form14) return;
                seen = form14->objectName() + (form14->parentWidget() == screen ? "" : " other");
                Find<QLineEdit>(*form14, "Text12")->setText(QStringLiteral("新的公司全名"));
                Find<QCheckBox>(*form14, "Check2")->setChecked(true);
                if (confirm) {
                    QTest::mouseClick(Find<QPushButton>(*form14, "Command2"), Qt::LeftButton);
                } else {
                    form14->close();
                }
            });
            Find<QAbstractButton>(*screen, "Command14")->click();
            QCOMPARE(seen, QStringLiteral("Form14"));
        };

        // The close box goes first: after a confirm the header would already hold the new name,
        // and the check that it wasn't taken over couldn't pass.
        open(false);
        QCOMPARE(customer->text(), QString());
        QVERIFY(header->text() != u"新的公司全名");
        QVERIFY(!quickEntry->isChecked());

        open(true);
        QCOMPARE(customer->text(), QString());
        QCOMPARE(header->text(), QStringLiteral("新的公司全名"));
        QVERIFY(quickEntry->isChecked());
    }
};

// Creates the application object the widgets need. The moc include after it is required because a
// Q_OBJECT class is defined in this .cpp.
QTEST_MAIN(DefaultsTest)
#include "test_defaults.moc"
