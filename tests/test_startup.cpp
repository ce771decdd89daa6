/*
 * Checks how the program starts, from two sides. The choice and filling of the app folder and the
 * parsing of arguments are called directly, while backup, restore and a first start run the built
 * program as a child process on a temporary folder passed with --folder. For those runs the test
 * process prepares the databases, starts the child, and then judges it by exit code, output and
 * the files left behind. Customer counts tell which books a database holds, and hashes show that a
 * file was left unchanged byte for byte.
 */
#include <QCryptographicHash>
#include <QProcess>
#include <QThread>
#include <QtTest>

#include "app/commandline.h"
#include "app/singleinstance.h"
#include "common/gui/messagebox.h"
#include "common/roc.h"
#include "core/appfolder.h"
#include "db/backup.h"
#include "db/database.h"
#include "fixture.h"

namespace {

struct Run {
    // The value -1 stands for a run that did not end normally; the tests expect 0 for success, 1
    // for a refused job and 2 for wrong usage.
    int exitCode = -1;
    QString out;
    QString err;
};

// Blocks until the child ends, for at most 60 seconds, and then collects both output streams. They
// are decoded as UTF-8, so the Chinese messages can be searched for directly. The environment is
// the test's own unless the caller passes another.
Run RunProgram(const QStringList& arguments,
               const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(BuiltProgram(), arguments);
    process.waitForFinished(60000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

QByteArray Hash(const QString& path) {
    QFile file(path);
    // A file that cannot be opened gives an empty array, which never equals a real digest of 32
    // bytes.
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

void WriteFile(const QString& path, const QByteArray& bytes) {
    // QFile does not create missing folders, so the parents are made first. This lets a test lay
    // out a whole tree just by naming its files.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Gives -1 when the query yields no row, which differs from the 0 of an empty table.
int CustomerCount(const QString& database) {
    Db db(database, Db::Access::ReadOnly);
    QSqlQuery query = db.exec(QStringLiteral("SELECT COUNT(*) FROM 客戶"));
    return query.next() ? query.value(0).toInt() : -1;
}

void AddCustomer(const QString& database, const QString& name) {
    // The Db object ends with this call, before a test goes on to hash the file or start the
    // program on it.
    Db db(database);
    db.exec(QStringLiteral("INSERT INTO 客戶 (客戶名稱) VALUES (?)"), {name});
}

}  // namespace

class StartupTest : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    // Paths are relative to a temporary root that the test puts in front. An empty given means
    // that no folder was named, and an empty programFiles means that none may be found.
    void appFolderRule_data() {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("exeFolder");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("programFiles");
        // Layout: portable/ holds the help page; usr/bin/ is installed beside usr/share/talvorn/.
        QTest::newRow("portable copy") << ""
                                       << "portable"
                                       << "portable/"
                                       << "portable/";
        QTest::newRow("installed") << ""
                                   << "usr/bin"
                                   << "user/"
                                   << "usr/share/talvorn/";
        // A named folder decides where the books go but not where the program files come from,
        // which are still found from the place of the executable.
        QTest::newRow("given beats portable") << "usb/books"
                                              << "portable"
                                              << "usb/books/"
                                              << "portable/";
        QTest::newRow("given, installed") << "usb"
                                          << "usr/bin"
                                          << "usb/"
                                          << "usr/share/talvorn/";
        // No help page lies in bare/ or in a share folder beside it, so the user's folder is
        // chosen and there is nothing to fill it from.
        QTest::newRow("nothing installed") << ""
                                           << "bare"
                                           << "user/"
                                           << "";
    }
    void appFolderRule() {
        QFETCH(QString, given);
        QFETCH(QString, exeFolder);
        QFETCH(QString, folder);
        QFETCH(QString, programFiles);
        QTemporaryDir root;
        const QString base = root.path() + u'/';
        // The help page is the one file made in each layout, so it alone marks where the program
        // files are.
        WriteFile(base + QStringLiteral("portable/help/index.htm"), "<html></html>");
        WriteFile(base + QStringLiteral("usr/share/talvorn/help/index.htm"), "<html></html>");
        QDir().mkpath(base + QStringLiteral("usr/bin"));
        QDir().mkpath(base + QStringLiteral("bare"));
        // The root is not put before an empty given, as that would name the root itself instead of
        // no folder. The folders usb and usb/books are never made, so the choice cannot depend on
        // their being there.
        const AppFolderChoice choice =
            ChooseAppFolder(given.isEmpty() ? QString() : base + given, base + exeFolder,
                            base + QStringLiteral("user"));
        // The inputs have no trailing separator but the results do: user comes back as user/.
        QCOMPARE(choice.folder, base + folder);
        QCOMPARE(choice.programFiles, programFiles.isEmpty() ? QString() : base + programFiles);
    }

    // The user's folder starts with an old help page and a database. The page has a newer
    // counterpart in the share folder and is replaced; the database has none and must keep its
    // bytes.
    void fillingCopiesTheProgramFilesAndKeepsTheBooks() {
        QTemporaryDir root;
        const QString share = root.filePath(QStringLiteral("share/"));
        const QString user = root.filePath(QStringLiteral("user/"));
        WriteFile(share + QStringLiteral("help/index.htm"), "new help");
        WriteFile(share + QStringLiteral("help/pictures/a.png"), "png");
        WriteFile(share + QStringLiteral("應稅.BMP"), "BM");
        WriteFile(share + QStringLiteral("space.htm"), "<html></html>");
        WriteFile(user + QStringLiteral("help/index.htm"), "old help");
        WriteFile(user + QStringLiteral("Talvorn.db"), "books");
        // The two paths go in as folder and programFiles, the same pair that ChooseAppFolder
        // returns. An empty result means that nothing failed.
        QVERIFY(FillAppFolder({user, share}).isEmpty());
        // None of these four folders exists in share, so they have to be made and cannot come from
        // the copying.
        for (const char* sub : {"log", "backup", "HTM", "ports"}) {
            QVERIFY2(QFileInfo(user + QLatin1String(sub)).isDir(), sub);
        }
        QCOMPARE(Hash(user + QStringLiteral("help/index.htm")), Hash(share + "help/index.htm"));
        QCOMPARE(Hash(user + QStringLiteral("help/pictures/a.png")),
                 Hash(share + "help/pictures/a.png"));
        QCOMPARE(Hash(user + QStringLiteral("應稅.BMP")), Hash(share + QStringLiteral("應稅.BMP")));
        QVERIFY(QFileInfo::exists(user + QStringLiteral("space.htm")));
        QFile books(user + QStringLiteral("Talvorn.db"));
        QVERIFY(books.open(QIODevice::ReadOnly));
        QCOMPARE(books.readAll(), QByteArray("books"));

        // A folder that cannot be made (a file stands in its way) is reported, not fatal.
        WriteFile(root.filePath(QStringLiteral("plain")), "file");
        QVERIFY(FillAppFolder({root.filePath(QStringLiteral("plain/books/")), share})
                    .startsWith(QStringLiteral("無法建立程式資料夾")));
    }

    // The error column holds a part of the expected message; empty means that there must be no
    // error.
    void commandLineOptions_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("backup");
        QTest::addColumn<QString>("restore");
        QTest::addColumn<QString>("error");
        QTest::newRow("none") << QStringList{} << ""
                              << ""
                              << ""
                              << "";
        QTest::newRow("folder") << QStringList{"--folder", "/mnt/usb"} << "/mnt/usb"
                                << ""
                                << ""
                                << "";
        QTest::newRow("backup=") << QStringList{"--backup=/tmp/a.db"} << ""
                                 << "/tmp/a.db"
                                 << ""
                                 << "";
        // Both values are still filled in although the pair is refused, so a caller has to look at
        // error before it uses them.
        QTest::newRow("both") << QStringList{"--backup", "a", "--restore", "b"} << ""
                              << "a"
                              << "b"
                              << "不能同時使用";
        // The misspelled name appears in the message, and its value "a" ends up in none of the
        // three fields.
        QTest::newRow("unknown") << QStringList{"--bakcup", "a"} << ""
                                 << ""
                                 << ""
                                 << "bakcup";
        // An option with = and nothing after it counts as having no value and is an error, not an
        // empty path.
        QTest::newRow("no value") << QStringList{"--restore="} << ""
                                  << ""
                                  << ""
                                  << "需要資料夾或檔案名稱";
        QTest::newRow("stray") << QStringList{"a.db"} << ""
                               << ""
                               << ""
                               << "無法辨識的參數: a.db";
    }
    void commandLineOptions() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, folder);
        QFETCH(QString, backup);
        QFETCH(QString, restore);
        QFETCH(QString, error);
        // The parser takes the list as a program receives it, with the program name first, so a
        // name is put in front of the arguments.
        const StartOptions options = ParseStartOptions(QStringList{"Talvorn"} + arguments);
        QCOMPARE(options.folder, folder);
        QCOMPARE(options.backupFile, backup);
        QCOMPARE(options.restoreFile, restore);
        // Any text contains the empty string, so contains() alone would pass a row that expects no
        // error even if there was one. That case is therefore checked with isEmpty().
        QVERIFY2(error.isEmpty() ? options.error.isEmpty() : options.error.contains(error),
                 qPrintable(options.error));
    }

    // Runs the same backup command three times: without a database it fails, with one it makes the
    // copy, and with the copy already there it fails again.
    void backupFromTheCommandLine() {
        QTemporaryDir app;
        const QString folder = app.path() + u'/';
        const QString database = folder + QStringLiteral("Talvorn.db");
        // Before the first start there are no books to copy.
        Run run = RunProgram({"--folder", folder, "--backup", folder + "copy.db"});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(QStringLiteral("找不到資料庫檔案")), qPrintable(run.err));

        EnsureDatabase(database);
        AddCustomer(database, QStringLiteral("甲商行"));
        run = RunProgram({"--folder", folder, "--backup", folder + "copy.db"});
        QCOMPARE(run.exitCode, 0);
        QVERIFY(run.out.contains(QStringLiteral("已備份帳冊到")));
        QCOMPARE(CustomerCount(folder + QStringLiteral("copy.db")), 1);
        // The log file is named after today's ROC date. The test made no log folder, so the
        // program makes it even when it only serves the command line.
        QVERIFY(TestAppFolder::readLines(folder + QStringLiteral("log/") +
                                         RocDate(QDate::currentDate()) + QStringLiteral(".log"))
                    .last()
                    .contains(QStringLiteral("備份帳冊到")));

        // An existing file is never overwritten.
        const QByteArray copy = Hash(folder + QStringLiteral("copy.db"));
        // The second customer makes the books differ from the copy; without it, an overwritten
        // copy could have the same content and the hash check would prove little.
        AddCustomer(database, QStringLiteral("乙商行"));
        run = RunProgram({"--folder", folder, "--backup", folder + "copy.db"});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(QStringLiteral("不會覆蓋")), qPrintable(run.err));
        QCOMPARE(Hash(folder + QStringLiteral("copy.db")), copy);
    }

    // On a terminal without a display the command line is still served.
    void commandLineNeedsNoDisplay() {
        QProcessEnvironment terminal = QProcessEnvironment::systemEnvironment();
        // QT_QPA_PLATFORM goes too, because a value set for the test run, such as offscreen, would
        // reach the child and hide that it needs a display.
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            terminal.remove(QLatin1String(name));
        const Run help = RunProgram({"--help"}, terminal);
        QCOMPARE(help.exitCode, 0);
        QVERIFY2(help.out.contains(QStringLiteral("用法")) &&
                     help.out.contains(QStringLiteral("--restore")),
                 qPrintable(help.out + help.err));

        QTemporaryDir app;
        const QString folder = app.path() + u'/';
        EnsureDatabase(folder + QStringLiteral("Talvorn.db"));
        // The help text needs no books, so a real backup is run as well, to show that work on the
        // database does without a display too.
        const Run backup =
            RunProgram({"--folder", folder, "--backup", folder + "copy.db"}, terminal);
        QCOMPARE(backup.exitCode, 0);
        QVERIFY(QFileInfo::exists(folder + QStringLiteral("copy.db")));
    }

    // Goes through the refusals first and the successful restore last, so that one hash of the
    // current books, taken before the first run, serves for all the checks.
    void restoreFromTheCommandLine() {
        QTemporaryDir app;
        const QString folder = app.path() + u'/';
        const QString database = folder + QStringLiteral("Talvorn.db");
        EnsureDatabase(database);
        AddCustomer(database, QStringLiteral("現在"));
        const QString good = folder + QStringLiteral("good.db");
        EnsureDatabase(good);
        // The good file gets two customers against one in the current books, so the count at the
        // end tells which of them is in place.
        AddCustomer(good, QStringLiteral("一"));
        AddCustomer(good, QStringLiteral("二"));
        const QString text = folder + QStringLiteral("notes.txt");
        WriteFile(text, "發票\r\n");
        const QString foreign = folder + QStringLiteral("foreign.db");
        {
            EnsureDatabase(foreign);
            Db db(foreign);
            // The file stays a valid SQLite database but lacks one table, so the refusal has to
            // come from a look at its tables and not from a failure to open it.
            db.exec(QStringLiteral("DROP TABLE 留抵"));
        }
        const QByteArray current = Hash(database);

        // Three kinds of bad source: a text file, a database without a needed table, and a file
        // that does not exist. Each must end with code 1, its own message and the current books
        // unchanged.
        const struct {
            QString file;
            QString message;
        } refused[] = {
            {text, QStringLiteral("file is not a database")},
            {foreign, QStringLiteral("缺少資料表: [留抵]")},
            {folder + QStringLiteral("none.db"), QStringLiteral("無法讀取檔案")},
        };
        for (const auto& r : refused) {
            const Run run = RunProgram({"--folder", folder, "--restore", r.file});
            QCOMPARE(run.exitCode, 1);
            QVERIFY2(run.err.contains(r.message), qPrintable(run.err));
            QCOMPARE(Hash(database), current);
        }
        {
            // The program is open on this folder.
            const SingleInstance open(folder + QStringLiteral("Talvorn.lock"));
            // The test process itself holds the lock here, so the child meets an owner that is
            // alive. The lock is given up at the end of the block, which the restore further down
            // depends on.
            QVERIFY(open.isFirst());
            const Run run = RunProgram({"--folder", folder, "--restore", good});
            QCOMPARE(run.exitCode, 1);
            QVERIFY2(run.err.contains(QStringLiteral("請先結束程式")), qPrintable(run.err));
            QCOMPARE(Hash(database), current);
            const Run backup = RunProgram({"--folder", folder, "--backup", folder + "x.db"});
            // A backup is refused as well while the lock is held, and it must not leave a file
            // behind.
            QCOMPARE(backup.exitCode, 1);
            QVERIFY(!QFileInfo::exists(folder + QStringLiteral("x.db")));
        }
        // Cleared first, so that the file checked below can only come from the restore that
        // follows.
        QFile::remove(folder + QStringLiteral("Talvorn.db.before-restore"));
        const Run run = RunProgram({"--folder", folder, "--restore", good});
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.out.contains(QStringLiteral("Talvorn.db.before-restore")),
                 qPrintable(run.out));
        QCOMPARE(CustomerCount(database), 2);
        // The replaced books are kept under this name, byte for byte as they were before the
        // restore.
        QCOMPARE(Hash(database + QStringLiteral(".before-restore")), current);
        // The restore copies its source and does not move it, so the operator's backup is still
        // there.
        QVERIFY(QFileInfo::exists(good));
        QVERIFY(!QFileInfo::exists(database + QStringLiteral(".restoring")));

        const Run usage = RunProgram({"--restore"});
        // A missing value is a usage error with its own code, 2, apart from the 1 of a job that
        // was refused or failed.
        QCOMPARE(usage.exitCode, 2);
        QVERIFY(usage.err.contains(QStringLiteral("用法")));
    }

    // A restore killed at any moment: the next start has whole books, the old or the new ones,
    // and nothing half-made beside them.
    void restoreKilledAtAnyMoment() {
        QTemporaryDir app;
        const QString folder = app.path() + u'/';
        const QString database = folder + QStringLiteral("Talvorn.db");
        const QString good = folder + QStringLiteral("good.db");
        EnsureDatabase(good);
        {
            Db db(good);
            // One transaction around all the inserts avoids 3000 separate commits, each of which
            // would have to reach the disk.
            Transaction transaction(db);
            // The rows are there for bulk: 3000 names of 200 characters, at 3 bytes each in UTF-8,
            // come to about 1.8 MB. That makes the restore last longer, so a kill is more likely
            // to land in the middle of it.
            for (int i = 0; i < 3000; ++i) {
                db.exec(QStringLiteral("INSERT INTO 客戶 (客戶名稱) VALUES (?)"),
                        {QString(200, u'新')});
            }
            transaction.commit();
        }
        for (int round = 0; round < 16; ++round) {
            // Each round starts from the same state: old books with one customer and no copy from
            // a restore in the round before.
            QFile::remove(database);
            QFile::remove(database + QStringLiteral(".before-restore"));
            EnsureDatabase(database);
            AddCustomer(database, QStringLiteral("舊"));
            QProcess restore;
            restore.start(BuiltProgram(), {"--folder", folder, "--restore", good});
            QVERIFY(restore.waitForStarted());
            // The delay grows by 25 ms a round, from 0 in round 0 to 375 ms in round 15, so the
            // kills fall at different stages of the restore.
            QThread::msleep(static_cast<unsigned long>(round * 25));
            restore.kill();
            // The killed process has to be gone before its lock file is removed and the next run
            // opens the same database.
            restore.waitForFinished();
            // A kill while the lock file is being made leaves it unreadable, which is taken as
            // held; the lock is not what this test is about.
            QFile::remove(folder + QStringLiteral("Talvorn.lock"));

            // A backup run serves as the next start, since it ends by itself and gives an exit
            // code. The round number is part of the file name because a backup refuses to write
            // over an existing file.
            const Run next = RunProgram(
                {"--folder", folder, "--backup", folder + QStringLiteral("check%1.db").arg(round)});
            QVERIFY2(next.exitCode == 0, qPrintable(next.err));
            QVERIFY(CheckDatabase(database).isEmpty());
            const int customers = CustomerCount(database);
            // One customer means the old books and 3000 the new ones; any other count, including
            // the -1 of a failed query, would mean a mixture or a damaged file.
            QVERIFY2(customers == 1 || customers == 3000, qPrintable(QString::number(customers)));
            // The first pattern ends in * as well, so it also catches files whose names add
            // something after .restoring.
            const QStringList leftovers = QDir(folder).entryList(
                {QStringLiteral("*.restoring*"), QStringLiteral("*.partial")}, QDir::Files);
            QVERIFY2(leftovers.isEmpty(), qPrintable(leftovers.join(u' ')));
        }
    }

    void aFolderThatDoesNotExist() {
        QTemporaryDir root;
        const QString folder = root.filePath(QStringLiteral("bokos/"));
        const Run run = RunProgram({"--folder", folder, "--backup", root.filePath("x.db")});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(QStringLiteral("不存在")), qPrintable(run.err));
        // The command line asks nothing and must not create the folder, so a mistyped name does
        // not turn into a new, empty set of books.
        QVERIFY(!QFileInfo::exists(folder));

        // On the screen the operator is asked; Cancel is the default.
        MessageBox::setTestMode(true);
        // No answer has been set yet, so this call gets the default and must be turned down.
        QVERIFY(!AcceptNewFolder(folder, false));
        MessageBox::setNextAnswer(MessageBox::Answer::Ok);
        QVERIFY(AcceptNewFolder(folder, false));
        const QList<MessageBox::Shown> shown = MessageBox::takeShown();
        // One question for each of the two calls; takeShown() hands over what was shown in test
        // mode.
        QCOMPARE(shown.size(), 2);
        QVERIFY(shown.at(0).question);
        QVERIFY(shown.at(0).text.contains(QDir::toNativeSeparators(folder)));
        // Test mode is set through static calls and so outlives this test; it is switched off for
        // the tests that follow.
        MessageBox::setTestMode(false);
    }

    // A new empty folder given on the command line becomes a complete app folder.
    void startsInANewFolder() {
        QTemporaryDir root;
        const QString folder = root.filePath(QStringLiteral("books/2026/"));
        // The folder must exist before the start, because a missing one leads to a question on the
        // screen that nobody would answer here.
        QVERIFY(QDir().mkpath(folder));
        const QString log = folder + QStringLiteral("log/") + RocDate(QDate::currentDate()) +
                            QStringLiteral(".log");
        QProcess program;
        program.start(BuiltProgram(), {"--folder", folder});
        QVERIFY(program.waitForStarted());
        // The program keeps running once it is open, so the test polls the log for the start line
        // and does not wait for an exit. The version is part of the text looked for and has to
        // change along with the program's own.
        QTRY_VERIFY_WITH_TIMEOUT(
            TestAppFolder::readLines(log).join(u'\n').contains(QStringLiteral(" 開始(v1.00)")),
            60000);
        QVERIFY(QFileInfo::exists(folder + QStringLiteral("Talvorn.lock")));
        QVERIFY(QFileInfo::exists(folder + QStringLiteral("Talvorn.ini")));
        QVERIFY(QFileInfo::exists(folder + QStringLiteral("Talvorn.db")));
        // Compared with the page in the source tree, which shows that the new folder was filled
        // with the real program files.
        QCOMPARE(Hash(folder + QStringLiteral("help/index.htm")),
                 Hash(QStringLiteral(TALVORN_SOURCE_DIR "/assets/help/index.htm")));
        QVERIFY(QFileInfo::exists(folder + QStringLiteral("應稅.BMP")));
        // The copy of the day is made after the screen shows.
        QTRY_COMPARE_WITH_TIMEOUT(ListBackups(folder + QStringLiteral("backup/db")).size(), 1,
                                  30000);
        // The window would stay open for good, so the program is ended by force; waiting for its
        // end lets go of its files before the temporary folder is deleted.
        program.kill();
        QVERIFY(program.waitForFinished());
    }
};

QTEST_MAIN(StartupTest)
#include "test_startup.moc"
