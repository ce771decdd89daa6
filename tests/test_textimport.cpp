/*
 * Tests the import of text files into the queue of pending invoices, from the file list and its
 * check marks to the stored rows. ImportFolder writes files into a temporary folder and saves that
 * folder in the settings, so it has to exist before ImportForm opens the dialog that reads them.
 * ImportForm then works the dialog through its widgets, while PendingCount and LogCount look past
 * the screen at the database and the log. The last two tests cover what happens around the dialog:
 * what closing it saves and announces, and how the invoice screen opens it and picks up new rows.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QtTest>

#include "app/mainwindow.h"
#include "common/cp950.h"
#include "common/gui/messagebox.h"
#include "common/gui/reportlist.h"
#include "core/settings.h"
#include "db/database.h"
#include "db/pendingqueue.h"
#include "fixture.h"
#include "issuing/gui/invoicescreen.h"
#include "transfer/gui/textimportdialog.h"

namespace {

// The first line is the customer with three fields; each further line is an item with five. Four
// items leave two of the six places in a pending row unused.
const QStringList kSample{
    QStringLiteral("好業績公司,87654321,0"), QStringLiteral("可愛布娃娃,2,680,450,0"),
    QStringLiteral("造形手電筒,1,280,150,0"), QStringLiteral("星座相框,1,420,318,0"),
    QStringLiteral("卡通馬克杯,3,145,108,0")};

// An import folder whose files hold the given lines, code page 950 with CR LF.
class ImportFolder {
  public:
    // The path is stored in the settings because the dialog takes its folder from there.
    // saveSettings returns an empty text on success and the error otherwise.
    explicit ImportFolder(Context& context) {
        AppSettingsRecord settings = context.settings();
        settings.ImportFolder = path();
        QCOMPARE(context.saveSettings(settings), QString());
    }
    // Ends in a slash because file names are appended to it directly, here and in the tests.
    QString path() const { return dir_.path() + u'/'; }
    // Every line gets its CR LF, the last one too, and an empty list gives a file of zero bytes.
    // The file is closed when the function returns, so the dialog can read it at once.
    void write(const QString& name, const QStringList& lines) const {
        QFile file(path() + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QString text;
        for (const QString& line : lines) text += line + QStringLiteral("\r\n");
        file.write(Cp950Encode(text));
    }

  private:
    // Deletes the folder with its files when it goes out of scope. Tests declare the ImportFolder
    // before the form, so the dialog is gone first.
    QTemporaryDir dir_;
};

class ImportForm {
  public:
    explicit ImportForm(Context& context) : dialog_(context) {
        dialog_.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog_));
    }
    // Destroying a dialog does not reject it, so this is what makes its closing work run. The test
    // on closing relies on it at the end of its inner block.
    ~ImportForm() { dialog_.reject(); }
    TextImportDialog& dialog() { return dialog_; }
    // Tries a line edit first and falls back to the multi-line box, so one helper reads both the
    // counters and the preview. A name that fits neither would be dereferenced as null.
    QString text(const char* name) {
        if (auto* box = dialog_.findChild<QLineEdit*>(QLatin1String(name))) return box->text();
        return dialog_.findChild<QPlainTextEdit*>(QLatin1String(name))->toPlainText();
    }
    ReportList* files() { return dialog_.findChild<ReportList*>(QStringLiteral("ListView5")); }
    ReportList* queue() { return dialog_.findChild<ReportList*>(QStringLiteral("ListView4")); }
    void click(const char* name) {
        QTest::mouseClick(dialog_.findChild<QAbstractButton*>(QLatin1String(name)), Qt::LeftButton);
    }
    // Compares the name exactly, including case, and gives -1 when it is not listed. The helpers
    // below pass the result straight on, so they need a file that is in the list.
    int fileRow(const QString& name) {
        for (int i = 0; i < files()->rowCount(); ++i) {
            if (files()->text(i, 0) == name) return i;
        }
        return -1;
    }
    // Sets the check mark on the item without a mouse click; the count of checked files in Text2
    // follows all the same.
    void check(const QString& name) { files()->row(fileRow(name))->setCheckState(0, Qt::Checked); }
    QString state(const QString& name) {
        return TextImportDialog::fileState(files()->row(fileRow(name)));
    }
    // The position is worked out after the row is selected, so it still fits if selecting scrolls
    // the list. Mouse events go to the viewport, whose coordinates visualItemRect uses.
    void doubleClick(const QString& name) {
        files()->selectRow(fileRow(name));
        const QPoint at = files()->visualItemRect(files()->row(fileRow(name))).center();
        QTest::mouseClick(files()->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(files()->viewport(), Qt::LeftButton, {}, at);
    }

  private:
    TextImportDialog dialog_;
};

// Counts the stored rows, not those in the dialog's queue list, which is filled only on request.
int PendingCount(TestAppFolder& app) {
    return static_cast<int>(ListPending(app.context().books()).size());
}

int LogCount(const TestAppFolder& app, const QString& message) {
    int count = 0;
    for (const QString& line : app.logLines()) count += line.endsWith(u' ' + message);
    return count;
}

}  // namespace

class TextImportTest : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void listsTextFilesAndShowsInstructions() {
        TestAppFolder app;
        ImportFolder folder(app.context());
        // Three spellings of the extension show that the filter ignores case, and d.csv shows that
        // other files stay out.
        for (const char* name : {"a.txt", "B.TXT", "c.Txt", "d.csv"}) {
            folder.write(QLatin1String(name), kSample);
        }
        ImportForm form(app.context());
        QCOMPARE(form.text("Text10"), folder.path());
        QCOMPARE(form.files()->rowCount(), 3);
        QCOMPARE(form.fileRow(QStringLiteral("d.csv")), -1);
        QCOMPARE(form.text("Text1"), QStringLiteral("3"));
        QCOMPARE(form.text("Text2"), QStringLiteral("0"));
        // A file carries this state until an import has tried it.
        QCOMPARE(form.state(QStringLiteral("B.TXT")), QStringLiteral("空白"));
        // The instructions end with a blank line and an example that equals kSample. The tests
        // therefore import exactly what the user is told to write.
        QVERIFY(form.text("Text7").endsWith(QStringLiteral("\n\n") + kSample.join(u'\n')));
        // Three customer fields and six items of five fields make 33; one further column follows
        // them.
        QCOMPARE(form.queue()->columnCount(), 34);
    }

    void checksAndTheirCounts() {
        TestAppFolder app;
        ImportFolder folder(app.context());
        for (const char* name : {"a.txt", "b.txt", "c.txt"})
            folder.write(QLatin1String(name), kSample);
        ImportForm form(app.context());
        form.check(QStringLiteral("b.txt"));
        QCOMPARE(form.text("Text2"), QStringLiteral("1"));
        // Inverting turns the single mark on b.txt into marks on a.txt and c.txt, hence 2. The
        // buttons after it check all three files and then none.
        form.click("Command3");
        QCOMPARE(form.text("Text2"), QStringLiteral("2"));
        QCOMPARE(form.files()->row(form.fileRow(QStringLiteral("b.txt")))->checkState(0),
                 Qt::Unchecked);
        form.click("Command2");
        QCOMPARE(form.text("Text2"), QStringLiteral("3"));
        form.click("Command4");
        QCOMPARE(form.text("Text2"), QStringLiteral("0"));
        for (const char* message : {"匯入待印--反選", "匯入待印--全選", "匯入待印--全不選"}) {
            QCOMPARE(LogCount(app, QString::fromUtf8(message)), 1);
        }
    }

    // Valid, refused, empty and unchecked files: only the valid checked one becomes a row.
    void importMarksEachCheckedFile() {
        TestAppFolder app;
        ImportFolder folder(app.context());
        folder.write(QStringLiteral("1 good.txt"), kSample);
        // The customer line has two fields where three are needed; the items after it are valid,
        // so the first line alone causes the refusal.
        folder.write(QStringLiteral("2 one comma.txt"),
                     QStringList{QStringLiteral("好業績公司,87654321")} + kSample.mid(1));
        folder.write(QStringLiteral("3 empty.txt"), {});
        folder.write(QStringLiteral("4 not a number.txt"),
                     {kSample.at(0), QStringLiteral("可愛布娃娃,兩個,680,450,0")});
        folder.write(QStringLiteral("5 unchecked.txt"), kSample);
        // Four items from the sample and three more make seven, one above the limit of six. The
        // excess is refused, not cut off.
        QStringList sevenItems = kSample;
        for (int i = 0; i < 3; ++i) sevenItems << kSample.at(1);
        folder.write(QStringLiteral("6 seven items.txt"), sevenItems);
        ImportForm form(app.context());
        // Everything is checked first and one file then unchecked, so the import meets five of the
        // six files.
        form.click("Command2");
        form.files()
            ->row(form.fileRow(QStringLiteral("5 unchecked.txt")))
            ->setCheckState(0, Qt::Unchecked);
        // Empties the record, so the single box counted after the import can only come from the
        // import.
        MessageBox::takeShown();
        form.click("Command23");

        QCOMPARE(form.state(QStringLiteral("1 good.txt")), QStringLiteral("成功"));
        QCOMPARE(form.state(QStringLiteral("2 one comma.txt")), QStringLiteral("失敗"));
        QCOMPARE(form.state(QStringLiteral("3 empty.txt")), QStringLiteral("失敗"));
        QCOMPARE(form.state(QStringLiteral("4 not a number.txt")), QStringLiteral("失敗"));
        QCOMPARE(form.state(QStringLiteral("5 unchecked.txt")), QStringLiteral("空白"));
        QCOMPARE(form.state(QStringLiteral("6 seven items.txt")), QStringLiteral("失敗"));
        const QTreeWidgetItem* seven =
            form.files()->row(form.fileRow(QStringLiteral("6 seven items.txt")));
        // The reason for a refusal is kept in the tooltip of the file's row; no message box is
        // shown for it.
        QVERIFY2(seven->toolTip(0).contains(QStringLiteral("超過六項")),
                 qPrintable(seven->toolTip(0)));
        // The import leaves the check marks as they were, on refused files too. That is why a
        // second click imports the good file again.
        QCOMPARE(form.text("Text2"), QStringLiteral("5"));
        const QList<MessageBox::Shown> shown = MessageBox::takeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.at(0).text,
                 QStringLiteral("匯入完成, 請按 [列出待印發票] 按鈕, 資料格式不正確者自動剔除"));
        QCOMPARE(LogCount(app, QStringLiteral("匯入待印--匯入")), 1);

        const QList<QStringList> rows = ListPending(app.context().books());
        QCOMPARE(rows.size(), 1);
        // A file becomes one flat row: the three customer fields, then five fields for each item
        // in the order of the lines.
        QCOMPARE(rows.at(0).mid(0, 8), (QStringList{"好業績公司", "87654321", "0", "可愛布娃娃",
                                                    "2", "680", "450", "0"}));
        // Index 3 + 5 × 4 = 23 is the name of the fifth item. The sample has four, so the place
        // stays empty.
        QCOMPARE(rows.at(0).at(3 + 5 * 4), QString());
        // The queue list waits for its own button.
        QCOMPARE(form.queue()->rowCount(), 0);
        form.click("Command1");
        QCOMPARE(form.queue()->rowCount(), 1);
        QCOMPARE(form.text("Text22"), QStringLiteral("1"));

        // The same checked file twice gives two rows; a file gone keeps its icon.
        QFile::remove(folder.path() + QStringLiteral("2 one comma.txt"));
        form.click("Command23");
        QCOMPARE(PendingCount(app), 2);
        QCOMPARE(form.state(QStringLiteral("2 one comma.txt")), QStringLiteral("失敗"));
    }

    void previewShowsThirtyLinesAtMost() {
        TestAppFolder app;
        ImportFolder folder(app.context());
        QStringList fifty;
        // The lines are numbered so that the last one shown tells where the preview was cut.
        for (int i = 1; i <= 50; ++i) fifty << QStringLiteral("第%1行").arg(i);
        folder.write(QStringLiteral("long.txt"), fifty);
        folder.write(QStringLiteral("gone.txt"), kSample);
        ImportForm form(app.context());
        form.doubleClick(QStringLiteral("long.txt"));
        const QStringList shown = form.text("Text7").split(u'\n');
        // Splitting at LF gives exactly 30 parts, so no empty line trails the preview, and the
        // last part has no CR left on it.
        QCOMPARE(shown.size(), 30);
        QCOMPARE(shown.last(), QStringLiteral("第30行"));
        QFile::remove(folder.path() + QStringLiteral("gone.txt"));
        form.doubleClick(QStringLiteral("gone.txt"));
        // A file that can no longer be read empties the preview; the 30 lines of the other file
        // must not stay under its name.
        QCOMPARE(form.text("Text7"), QString());
    }

    void deletesQueueRowsAfterAsking() {
        TestAppFolder app;
        ImportFolder folder(app.context());
        PendingRow first;
        first.customerName = QStringLiteral("甲公司");
        first.businessNumber = QStringLiteral("12345678");
        PendingRow second = first;
        second.customerName = QStringLiteral("乙公司");
        // Rows 0 and 2 are equal and the one between them differs, so deleting the wrong row would
        // show in the names that remain.
        InsertPendingRows(app.context().books(), {first, second, first});
        ImportForm form(app.context());
        form.click("Command1");
        form.queue()->selectRow(1);
        MessageBox::takeShown();
        MessageBox::setNextAnswer(MessageBox::Answer::Cancel);
        form.click("Command24");
        // Cancel leaves the queue alone and keeps the selection, so the second click asks about
        // the same row.
        QCOMPARE(PendingCount(app), 3);
        MessageBox::setNextAnswer(MessageBox::Answer::Ok);
        form.click("Command24");
        const QList<MessageBox::Shown> asked = MessageBox::takeShown();
        // Both clicks asked, so index 1 is the question that was answered with Ok.
        QCOMPARE(asked.at(1).title, QStringLiteral("警告"));
        QCOMPARE(asked.at(1).text, QStringLiteral("確定要刪除 [乙公司,12345678] 這筆資料嗎?"));
        // The count is refreshed by the deletion itself, without another click on Command1.
        QCOMPARE(form.text("Text22"), QStringLiteral("2"));
        for (const QStringList& row : ListPending(app.context().books()))
            QCOMPARE(row.at(0), QStringLiteral("甲公司"));
        QCOMPARE(LogCount(app, QStringLiteral("匯入待印--刪除一筆")), 1);

        MessageBox::setNextAnswer(MessageBox::Answer::Cancel);
        form.click("Command25");
        QCOMPARE(PendingCount(app), 2);
        MessageBox::setNextAnswer(MessageBox::Answer::Ok);
        form.click("Command25");
        // Cancel and Ok each recorded a question, and last() is the one from the second click.
        QCOMPARE(MessageBox::takeShown().last().text, QStringLiteral("確定要清除全部待印發票?"));
        QCOMPARE(PendingCount(app), 0);
        QCOMPARE(form.queue()->rowCount(), 0);
        QCOMPARE(form.text("Text22"), QStringLiteral("0"));
        QCOMPARE(LogCount(app, QStringLiteral("匯入待印--全部清空")), 1);
    }

    // Closing keeps the folder for next time, logs the visit on the screen's log box and tells the
    // screen that the waiting queue may have changed.
    void closingSavesTheSettingsAndTellsTheScreen() {
        TestAppFolder app;
        ImportFolder folder(app.context());
        // ImportFolder has already written the settings file. Removing it makes sure that what is
        // read back at the end was saved by closing the dialog.
        QFile::remove(SettingsFilePath());
        app.context().log().setWatched(true);  // as the invoice screen does
        QSignalSpy shown(&app.context().log(), &ActivityLog::shown);
        QSignalSpy pending(&app.context(), &Context::pendingChanged);
        {
            ImportForm form(app.context());
            form.dialog()
                .findChild<QLineEdit*>(QStringLiteral("Text10"))
                ->setText(QStringLiteral("/elsewhere/"));
        }
        QCOMPARE(pending.count(), 1);
        QCOMPARE(shown.count(), 1);
        QVERIFY(shown.first().first().toString().endsWith(QStringLiteral(" 待印--文字檔匯入")));
        QCOMPARE(LogCount(app, QStringLiteral("待印--文字檔匯入")), 1);
        // reloadContext builds the settings anew, so the path has to come from the file and not
        // from memory.
        QCOMPARE(app.reloadContext().settings().ImportFolder, QStringLiteral("/elsewhere/"));
    }

    void invoiceScreenOpensItAndLogs() {
        TestAppFolder app;
        ImportFolder folder(app.context());
        MainWindow main(app.context());
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        QString seen;
        // The timer has to be set before the click, because the click returns only when the modal
        // window is closed. It fires in that window's event loop, notes the window, adds a row and
        // closes it. Without a modal window, seen stays empty and the comparison below fails.
        QTimer::singleShot(0, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal) return;
            // The text is added only when the window's parent is not the invoice screen, so one
            // comparison checks both the name and the owner.
            seen = modal->objectName() + (modal->parentWidget() == main.invoiceScreen()
                                              ? QString()
                                              : QStringLiteral(" not owned"));
            PendingRow row;
            row.customerName = QStringLiteral("好業績公司");
            // The row goes into the database behind the dialog's back, so the screen can show it
            // only by reading the queue again after the window closes.
            InsertPendingRows(app.context().books(), {row});
            modal->close();
        });
        main.invoiceScreen()->findChild<QAbstractButton*>(QStringLiteral("Command19"))->click();
        QCOMPARE(seen, QStringLiteral("Form9"));
        QCOMPARE(LogCount(app, QStringLiteral("待印--文字檔匯入")), 1);
        // The screen's queue list shows what arrived while the window was open.
        const auto* screenQueue =
            main.invoiceScreen()->findChild<ReportList*>(QStringLiteral("ListView4"));
        QCOMPARE(screenQueue->rowCount(), 1);
        QCOMPARE(screenQueue->text(0, 0), QStringLiteral("好業績公司"));
    }
};

QTEST_MAIN(TextImportTest)
#include "test_textimport.moc"
