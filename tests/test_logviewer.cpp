/*
 * Tests the log viewer against a real folder of small files: its fixed layout, the listing,
 * showing a file's lines and deleting one. Every test builds its own LogFolderFixture, which fills
 * the folder and shows the viewer, then works the viewer through its buttons and mouse clicks.
 * Results are read from the two lists and from the disk. The file list is filled only by the list
 * button, so a test has to press it before it can choose a row.
 */
#include <QDir>
#include <QPushButton>
#include <QtTest>

#include "app/logviewer.h"
#include "common/cp950.h"
#include "common/gui/messagebox.h"
#include "common/gui/reportlist.h"
#include "common/gui/twips.h"
#include "core/activitylog.h"
#include "fixture.h"

namespace {

// The text is stored in code page 950. The file is opened without text mode, so the line ends are
// written just as the caller gives them.
void WriteFile(const QString& path, const QString& text) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(Cp950Encode(text));
}

// Gathers the first column from top to bottom, so a comparison checks the order as well as the
// content.
QStringList Column(const ReportList* list) {
    QStringList texts;
    for (int i = 0; i < list->rowCount(); ++i) texts << list->text(i, 0);
    return texts;
}

// A log folder with three log files (one with an upper-case extension) and two that are not.
struct LogFolderFixture {
    // The order of these members counts: the folder is built before the viewer and outlives it,
    // and the list pointers are looked up in the finished viewer.
    TestAppFolder app;
    LogViewer viewer{nullptr};
    ReportList* files = viewer.findChild<ReportList*>(QStringLiteral("ListView1"));
    ReportList* content = viewer.findChild<ReportList*>(QStringLiteral("ListView2"));

    LogFolderFixture() {
        const QString log = LogFolder() + u'/';
        WriteFile(log + QStringLiteral("115-12-01.log"),
                  QStringLiteral("115-12-01 08:00  開始(v1.00)\r\n"));
        // The blank line between the entries is there to be skipped: the viewer shows two rows for
        // this file.
        WriteFile(log + QStringLiteral("115-12-03.LOG"),
                  QStringLiteral("115-12-03 09:05 AB12345678 發票--往下前進一號\r\n\r\n"
                                 "115-12-03 09:06 AB12345679 求助\r\n"));
        WriteFile(log + QStringLiteral("115-12-02.log"), QString());
        WriteFile(log + QStringLiteral("readme.txt"), QStringLiteral("不是日誌"));
        // A folder whose name ends like a log file must stay out of the listing.
        QDir(log).mkdir(QStringLiteral("old.log"));
        viewer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&viewer));
    }

    void click(const char* button) {
        viewer.findChild<QPushButton*>(QString::fromLatin1(button))->click();
    }
    // Item views receive mouse events on their viewport, so the row's centre is given in viewport
    // coordinates. The single click first puts the selection on the row.
    void doubleClickFile(int row) {
        const QPoint at = files->visualItemRect(files->row(row)).center();
        QTest::mouseClick(files->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(files->viewport(), Qt::LeftButton, {}, at);
    }
};

// The expected listing has the newest day first, and the upper-case extension does not disturb
// that order.
const QStringList kListed{QStringLiteral("115-12-03.LOG"), QStringLiteral("115-12-02.log"),
                          QStringLiteral("115-12-01.log")};

}  // namespace

class TestLogViewer : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void layout();
    void listing();
    void showingAFile();
    void deleting_data();
    void deleting();
};

void TestLogViewer::layout() {
    LogFolderFixture f;
    QCOMPARE(f.viewer.objectName(), QStringLiteral("Form16"));
    QCOMPARE(f.viewer.windowTitle(), QStringLiteral("查看日誌"));
    QCOMPARE(f.viewer.size(), QSize(Twips(10995), Twips(9315)));
    // Equal minimum and maximum sizes mean that the user cannot resize the window.
    QCOMPARE(f.viewer.minimumSize(), f.viewer.maximumSize());
    QCOMPARE(f.viewer.findChild<QPushButton*>(QStringLiteral("Command1"))->text(), u"列出");
    QCOMPARE(f.viewer.findChild<QPushButton*>(QStringLiteral("Command2"))->text(), u"刪除");
    QCOMPARE(f.files->headerItem()->text(0), QStringLiteral("日誌列表"));
    QCOMPARE(f.files->columnWidth(0), Twips(1500));
    QCOMPARE(f.content->headerItem()->text(0), QStringLiteral("內容"));
    QCOMPARE(f.content->columnWidth(0), Twips(8700));
    // QRect::bottom() is top + height - 1, which explains the final -1. With a window 600 high and
    // a margin of 8, the list is 584 high and the difference is 583.
    QCOMPARE(f.content->geometry().bottom() - f.content->geometry().top(),
             f.viewer.height() - 2 * Twips(120) - 1);
    // Both lists start empty: listing waits for "列出".
    QCOMPARE(f.files->rowCount(), 0);
    QCOMPARE(f.content->rowCount(), 0);
}

void TestLogViewer::listing() {
    LogFolderFixture f;
    f.click("Command1");
    QCOMPARE(Column(f.files), kListed);
    QCOMPARE(f.files->selectedRow(), 0);

    // Listing again starts over.
    QFile::remove(LogFolder() + QStringLiteral("/115-12-01.log"));
    f.click("Command1");
    // The old rows are cleared first; appending to them would give five rows instead of two.
    QCOMPARE(Column(f.files), kListed.mid(0, 2));
    QCOMPARE(f.files->selectedRow(), 0);
}

void TestLogViewer::showingAFile() {
    LogFolderFixture f;
    f.click("Command1");
    f.doubleClickFile(0);
    const QStringList lines{QStringLiteral("115-12-03 09:05 AB12345678 發票--往下前進一號"),
                            QStringLiteral("115-12-03 09:06 AB12345679 求助")};
    QCOMPARE(Column(f.content), lines);
    QVERIFY(f.content->isVisible());

    // A file gone from the folder since the listing shows nothing and keeps the content.
    QFile::remove(LogFolder() + QStringLiteral("/115-12-01.log"));
    // Row 2 is still listed although its file is gone, because only the list button reads the
    // folder again.
    f.doubleClickFile(2);
    QCOMPARE(Column(f.content), lines);

    // An empty file, unlike a missing one, does replace the content, with no rows.
    f.doubleClickFile(1);
    QCOMPARE(f.content->rowCount(), 0);
}

void TestLogViewer::deleting_data() {
    QTest::addColumn<bool>("confirm");
    QTest::newRow("OK") << true;
    QTest::newRow("Cancel") << false;
}

void TestLogViewer::deleting() {
    QFETCH(bool, confirm);
    LogFolderFixture f;
    // Nothing to delete before a listing: no question.
    f.click("Command2");
    QVERIFY(MessageBox::takeShown().isEmpty());

    f.click("Command1");
    f.doubleClickFile(0);
    // The first file is on display while the second is selected, which shows that deletion follows
    // the selection and not the displayed file.
    f.files->selectRow(1);
    MessageBox::setNextAnswer(confirm ? MessageBox::Answer::Ok : MessageBox::Answer::Cancel);
    f.click("Command2");

    const QList<MessageBox::Shown> shown = MessageBox::takeShown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].title, QStringLiteral("警告"));
    QCOMPARE(shown[0].text,
             QStringLiteral("這樣會刪除記錄檔, 而且無法復原, 確定要刪除 [115-12-02.log] 嗎?"));
    // The file must survive exactly when the question was cancelled.
    QCOMPARE(QFileInfo::exists(LogFolder() + QStringLiteral("/115-12-02.log")), !confirm);
    QStringList remaining = kListed;
    if (confirm) remaining.removeAt(1);
    QCOMPARE(Column(f.files), remaining);
    // Row 1 is selected in both cases. After Cancel it is still 115-12-02.log; after OK the next
    // file, 115-12-01.log, has moved up into its place.
    QCOMPARE(f.files->selectedRow(), 1);
    // The two lines of the first file stay on display, since that file was not the one deleted.
    QCOMPARE(f.content->rowCount(), 2);
    QVERIFY(QFileInfo::exists(LogFolder() + QStringLiteral("/115-12-03.LOG")));
}

QTEST_MAIN(TestLogViewer)
#include "test_logviewer.moc"
