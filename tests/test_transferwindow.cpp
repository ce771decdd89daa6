#include <QAbstractButton>
#include <QLineEdit>
#include <QSqlRecord>
#include <QStandardPaths>
#include <QTabWidget>
#include <QtTest>

#include "common/cp950.h"
#include "common/gui/messagebox.h"
#include "common/gui/reportlist.h"
#include "db/database.h"
#include "fixture.h"
#include "transfer/gui/transferdialog.h"

namespace {

// A home folder of the test's own with a desktop folder in it, where the window starts.
#ifdef Q_OS_WIN
// Windows takes the desktop from the user's profile, which no variable moves: the user's own,
// with what the test put there removed afterwards (scripts/windows-test.sh gives its Wine prefix
// a desktop of its own).
class TestDesktop {
  public:
    TestDesktop() : before_(entries()) {}
    ~TestDesktop() {
        for (const QString& name : entries()) {
            if (before_.contains(name)) continue;
            QFileInfo(path() + name).isDir() ? QDir(path() + name).removeRecursively()
                                             : QFile::remove(path() + name);
        }
    }
    QString path() const {
        return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation) + u'/';
    }
#else
class TestDesktop {
  public:
    TestDesktop() : oldHome_(qgetenv("HOME")) {
        QDir(home_.path()).mkdir(QStringLiteral("Desktop"));
        qputenv("HOME", QFile::encodeName(home_.path()));
        qunsetenv("XDG_CONFIG_HOME");
    }
    ~TestDesktop() { qputenv("HOME", oldHome_); }
    QString path() const { return home_.path() + QStringLiteral("/Desktop/"); }
#endif
    void write(const QString& name, const QStringList& lines) const {
        QFile file(path() + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(Cp950Encode(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
    }

  private:
#ifdef Q_OS_WIN
    QStringList entries() const {
        return QDir(path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    }
    QStringList before_;
#else
    QTemporaryDir home_;
    QByteArray oldHome_;
#endif
};

class TransferForm {
  public:
    explicit TransferForm(Context& context) : dialog_(context) {
        dialog_.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog_));
    }
    ~TransferForm() {
        if (list("ListView1")->rowCount() + list("ListView2")->rowCount() > 0) {
            MessageBox::setNextAnswer(MessageBox::Answer::Ok);
        }
        dialog_.reject();
    }
    TransferDialog& dialog() { return dialog_; }
    QLineEdit* box(const char* name) { return dialog_.findChild<QLineEdit*>(QLatin1String(name)); }
    ReportList* list(const char* name) {
        return dialog_.findChild<ReportList*>(QLatin1String(name));
    }
    void click(const char* name) {
        auto* button = dialog_.findChild<QAbstractButton*>(QLatin1String(name));
        QVERIFY(button);
        button->click();
    }
    QStringList files() { return column("ListView4", 0); }
    void selectFile(const QString& name) {
        const int row = static_cast<int>(files().indexOf(name));
        QVERIFY(row >= 0);
        list("ListView4")->selectRow(row);
    }
    QStringList column(const char* name, int c) {
        QStringList texts;
        for (int i = 0; i < list(name)->rowCount(); ++i) texts << list(name)->text(i, c);
        return texts;
    }
    QList<QStringList> rows(const char* name) {
        QList<QStringList> texts;
        for (int i = 0; i < list(name)->rowCount(); ++i) texts << list(name)->rowTexts(i);
        return texts;
    }

  private:
    TransferDialog dialog_;
};

QList<QStringList> TableRows(const Books& books, const QString& sql) {
    Db db(books);
    QSqlQuery query = db.exec(sql);
    QList<QStringList> rows;
    while (query.next()) {
        QStringList row;
        for (int c = 0; c < query.record().count(); ++c) row << TextOf(query.value(c));
        rows << row;
    }
    return rows;
}

int LogCount(const TestAppFolder& app, const QString& message) {
    int count = 0;
    for (const QString& line : app.logLines()) count += line.endsWith(u' ' + message);
    return count;
}

}  // namespace

class TransferWindowTest : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void opensAtTheDesktopOnTheCustomerPage() {
        TestAppFolder app;
        TestDesktop desktop;
        desktop.write(QStringLiteral("a.txt"), {});
        desktop.write(QStringLiteral("B.TXT"), {});
        desktop.write(QStringLiteral("d.csv"), {});
        TransferForm form(app.context());
        QCOMPARE(form.box("Text8")->text(), QDir::toNativeSeparators(desktop.path()));
        QCOMPARE(form.files(), (QStringList{"a.txt", "B.TXT"}));
        QCOMPARE(form.box("Text9")->text(), QStringLiteral("output.txt"));
        QCOMPARE(form.dialog().findChild<QTabWidget*>()->currentIndex(), 0);
        QCOMPARE(form.list("ListView3")->columnCount(), 4);
        QVERIFY(form.list("ListView3")->isColumnHidden(2));
    }

    // Read a customer file twice, drop an entry, write, list, export, read the export back.
    void customerRoad() {
        TestAppFolder app;
        TestDesktop desktop;
        desktop.write(QStringLiteral("customers.txt"),
                      {QStringLiteral("12345678,大同行"), QStringLiteral("1234567,七碼"),
                       QStringLiteral("87654321, 好業績公司"), QStringLiteral("2345678X,字母"),
                       QStringLiteral("11111111,"), QStringLiteral("22222222,刪掉的")});
        Db(app.context().books())
            .exec(QStringLiteral("INSERT INTO 客戶 (客戶名稱,客戶統編,交易統計,交易日期) "
                                 "VALUES ('大同行','12345678',900,'110-01-01')"));
        TransferForm form(app.context());
        form.selectFile(QStringLiteral("customers.txt"));
        form.click("Command6");
        form.click("Command6");
        QCOMPARE(form.box("Text6")->text(), QStringLiteral("6"));
        QCOMPARE(form.column("ListView1", 1).at(1), QStringLiteral("好業績公司"));
        QCOMPARE(LogCount(app, QStringLiteral("匯入匯出--客戶資料匯入customers.txt")), 2);

        form.list("ListView1")->selectRow(5);
        form.click("Command5");
        QCOMPARE(form.box("Text6")->text(), QStringLiteral("5"));
        QCOMPARE(LogCount(app, QStringLiteral("匯入匯出--客戶資料刪除一筆(22222222)")), 1);

        MessageBox::takeShown();
        form.click("Command1");
        QCOMPARE(MessageBox::takeShown().at(0).text, QStringLiteral("客戶資料寫入完成"));
        QCOMPARE(form.list("ListView1")->rowCount(), 0);
        QCOMPARE(form.box("Text6")->text(), QStringLiteral("0"));
        // The known customer loses one of its two entries; the other is written like the rest.
        QCOMPARE(LogCount(app, QStringLiteral("匯入匯出--客戶資料存檔(4筆)")), 1);
        QCOMPARE(TableRows(app.context().books(),
                           QStringLiteral("SELECT 客戶統編 FROM 客戶 ORDER BY 流水號")),
                 (QList<QStringList>{
                     {"12345678"}, {"12345678"}, {"87654321"}, {"22222222"}, {"87654321"}}));

        form.click("Command2");
        QCOMPARE(form.box("Text7")->text(), QStringLiteral("5"));
        // By name in stroke order: 大 (3 strokes) before 好 (6) before 刪 (13).
        QCOMPARE(form.rows("ListView3").first().mid(0, 2), (QStringList{"12345678", "大同行"}));
        QCOMPARE(form.rows("ListView3").last(),
                 (QStringList{"22222222", "刪掉的", "0", "115-12-15"}));
        QCOMPARE(LogCount(app, QStringLiteral("匯入匯出--客戶資料列出(5筆)")), 1);

        // Names the export refuses do nothing; output.TXT is written and listed.
        for (const char* name : {"data.csv", "outputtxt"}) {
            form.box("Text9")->setText(QLatin1String(name));
            form.click("Command4");
        }
        QVERIFY(MessageBox::takeShown().isEmpty());
        // Names no file can take are refused with the reason, and nothing is written.
        for (const QString& name : {QStringLiteral("😀.txt"), QStringLiteral("sub/o.txt")}) {
            form.box("Text9")->setText(name);
            form.click("Command4");
            const QList<MessageBox::Shown> shown = MessageBox::takeShown();
            QCOMPARE(shown.size(), 1);
            QVERIFY2(shown.at(0).text.startsWith(QStringLiteral("匯出檔名")),
                     qPrintable(shown.at(0).text));
            QVERIFY(!QFileInfo::exists(desktop.path() + name));
        }
        form.box("Text9")->setText(QStringLiteral("output.TXT"));
        form.click("Command4");
        QCOMPARE(MessageBox::takeShown().at(0).text, QStringLiteral("資料匯出完成"));
        QVERIFY(form.files().contains(QStringLiteral("output.TXT")));
        QCOMPARE(TestAppFolder::readLines(desktop.path() + QStringLiteral("output.TXT")),
                 (QStringList{"12345678,大同行", "12345678,大同行", "87654321,好業績公司",
                              "87654321,好業績公司", "22222222,刪掉的"}));
        QCOMPARE(LogCount(app, QStringLiteral("匯入匯出--客戶資料匯出output.TXT")), 1);

        form.selectFile(QStringLiteral("output.TXT"));
        form.click("Command6");
        QCOMPARE(form.rows("ListView1"), (QList<QStringList>{{"12345678", "大同行"},
                                                             {"12345678", "大同行"},
                                                             {"87654321", "好業績公司"},
                                                             {"87654321", "好業績公司"},
                                                             {"22222222", "刪掉的"}}));
    }

    void stockRoad() {
        TestAppFolder app;
        TestDesktop desktop;
        desktop.write(QStringLiteral("stock.txt"),
                      {QStringLiteral("螺絲,100,2.5"), QStringLiteral("螺帽,十,2"),
                       QStringLiteral("\"墊片, 大\",3,7")});
        TransferForm form(app.context());
        form.dialog().findChild<QTabWidget*>()->setCurrentIndex(1);
        form.selectFile(QStringLiteral("stock.txt"));
        form.click("Command3");
        QCOMPARE(form.box("Text2")->text(), QStringLiteral("2"));
        form.click("Command11");
        form.click("Command3");
        form.list("ListView2")->selectRow(0);
        form.click("Command8");
        QCOMPARE(LogCount(app, QStringLiteral("匯入匯出--商品資料刪除一筆(螺絲)")), 1);
        form.click("Command11");
        QCOMPARE(LogCount(app, QStringLiteral("匯入匯出--商品資料存檔(2筆)")), 1);
        QCOMPARE(LogCount(app, QStringLiteral("匯入匯出--商品資料存檔(1筆)")), 1);
        QCOMPARE(TableRows(app.context().books(),
                           QStringLiteral("SELECT 品名,廠商,字軌,發票八碼,進貨日期,出貨日期 "
                                          "FROM 留抵 WHERE 品名='墊片, 大'")),
                 (QList<QStringList>(
                     2, {"墊片, 大", "文字檔匯入", "XX", "00000000", "115-12-15", "115-12-15"})));

        form.click("Command10");
        QCOMPARE(form.rows("ListView5"),
                 (QList<QStringList>{
                     {"墊片, 大", "3", "7"}, {"墊片, 大", "3", "7"}, {"螺絲", "100", "2.5"}}));
        QCOMPARE(form.box("Text1")->text(), QStringLiteral("3"));
        form.click("Command9");
        // Without quotes a comma in a name splits it on the way back, as the file format is.
        QCOMPARE(TestAppFolder::readLines(desktop.path() + QStringLiteral("output.txt")).last(),
                 QStringLiteral("螺絲,100,2.5"));
    }

    void exportThatCannotBeWrittenIsReported() {
        TestAppFolder app;
        TestDesktop desktop;
        Db(app.context().books())
            .exec(QStringLiteral("INSERT INTO 留抵 (品名,數量,單價) VALUES ('螺絲',1,2)"));
        QDir(desktop.path()).mkdir(QStringLiteral("output.txt"));
        TransferForm form(app.context());
        form.dialog().findChild<QTabWidget*>()->setCurrentIndex(1);
        form.click("Command10");
        MessageBox::takeShown();
        form.click("Command9");
        const QList<MessageBox::Shown> shown = MessageBox::takeShown();
        QCOMPARE(shown.size(), 1);
        QVERIFY(shown.at(0).text.startsWith(QStringLiteral("無法寫入檔案")));
        QCOMPARE(LogCount(app, QStringLiteral("匯入匯出--商品資料匯出output.txt")), 0);
    }

    void closingWithUnwrittenEntriesAsks() {
        TestAppFolder app;
        TestDesktop desktop;
        desktop.write(QStringLiteral("c.txt"), {QStringLiteral("12345678,大同行")});
        TransferForm form(app.context());
        form.selectFile(QStringLiteral("c.txt"));
        form.click("Command6");
        MessageBox::takeShown();
        MessageBox::setNextAnswer(MessageBox::Answer::Cancel);
        form.dialog().close();
        QVERIFY(form.dialog().isVisible());
        const QList<MessageBox::Shown> shown = MessageBox::takeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.at(0).title, QStringLiteral("警告"));
        QCOMPARE(shown.at(0).text, QStringLiteral("這樣會失去畫面上的資料,您確定嗎?"));
        MessageBox::setNextAnswer(MessageBox::Answer::Ok);
        form.dialog().close();
        QVERIFY(!form.dialog().isVisible());
    }
};

QTEST_MAIN(TransferWindowTest)
#include "test_transferwindow.moc"
