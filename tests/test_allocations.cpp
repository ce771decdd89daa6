/*
 * Tests the path of a number allocation through the program: a downloaded file is dropped in the
 * client's folder, imported into the books, divided into boxes by tills, checked again at
 * printing, and finally reported for the numbers left blank. Helpers at the top play the upload
 * client, the till file and the operator at the box dialog. Each test starts from a new app folder
 * and upload folder made in init, and the business number saved there has to match the one in the
 * sample allocation. Expected texts are compared whole in most places, so a changed message shows
 * up here.
 */
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <memory>

#include "app/mainwindow.h"
#include "book/blankbox.h"
#include "book/gui/blankboxdialog.h"
#include "common/cp950.h"
#include "common/gui/messagebox.h"
#include "common/gui/reportlist.h"
#include "core/settings.h"
#include "db/database.h"
#include "einvoice/allocations.h"
#include "einvoice/blanknumbers.h"
#include "einvoice/clientfolders.h"
#include "einvoice/einvoicesettings.h"
#include "einvoice/gui/allocationsdialog.h"
#include "einvoice/gui/einvoicesettingsdialog.h"
#include "einvoice/uploadwatcher.h"
#include "einvoice_testkit.h"
#include "fixture.h"
#include "invoicesample.h"
#include "issuing/gui/invoicescreen.h"
#include "issuing/printing.h"
#include "printing_testkit.h"

using namespace einvoicetest;

namespace {

// Gives empty bytes when the sample cannot be read; the tests then fail at their own comparisons,
// not here.
QByteArray Fixture() {
    QFile file(SchemaPath(QStringLiteral("E0501.xml")));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

// Where the upload client files a downloaded allocation: by the day and hour it unpacked it.
void DropAllocation(const QString& verified, const QString& name, const QByteArray& xml) {
    // The day and hour folders are part of what is tested: a refused file is named by its path
    // below E0501, as in 20261201/09/E0501_bad.xml. A QVERIFY that fails in this helper marks the
    // test failed but returns from the helper alone.
    const QString folder = verified + QStringLiteral("/E0501/20261201/09");
    QVERIFY(QDir().mkpath(folder));
    QFile file(folder + u'/' + name);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(xml) == xml.size());
}

// Counts ranges, not booklets or files: the sample file gives 2, one for WW and one for WX. A
// query without a row gives -1, which no expected count equals.
int KeptCount(const Books& books) {
    Db db(books);
    QSqlQuery query = db.exec(QStringLiteral("SELECT COUNT(*) FROM 配號"));
    return query.next() ? query.value(0).toInt() : -1;
}

// The till that makes the boxes from now on, as its till file names it.
void BecomeTill(TestAppFolder& app, const QString& name) {
    // Other lines of the till file are kept and old till= lines dropped, so the new name stands
    // once. The file has to be closed before reloadContext, or the context could be read from a
    // file not yet fully written.
    QFile file(TillFilePath());
    QString text;
    if (file.open(QIODevice::ReadOnly)) text = Cp950Decode(file.readAll());
    file.close();
    QStringList lines = text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    lines.removeIf([](const QString& line) { return line.startsWith(QStringLiteral("till=")); });
    lines << QStringLiteral("till=") + name;
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(Cp950Encode(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
    file.close();
    app.reloadContext();
}

// The box dialog's answer to a typed e-invoice box: empty when the box was made. The till it is
// given to is chosen or typed, when one is named.
QString TypeBox(Context& context, const QString& track, const QString& first, const QString& count,
                const QString& givenTo = {}) {
    // Questions are answered with Ok and skipped in the result; the first plain message is taken
    // as the refusal. Should several messages appear, the later ones are lost.
    BlankBoxDialog dialog(context);
    if (!givenTo.isEmpty()) {
        dialog.findChild<QComboBox*>(QStringLiteral("Combo3"))->setCurrentText(givenTo);
    }
    dialog.findChild<QLineEdit*>(QStringLiteral("Text10"))->setText(QStringLiteral("115"));
    dialog.findChild<QComboBox*>(QStringLiteral("Combo1"))->setCurrentText(QStringLiteral("11-12"));
    dialog.findChild<QLineEdit*>(QStringLiteral("Text7"))->setText(track);
    dialog.findChild<QLineEdit*>(QStringLiteral("Text25"))->setText(first);
    auto* counts = dialog.findChild<QComboBox*>(QStringLiteral("Combo2"));
    // A combo box that is not editable ignores setCurrentText for a text it lacks, and the box
    // would then be made with whatever count was selected. The marker text makes such a case fail
    // visibly.
    if (counts->findText(count) < 0) return QStringLiteral("<no count ") + count + u'>';
    counts->setCurrentText(count);
    // Messages left from earlier steps are thrown away first, as they would be read as this box's
    // answer. The reply is set before the click because the click runs the whole exchange before
    // it returns.
    MessageBox::takeShown();
    MessageBox::setNextAnswer(MessageBox::Answer::Ok);
    dialog.findChild<QPushButton*>(QStringLiteral("Command2"))->click();
    for (const MessageBox::Shown& shown : MessageBox::takeShown()) {
        if (!shown.question) return shown.text;
    }
    return {};
}

}  // namespace

class AllocationsTest : public QObject {
    Q_OBJECT

  private:
    // Both are replaced for each test, so neither books nor dropped files carry over from one data
    // row to the next.
    std::unique_ptr<TestAppFolder> app_;
    std::unique_ptr<QTemporaryDir> upload_;

    QString verified() const { return upload_->filePath(QStringLiteral("Unpack/BAK")); }

  private Q_SLOTS:
    // The engine is read from the data row before the app folder is built, since the folder's
    // books are made on that engine. The upload folder must exist before saveEInvoice, which
    // stores its path.
    void init() {
        const Engine engine = DataRowEngine();
        REQUIRE_ENGINE(engine);
        app_ = std::make_unique<TestAppFolder>(engine);
        upload_ = std::make_unique<QTemporaryDir>();
        AppSettingsRecord settings = app_->context().settings();
        settings.MyBusinessNumber = QStringLiteral("12345675");
        QCOMPARE(app_->context().saveSettings(settings), QString());
        QCOMPARE(app_->context().saveEInvoice(UploadSettings(upload_->path(), QString())),
                 QString());
    }
    void cleanup() {
        app_.reset();
        upload_.reset();
    }

    // The allocation the client downloaded is imported once, split between two tills in typed
    // boxes of whole booklets, and listed with who holds each booklet; nothing outside it is
    // made into a box or printed.
    void allocationIsImportedSplitAndKept_data() { AddEngineRows(); }
    // The sample holds two booklets of WW, 12345650 to 12345749, and one of WX. Two tills take a
    // WW booklet each, a third is given WX, and wrong boxes are tried in between; the counts
    // afterwards show that the refused ones left nothing behind.
    void allocationIsImportedSplitAndKept() {
        QFETCH_ENGINE();
        QCOMPARE(ClientVerifiedFolder(app_->context().eInvoice()), verified());
        DropAllocation(verified(), QStringLiteral("E0501_11512.xml"), Fixture());
        Db db(app_->context().books());
        AllocationImport import = ImportAllocations(db, verified(), "12345675", "115-12-01");
        QCOMPARE(import.added,
                 (QStringList{QStringLiteral("115年11-12期 WW 12345650-12345749 (2本)"),
                              QStringLiteral("115年11-12期 WX 00000000-00000049 (1本)")}));
        QCOMPARE(import.refused, QStringList());
        import = ImportAllocations(db, verified(), "12345675", "115-12-02");
        // The same file is still in the folder on the second import. It must count neither as new
        // nor as an overlap with itself, so both lists stay empty and two ranges remain.
        QCOMPARE(import.added, QStringList());
        QCOMPARE(import.refused, QStringList());
        QCOMPARE(KeptCount(app_->context().books()), 2);

        BecomeTill(*app_, QStringLiteral("一號櫃台"));
        QCOMPARE(TypeBox(app_->context(), "WW", "12345650", "50"), QString());
        BecomeTill(*app_, QStringLiteral("二號櫃台"));
        const QString booklets = QStringLiteral(
            "電子發票的號碼是50張一本配發的: 首張號碼的末兩位必須是00或50, 張數必須是50的倍數");
        const QString outside = QStringLiteral(
            "不在匯入的配號內 (115年11-12期 WW 字軌的配號: 12345650-12345749)。"
            "請先匯入上傳程式下載的配號檔");
        // 12345660 does not start a booklet. 100 numbers from 12345700 would run to 12345799, and
        // the refusal names the first one past the range, 12345750. A start at 12345600 is outside
        // at once.
        QCOMPARE(TypeBox(app_->context(), "WW", "12345660", "50"), booklets);
        QCOMPARE(TypeBox(app_->context(), "WW", "12345700", "100"),
                 QStringLiteral("號碼 12345750 ") + outside);
        QCOMPARE(TypeBox(app_->context(), "WW", "12345600", "50"),
                 QStringLiteral("號碼 12345600 ") + outside);
        // The track is typed in small letters, yet the booklet is listed below under WW with this
        // till as its holder.
        QCOMPARE(TypeBox(app_->context(), "ww", "12345700", "50"), QString());

        const QList<AllocationShare> shares = PeriodAllocationShares(db, "115", "11-12");
        QCOMPARE(shares.size(), 3);
        const auto row = [](const AllocationShare& s) {
            return QStringList{s.track,  s.first, s.last, QString::number(s.booklets),
                               s.holder, s.day};
        };
        QCOMPARE(row(shares.at(0)), (QStringList{"WW", "12345650", "12345699", "1",
                                                 QStringLiteral("一號櫃台"), "115-12-15"}));
        QCOMPARE(row(shares.at(1)), (QStringList{"WW", "12345700", "12345749", "1",
                                                 QStringLiteral("二號櫃台"), "115-12-15"}));
        QCOMPARE(row(shares.at(2)), (QStringList{"WX", "00000000", "00000049", "1", "", ""}));
        QSqlQuery count = db.exec(QStringLiteral("SELECT COUNT(*) FROM 銷項"));
        QVERIFY(count.next());
        // Two boxes of 50 were accepted, so 100 rows exist; a refused box that had written part of
        // its rows would raise the number.
        QCOMPARE(count.value(0).toInt(), 100);
        // Ends the select before the dialogs below write to the same books.
        count.finish();

        // A box given to another till alone: the dialog offers any till, this one and the tills
        // that hold booklets; a till not among them is typed.
        BlankBoxDialog boxes(app_->context());
        auto* givenTo = boxes.findChild<QComboBox*>(QStringLiteral("Combo3"));
        QStringList offered;
        for (int i = 0; i < givenTo->count(); ++i) offered << givenTo->itemText(i);
        QCOMPARE(offered, (QStringList{QStringLiteral("(各收銀機共用)"), QStringLiteral("二號櫃台"),
                                       QStringLiteral("一號櫃台")}));
        // This name is not among the offered ones, so the call also covers typing into the till
        // field.
        QCOMPARE(TypeBox(app_->context(), "WX", "00000000", "50", QStringLiteral("三號櫃台")),
                 QString());
        const AllocationShare given = PeriodAllocationShares(db, "115", "11-12").at(2);
        QCOMPARE(row(given), (QStringList{"WX", "00000000", "00000049", "1",
                                          QStringLiteral("三號櫃台"), "115-12-15"}));
        QVERIFY(given.alone);
        // The first booklet was made without naming a till: it has a holder, but is not reserved
        // for that holder alone.
        QVERIFY(!shares.at(0).alone);

        // A box made as older books made them, past the allocation, prints nothing.
        QVERIFY(GenerateBox(db, MakeBlankBox("115", "11-12", "WW", "12345800", 1, true)));
        InvoiceSnapshot invoice = SampleInvoice(2);
        invoice.track = QStringLiteral("WW");
        invoice.number = QStringLiteral("12345800");
        DeviceQueue devices;
        const PrintResult result = IssueAndWait(app_->context(), invoice, false, true, devices);
        QCOMPARE(result.end, PrintEnd::Refused);
        QCOMPARE(result.refusal.message,
                 QStringLiteral("列印--電子發票--這個號碼不在匯入的配號內, 不能開立。請在電子發票"
                                "設定的配號視窗匯入上傳程式下載的配號檔"));
        QCOMPARE(Column(app_->context().books(), "狀態", "12345800"), QStringLiteral("空白"));

        // The window lists the same.
        AllocationsDialog dialog(app_->context(), verified());
        auto* list = dialog.findChild<ReportList*>(QStringLiteral("AllocationList"));
        // The stray box at 12345800 adds no row: the list follows the three allocated booklets.
        QCOMPARE(list->rowCount(), 3);
        QCOMPARE(list->text(2, 4), QStringLiteral("三號櫃台 (專用)"));
    }

    // Year 115 is 2026, so the period 11-12 ends on 2026-12-31. Nothing is due on that day; the
    // reminder starts the day after, the 10th of January still counts as in time, and the 11th is
    // late.
    void blankReportIsDueFromThePeriodsEnd_data() {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("due");
        QTest::newRow("last day") << QDate(2026, 12, 31) << QString();
        QTest::newRow("next day") << QDate(2027, 1, 1)
                                  << QStringLiteral("115年11-12期空白號碼未上傳, 期限116-01-10");
        QTest::newRow("tenth day")
            << QDate(2027, 1, 10) << QStringLiteral("115年11-12期空白號碼未上傳, 期限116-01-10");
        QTest::newRow("late") << QDate(2027, 1, 11)
                              << QStringLiteral("115年11-12期空白號碼未上傳, 已過期限116-01-10");
    }
    void blankReportIsDueFromThePeriodsEnd() {
        QFETCH(QDate, today);
        QFETCH(QString, due);
        // Two tracks are allocated in the period, yet one text is expected, as the reminder goes
        // by period and not by track.
        Allocate(app_->context().books(), "115", "11-12", "WW", "12345650", "12345699");
        Allocate(app_->context().books(), "115", "11-12", "WX", "00000000", "00000049");
        Db db(app_->context().books());
        QStringList texts;
        for (const DueBlankReport& report : DueBlankReports(db, today)) {
            texts << DueBlankReportText(report);
        }
        QCOMPARE(texts, due.isEmpty() ? QStringList() : QStringList{due});
    }

    // After the period, the start and the screen remind the operator until the report is made,
    // and the settings say when it was.
    void blankReportReminderStaysUntilMade() {
        // Replaces the folder from init with one whose day lies after the period's end. It is a
        // new folder, so the business number and the upload settings have to be saved again.
        app_ = std::make_unique<TestAppFolder>(QStringLiteral("116-01-05"));
        AppSettingsRecord settings = app_->context().settings();
        settings.MyBusinessNumber = QStringLiteral("12345675");
        settings.CurrentYear = QStringLiteral("115");
        settings.CurrentPeriod = QStringLiteral("11-12");
        settings.CurrentTrack = QStringLiteral("WW");
        settings.CurrentNumber = QStringLiteral("12345678");
        QCOMPARE(app_->context().saveSettings(settings), QString());
        QCOMPARE(app_->context().saveEInvoice(UploadSettings(upload_->path(), QString())),
                 QString());
        Allocate(app_->context().books(), "115", "11-12", "WW", "12345650", "12345699");
        {
            // The box holds 12345678 to 12345680 and the middle one is marked as issued, which
            // splits the blank numbers in two. The rest of the allocation was never put in a box
            // and counts as blank as well.
            Db db(app_->context().books());
            GenerateBox(db, MakeBlankBox("115", "11-12", "WW", "12345678", 3, true));
            db.exec(
                QStringLiteral("UPDATE 銷項 SET 狀態='應稅', 隨機碼='0420' WHERE "
                               "發票八碼='12345679'"));
        }
        const QString reminder = QStringLiteral("115年11-12期空白號碼未上傳, 期限116-01-10");
        MessageBox::takeShown();
        MainWindow window(app_->context());
        auto* line =
            window.invoiceScreen()->findChild<QLabel*>(QStringLiteral("EInvoiceAttention"));
        // The label is filled in some time after the window is built, so the test waits for it
        // instead of reading it once.
        QTRY_COMPARE(line->text(), reminder);
        QCOMPARE(MessageBox::takeShown().value(0).text,
                 reminder + QStringLiteral("\n空白號碼請在電子發票設定按「產生空白發票上傳檔」"));

        {
            EInvoiceSettingsDialog dialog(app_->context());
            auto* state = dialog.findChild<QLabel*>(QStringLiteral("BlankReportState"));
            QCOMPARE(state->text(), reminder);
            auto* period = dialog.findChild<QComboBox*>(QStringLiteral("BlankPeriod"));
            period->setCurrentText(QStringLiteral("09-10"));
            QCOMPARE(state->text(), QStringLiteral("這一期沒有匯入的配號"));
            period->setCurrentText(QStringLiteral("11-12"));
            dialog.findChild<QPushButton*>(QStringLiteral("WriteBlankNumbers"))->click();
            const QList<MessageBox::Shown> shown = MessageBox::takeShown();
            QCOMPARE(shown.size(), 1);  // no question once the period has ended
            QCOMPARE(shown.first().text, QStringLiteral("已寫入1個字軌的空白號碼上傳檔"));
            QVERIFY2(state->text().startsWith(QStringLiteral("已於 116-01-05 ")),
                     qPrintable(state->text()));
        }
        QFile e0402(upload_->filePath("UpCast/B2PMESSAGE/E0402/SRC/E0402_WW11512.xml"));
        QVERIFY(e0402.open(QIODevice::ReadOnly));
        const QByteArray xml = e0402.readAll();
        QVERIFY(Validates(xml, QStringLiteral("E0402.xsd")));
        // Only 12345679 is missing from the two ranges: the first ends just before it and the
        // second starts just after, running on to the end of the allocation.
        QVERIFY(Canonical(xml).contains(
            "<InvoiceBeginNo>12345650</InvoiceBeginNo><InvoiceEndNo>12345678</InvoiceEndNo>"));
        QVERIFY(Canonical(xml).contains(
            "<InvoiceBeginNo>12345680</InvoiceBeginNo><InvoiceEndNo>12345699</InvoiceEndNo>"));

        // The report is on disk by now, but the open window learns of it through this refresh; the
        // reminder then goes away without a restart.
        window.uploads()->refresh();
        QTRY_COMPARE(line->text(), QString());
    }

    // A file that cannot be taken is reported with why, and nothing of it is kept.
    void badAllocationFilesAreRefusedWhole_data() {
        QTest::addColumn<QByteArray>("from");
        QTest::addColumn<QByteArray>("to");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<bool>("everywhere");
        QTest::newRow("damaged") << QByteArray("</InvoicePack>") << QByteArray()
                                 << "檔案損壞, 不是完整的XML (第35行)" << false;
        QTest::newRow("foreign") << QByteArray("urn:GEINV:E0501:4.0")
                                 << QByteArray("urn:GEINV:eInvoiceMessage:F0401:4.1")
                                 << "這個檔案不是配號檔 (E0501)" << true;
        QTest::newRow("another shop")
            << QByteArray("<Ban>12345675") << QByteArray("<Ban>87654322")
            << "這是統一編號 87654322 的配號, 不是本店 (12345675) 的" << false;
        QTest::newRow("not whole booklets")
            << QByteArray("<InvoiceEndNo>00000049") << QByteArray("<InvoiceEndNo>00000048")
            << "配號的號碼範圍不是完整的50張一本 (WX 00000000-00000048)" << false;
        QTest::newRow("booklets miscounted")
            << QByteArray("<InvoiceBooklet>1") << QByteArray("<InvoiceBooklet>5")
            << "配號的本數 (5) 與號碼範圍 WX 00000000-00000049 不符" << false;
        QTest::newRow("special tax")
            << QByteArray("<InvoiceType>07") << QByteArray("<InvoiceType>08")
            << "配號的發票類別是 08, 本程式只開立一般稅額 (07) 的電子發票" << false;
        QTest::newRow("no period")
            << QByteArray("<YearMonth>11512") << QByteArray("<YearMonth>11513")
            << "配號的期別不正確 (11513)" << false;
        QTest::newRow("field missing")
            << QByteArray("<InvoiceTrack>WX</InvoiceTrack>") << QByteArray()
            << "配號檔不完整, 少了 InvoiceTrack" << false;
        // Its second range overlaps the one kept; its new first range goes with it.
        QTest::newRow("overlapping")
            << QByteArray() << QByteArray()
            << "配號 115年11-12期 WX 00000000-00000049 (1本) 與已匯入的配號重疊, 整個檔案沒有匯入"
            << false;
    }
    void badAllocationFilesAreRefusedWhole() {
        QFETCH(QByteArray, from);
        QFETCH(QByteArray, to);
        QFETCH(QString, reason);
        QFETCH(bool, everywhere);
        // The sample's own WX range lies inside this kept one. Rows that leave that range intact
        // therefore also show that their fault is reported ahead of the overlap.
        Allocate(app_->context().books(), "115", "11-12", "WX", "00000000", "00000099");
        QByteArray xml = Fixture();
        // A row whose text no longer occurs in the sample stops here instead of testing an
        // unaltered file. The overlapping row passes with an empty text, and its replacement
        // changes nothing.
        QVERIFY(xml.contains(from));
        // Else the first occurrence only, so that the other allocation stays good.
        if (everywhere) {
            xml.replace(from, to);
        } else {
            xml.replace(xml.indexOf(from), from.size(), to);
        }
        DropAllocation(verified(), QStringLiteral("E0501_bad.xml"), xml);
        Db db(app_->context().books());
        const AllocationImport import = ImportAllocations(db, verified(), "12345675", "115-12-01");
        QCOMPARE(import.added, QStringList());
        QCOMPARE(import.refused,
                 QStringList{QStringLiteral("20261201/09/E0501_bad.xml: ") + reason});
        // The one range left is the one put in above; the sample's good WW range must not have
        // slipped in before the fault was found.
        QCOMPARE(KeptCount(app_->context().books()), 1);
    }
};

QTEST_MAIN(AllocationsTest)
#include "test_allocations.moc"
