/*
 * Runs the copying, checking and restoring of the books on real database files, including files
 * that are damaged, missing, locked or left over from an interrupted run. Most tests fill the
 * books with customers, bring the files into a certain state, call one entry point, and compare
 * rows, file hashes, file names and log lines afterwards. Times are passed in as fixed values
 * where a copy's name matters. Answers to message boxes must be queued before the call that asks,
 * and taking the shown messages also clears them, so tests take them once beforehand to start from
 * none.
 */
#include <QCryptographicHash>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QtTest>

#include "app/bookguard.h"
#include "app/mainwindow.h"
#include "common/gui/messagebox.h"
#include "common/textfile.h"
#include "core/program.h"
#include "core/settings.h"
#include "db/backup.h"
#include "db/database.h"
#include "fixture.h"
#include "issuing/gui/invoicescreen.h"
#include "nospace.h"

namespace {

// File names and messages use the year less 1911, so 2026 becomes 115 and a copy made at this time
// is called 115-12-15_09-30-12.db.
const QDateTime kMorning(QDate(2026, 12, 15), QTime(9, 30, 12));

// Enough customers to spread the table over a few hundred pages.
void AddCustomers(const QString& database, int count, const QString& tag) {
    Db db(database);
    // One transaction and one prepared statement for all rows: 20000 separate commits would be far
    // too slow, and other connections see either none of the rows or all of them.
    Transaction transaction(db);
    QSqlQuery insert =
        db.prepare(QStringLiteral("INSERT INTO 客戶 (客戶名稱, 客戶統編) VALUES (?, ?)"));
    for (int i = 0; i < count; ++i) {
        // The 150 added characters take 450 bytes in UTF-8, so the row count controls the file
        // size. The tag tells apart batches added at different times.
        insert.bindValue(0, tag + QString::number(i) + QString(150, u'客'));
        // Pads to eight digits, so 7 becomes 00000007.
        insert.bindValue(1, QStringLiteral("%1").arg(i, 8, 10, QLatin1Char('0')));
        Db::run(insert);
    }
    transaction.commit();
}

// Opens the books read-only so that looking at them cannot change the file. Sorting by serial
// number gives the order of insertion, which lets two lists be compared directly and one be tested
// as the beginning of another.
QStringList Customers(const QString& database) {
    Db db(database, Db::Access::ReadOnly);
    QSqlQuery query = db.exec(QStringLiteral("SELECT 客戶名稱 FROM 客戶 ORDER BY 流水號"));
    QStringList names;
    while (query.next()) names << query.value(0).toString();
    return names;
}

// Gives an empty array when the file cannot be opened, which differs from the hash of any readable
// file, even an empty one.
QByteArray Hash(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// Overwrites pages in the middle of the file, as a failing disk might.
void Damage(const QString& path) {
    QFile file(path);
    // A failed QVERIFY leaves only this helper; the test is marked as failed, but its caller goes
    // on.
    QVERIFY(file.open(QIODevice::ReadWrite));
    // Rounds the middle down to a page boundary: for 100000 bytes, 50000 / 4096 is 12, so 49152.
    const qint64 middle = file.size() / 2 / 4096 * 4096;
    // Eight pages are overwritten, four on each side of the middle. The smallest middle allowed is
    // 36864, where writing starts at 20480, so the file header is never touched and the file still
    // looks like a database. Callers need a file of at least 73728 bytes, hence their many
    // customers.
    QVERIFY(middle > 4096 * 8);
    file.seek(middle - 4096 * 4);
    file.write(QByteArray(4096 * 8, '\x5a'));
}

// Replaces what the path held and writes the same bytes each time, so two files made here have
// equal hashes. The path is returned so that the call can stand inside another one.
QString WriteTextFile(const QString& path) {
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write("這不是資料庫\r\n");
    return path;
}

}  // namespace

class BackupTest : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void dailyCopyOpensWithTheSameRows() {
        TestAppFolder app;
        AddCustomers(DatabaseFilePath(), 50, QStringLiteral("甲"));
        const QString folder = DatabaseBackupFolder();

        const QString copy = MakeDailyBackup(DatabaseFilePath(), folder, kMorning);
        QCOMPARE(copy, folder + QStringLiteral("115-12-15_09-30-12.db"));
        QCOMPARE(Customers(copy), Customers(DatabaseFilePath()));
        // The copy is built under this name and gets its final one when complete, so a leftover
        // would mean an unfinished copy.
        QVERIFY(!QFileInfo::exists(copy + QStringLiteral(".partial")));

        // Later the same day: no second copy; the next day: one more.
        QVERIFY(MakeDailyBackup(DatabaseFilePath(), folder, kMorning.addSecs(3600)).isEmpty());
        QCOMPARE(ListBackups(folder).size(), 1);
        const QString next = MakeDailyBackup(DatabaseFilePath(), folder, kMorning.addDays(1));
        QCOMPARE(QFileInfo(next).fileName(), QStringLiteral("115-12-16_09-30-12.db"));
        QCOMPARE(ListBackups(folder).first().path, next);
    }

    void keepsTheNewestSixty() {
        TestAppFolder app;
        const QString folder = DatabaseBackupFolder();
        QDir().mkpath(folder);
        // Its name is not that of a copy, so it must be neither counted among the sixty nor
        // deleted.
        WriteTextFile(folder + QStringLiteral("notes.db"));
        // Unlike the daily call, this one makes a copy each time. Sixty-one here and one more
        // below make 62, so the copies of days 0 and 1 have to go and day 2 is the oldest left.
        for (int i = 0; i < 61; ++i) MakeBackup(DatabaseFilePath(), folder, kMorning.addDays(i));
        // Two copies in the same second both stay, the later one first.
        const QString again = MakeBackup(DatabaseFilePath(), folder, kMorning.addDays(60));
        // Day 60 after 15 December is 13 February of the next year. The second copy of the same
        // second gets _2 and counts as the newer.
        QCOMPARE(QFileInfo(again).fileName(), QStringLiteral("116-02-13_09-30-12_2.db"));

        const QList<BackupCopy> copies = ListBackups(folder);
        QCOMPARE(copies.size(), 60);
        QCOMPARE(copies.first().path, again);
        QCOMPARE(copies.last().made, kMorning.addDays(2));
        QVERIFY(!QFileInfo::exists(folder + QStringLiteral("115-12-15_09-30-12.db")));
        QVERIFY(QFileInfo::exists(folder + QStringLiteral("notes.db")));
    }

    // A disk that fills in the middle of a copy: the copy says so and leaves nothing behind.
    void copyOnAFullDiskSaysSo() {
        TestAppFolder app;
        AddCustomers(DatabaseFilePath(), 200, QStringLiteral("癸"));
        const QString target = app.file(QStringLiteral("copy.db"));
        QString message;
        {
            REQUIRE_NO_SPACE();
            // The inner block ends the life of this object before the message and the folder are
            // examined.
            const NoSpace full(10000);
            try {
                CopyDatabase(DatabaseFilePath(), target);
            } catch (const DbError& error) {
                message = error.message();
            }
        }
        QVERIFY2(message.contains(DiskFullText()), qPrintable(message));
        QVERIFY(!QFileInfo::exists(target));
        QVERIFY(!QFileInfo::exists(target + QStringLiteral(".partial")));
    }

    void copyNeverOverwrites() {
        TestAppFolder app;
        const QString target = WriteTextFile(app.file(QStringLiteral("mine.db")));
        QVERIFY_THROWS_EXCEPTION(DbError, CopyDatabase(DatabaseFilePath(), target));
        // The refused target must still hold its text, so it is compared with a newly written
        // twin.
        QCOMPARE(Hash(target), Hash(WriteTextFile(app.file(QStringLiteral("same.db")))));
        // SQLite by default creates a database that is missing when it is opened for writing. A
        // missing source must give an error instead of an empty copy.
        QVERIFY_THROWS_EXCEPTION(DbError, CopyDatabase(app.file(QStringLiteral("none.db")),
                                                       app.file(QStringLiteral("out.db"))));
        QVERIFY(!QFileInfo::exists(app.file(QStringLiteral("out.db"))));
        QVERIFY(!QFileInfo::exists(app.file(QStringLiteral("out.db.partial"))));
    }

    // The fault is a fragment that the reason must contain; an empty one means that the file has
    // to be accepted.
    void whatMayBeRestored_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("fault");
        QTest::newRow("sound") << "sound"
                               << "";
        QTest::newRow("text file") << "text"
                                   << "file is not a database";
        QTest::newRow("missing") << "missing"
                                 << "無法讀取檔案";
        QTest::newRow("other tables") << "other"
                                      << "缺少資料表: [銷項]、[進項]、[留抵]、[待印]";
        QTest::newRow("damaged") << "damaged"
                                 << "資料庫";
        QTest::newRow("copied in the middle of a transaction") << "hot journal"
                                                               << "未完成交易的日誌檔";
    }
    void whatMayBeRestored() {
        QFETCH(QString, kind);
        QFETCH(QString, fault);
        TestAppFolder app;
        // Enough rows for the damage to stay clear of the header, and for the deletion below to
        // outgrow its small cache.
        AddCustomers(DatabaseFilePath(), 2000, QStringLiteral("乙"));
        QString path = DatabaseFilePath();
        if (kind == QLatin1String("text")) path = WriteTextFile(app.file(QStringLiteral("t.db")));
        if (kind == QLatin1String("missing")) path = app.file(QStringLiteral("none.db"));
        if (kind == QLatin1String("damaged")) Damage(path);
        if (kind == QLatin1String("other")) {
            Db db(path);
            for (const char* table : {"銷項", "進項", "留抵", "待印"}) {
                db.exec(QStringLiteral("DROP TABLE %1").arg(QString::fromUtf8(table)));
            }
        }
        if (kind == QLatin1String("hot journal")) {
            const QString copy = app.file(QStringLiteral("hot.db"));
            {
                // A plain Qt connection is used because the transaction has to stay open while the
                // files are copied.
                QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "hot");
                raw.setDatabaseName(path);
                QVERIFY(raw.open());
                QSqlQuery query(raw);
                // A small cache spills the change into the file before the commit.
                QVERIFY(query.exec(QStringLiteral("PRAGMA cache_size=1")));
                QVERIFY(query.exec(QStringLiteral("BEGIN")));
                QVERIFY(query.exec(QStringLiteral("DELETE FROM 客戶")));
                QVERIFY(QFileInfo::exists(path + QStringLiteral("-journal")));
                // At this moment the file already holds part of the deletion, and the journal
                // holds the original pages needed to undo it. The copy is whole only together with
                // its journal, which is why it must be refused.
                QVERIFY(QFile::copy(path, copy));
                QVERIFY(QFile::copy(path + QStringLiteral("-journal"),
                                    copy + QStringLiteral("-journal")));
                QVERIFY(query.exec(QStringLiteral("ROLLBACK")));
                raw.close();
            }
            // Qt wants no query or database object of a connection left when it is removed, so
            // this stands after the block that held them.
            QSqlDatabase::removeDatabase(QStringLiteral("hot"));
            path = copy;
        }
        // The check may only read. Opening the half-changed copy in the usual way would make
        // SQLite roll its journal back and so alter the file. For the missing file both hashes are
        // empty.
        const QByteArray before = Hash(path);
        const QString reason = CheckRestorable(path);
        QVERIFY2(fault.isEmpty() ? reason.isEmpty() : reason.contains(fault), qPrintable(reason));
        QCOMPARE(Hash(path), before);
    }

    // The books damaged at start: nothing is written to them; on OK the newest sound copy comes
    // back and the damaged file stays beside it.
    void damagedBooksAtStart() {
        TestAppFolder app;
        const QString database = DatabaseFilePath();
        const QString folder = DatabaseBackupFolder();
        AddCustomers(database, 1000, QStringLiteral("丙"));
        MakeBackup(database, folder, kMorning);
        // Taken between the two batches, so these are the rows of the older copy, the ones that
        // must come back.
        const QStringList good = Customers(database);
        AddCustomers(database, 1000, QStringLiteral("丁"));
        const QString newest = MakeBackup(database, folder, kMorning.addSecs(60));
        // With the newest copy damaged too, the restore has to pass over it and offer the one from
        // 09:30:12.
        Damage(newest);
        Damage(database);
        const QByteArray damaged = Hash(database);
        const QString fault = CheckDatabase(database);
        // The reason must fit on one line.
        QVERIFY2(fault.startsWith(QStringLiteral("資料庫檢查未通過: ")) && !fault.contains(u'\n'),
                 qPrintable(fault));

        MessageBox::takeShown();
        MessageBox::setNextAnswer(MessageBox::Answer::Cancel);
        QVERIFY(!CheckBooksAtStart(app.context(), nullptr, kMorning.addDays(1)));
        // After Cancel the damaged file is unchanged byte for byte, and no journal shows that a
        // write was begun.
        QCOMPARE(Hash(database), damaged);
        QVERIFY(!QFileInfo::exists(database + QStringLiteral("-journal")));
        QList<MessageBox::Shown> shown = MessageBox::takeShown();
        QCOMPARE(shown.size(), 1);
        QVERIFY(shown[0].text.contains(QStringLiteral("已經損壞")));
        QVERIFY2(shown[0].text.contains(QStringLiteral("115-12-15 09:30:12 的備份")),
                 qPrintable(shown[0].text));

        MessageBox::setNextAnswer(MessageBox::Answer::Ok);
        QVERIFY(CheckBooksAtStart(app.context(), nullptr, kMorning.addDays(1)));
        QCOMPARE(Customers(database), good);
        QVERIFY(CheckDatabase(database).isEmpty());
        // The name carries the time of the check, one day after the copies, not the time of the
        // copy restored.
        const QString kept = database + QStringLiteral(".damaged-115-12-16_09-30-12");
        QCOMPARE(Hash(kept), damaged);
        // The damaged copy is passed over but not deleted, so both are still listed.
        QCOMPARE(ListBackups(folder).size(), 2);
        shown = MessageBox::takeShown();
        // First the question, then a notice that names the file kept.
        QCOMPARE(shown.size(), 2);
        QVERIFY(shown[1].text.contains(QDir::toNativeSeparators(kept)));
        QVERIFY(
            app.logLines().last().endsWith(QStringLiteral("以 115-12-15 09:30:12 的備份還原帳冊")));
    }

    void damagedWithoutSoundCopyEnds() {
        TestAppFolder app;
        AddCustomers(DatabaseFilePath(), 1000, QStringLiteral("戊"));
        Damage(DatabaseFilePath());
        const QByteArray damaged = Hash(DatabaseFilePath());
        MessageBox::takeShown();
        QVERIFY(!CheckBooksAtStart(app.context(), nullptr, kMorning));
        QCOMPARE(Hash(DatabaseFilePath()), damaged);
        const QList<MessageBox::Shown> shown = MessageBox::takeShown();
        QCOMPARE(shown.size(), 1);
        // With nothing to restore there is no choice to offer, so a plain message appears and no
        // answer was queued for it.
        QVERIFY(!shown[0].question);
        QVERIFY(shown[0].text.contains(QStringLiteral("沒有完好的備份")));
    }

    // The check runs beside the window being built: damaged books end the run unwritten; sound
    // ones leave the window open and take writes once the check has passed.
    void startUpChecksBesideTheWindow() {
        {
            TestAppFolder app;
            AddCustomers(DatabaseFilePath(), 1000, QStringLiteral("庚"));
            Damage(DatabaseFilePath());
            const QByteArray damaged = Hash(DatabaseFilePath());
            MessageBox::takeShown();
            // A null window tells the caller to end the run.
            QVERIFY(!StartMainWindow(app.context()));
            QCOMPARE(Hash(DatabaseFilePath()), damaged);
            const QList<MessageBox::Shown> shown = MessageBox::takeShown();
            QVERIFY(!shown.isEmpty());
            QVERIFY(shown.last().text.contains(QStringLiteral("已經損壞")));
        }
        TestAppFolder app;
        AddCustomers(DatabaseFilePath(), 10, QStringLiteral("辛"));
        const std::unique_ptr<MainWindow> window = StartMainWindow(app.context());
        QVERIFY(window && window->isVisible());
        // Written straight after the start, perhaps while the check still runs; the row must
        // arrive all the same, giving 10 + 1 = 11.
        AddCustomers(DatabaseFilePath(), 1, QStringLiteral("壬"));
        QCOMPARE(Customers(DatabaseFilePath()).size(), 11);
        // The start has set off a copy in the background; it must be complete before the folder is
        // listed.
        window->backups()->waitForAll();
        QCOMPARE(ListBackups(DatabaseBackupFolder()).size(), 1);
    }

    // What a start repairs reaches the file at once and the invoice screen's log box once:
    // before the window (a copy cut short taken away) or beside it (damaged books restored).
    void repairsAtStartShowOnceOnTheScreen_data() {
        QTest::addColumn<bool>("damaged");
        QTest::addColumn<QString>("repair");
        QTest::newRow("copy cut short") << false << QStringLiteral("已移除未完成的複本 ");
        QTest::newRow("damaged books")
            << true << QStringLiteral("以 115-12-15 09:30:12 的備份還原帳冊");
    }
    void repairsAtStartShowOnceOnTheScreen() {
        QFETCH(bool, damaged);
        QFETCH(QString, repair);
        TestAppFolder app;
        AddCustomers(DatabaseFilePath(), 1000, QStringLiteral("癸"));
        // In the damaged case this is the copy that gets restored; in the other it is merely a
        // finished copy beside the unfinished one.
        MakeBackup(DatabaseFilePath(), DatabaseBackupFolder(), kMorning);
        if (damaged) {
            Damage(DatabaseFilePath());
            MessageBox::setNextAnswer(MessageBox::Answer::Ok);
        } else {
            WriteTextFile(DatabaseBackupFolder() + QStringLiteral("115-12-14_09-00-00.db.partial"));
        }
        // Counts the lines whose message begins with the repair text, comparing only the message
        // part of each logged line.
        const auto repaired = [&repair, &app](const QStringList& lines) {
            return std::count_if(lines.cbegin(), lines.cend(),
                                 [&repair, &app](const QString& line) {
                                     return LoggedMessage(line, app.context()).startsWith(repair);
                                 });
        };
        // Comes before the window, as in a real start: the unfinished copy is removed in this step
        // or the next, before any screen exists to show it, so the message has to be kept for the
        // screen.
        QVERIFY(PrepareProgram(app.context()));
        const std::unique_ptr<MainWindow> window = StartMainWindow(app.context());
        QVERIFY(window);
        MessageBox::takeShown();
        QCOMPARE(repaired(app.logLines()), 1);
        const auto logBoxLines = [](const InvoiceScreen& screen) {
            return screen.findChild<QPlainTextEdit*>(QStringLiteral("Text10"))
                ->toPlainText()
                .split(u'\n', Qt::SkipEmptyParts);
        };
        QCOMPARE(repaired(logBoxLines(*window->invoiceScreen())), 1);
        // The first screen has used up the kept messages, so a second one must not repeat them.
        const InvoiceScreen again(app.context());
        QCOMPARE(repaired(logBoxLines(again)), 0);
    }

    void missingBooksWithCopies_data() {
        QTest::addColumn<QList<int>>("answers");  // 1 OK, 0 Cancel
        QTest::addColumn<bool>("goesOn");
        QTest::addColumn<bool>("restored");
        // The first question offers to restore. Only after Cancel does a second one ask whether to
        // start with empty books, so a restore takes one answer and the other two cases take two.
        QTest::newRow("restore") << QList<int>{1} << true << true;
        QTest::newRow("start empty") << QList<int>{0, 1} << true << false;
        QTest::newRow("end") << QList<int>{0, 0} << false << false;
    }
    void missingBooksWithCopies() {
        QFETCH(QList<int>, answers);
        QFETCH(bool, goesOn);
        QFETCH(bool, restored);
        TestAppFolder app;
        AddCustomers(DatabaseFilePath(), 10, QStringLiteral("己"));
        MakeBackup(DatabaseFilePath(), DatabaseBackupFolder(), kMorning);
        QVERIFY(app.removeBooksFile());
        MessageBox::takeShown();
        // Answers queue up in the order given and do not replace one another.
        for (int a : answers) {
            MessageBox::setNextAnswer(a ? MessageBox::Answer::Ok : MessageBox::Answer::Cancel);
        }
        QCOMPARE(CheckBooksAtStart(app.context(), nullptr, kMorning), goesOn);
        QCOMPARE(MessageBox::takeShown().size(), answers.size());
        // Agreeing to start empty lets the program go on, but this check does not create the new
        // file itself.
        QCOMPARE(QFileInfo::exists(DatabaseFilePath()), restored);
        if (restored) QCOMPARE(Customers(DatabaseFilePath()).size(), 10);
    }

    // A restore or a copy cut short by a crash is finished or undone before anything else, so
    // the books are whole and nothing half-made stays behind.
    void interruptedCopiesAtStart_data() {
        QTest::addColumn<bool>("movedAside");  // killed after the current file was renamed
        QTest::newRow("between the two renames") << true;
        QTest::newRow("before the first rename") << false;
    }
    void interruptedCopiesAtStart() {
        QFETCH(bool, movedAside);
        TestAppFolder app;
        const QString database = DatabaseFilePath();
        const QString keepAs = database + QStringLiteral(".before-restore");
        AddCustomers(database, 3, QStringLiteral("舊"));
        MakeBackup(database, DatabaseBackupFolder(), kMorning);
        const QString replacement = app.file(QStringLiteral("good.db"));
        // Creates the tables first; a new file has no customer table to insert into.
        EnsureDatabase(replacement);
        AddCustomers(replacement, 5, QStringLiteral("新"));
        QVERIFY(QFile::copy(replacement, database + QStringLiteral(".restoring")));
        if (movedAside) {
            // The note records the name the old file was to be given, so the next start can finish
            // the restore under that same name.
            QFile note(database + QStringLiteral(".restoring-keep"));
            QVERIFY(note.open(QIODevice::WriteOnly));
            note.write(keepAs.toUtf8());
            note.close();
            QVERIFY(QFile::rename(database, keepAs));
            // The old file's journal was still to follow it.
            QFile journal(database + QStringLiteral("-journal"));
            QVERIFY(journal.open(QIODevice::WriteOnly));
            journal.write(QByteArray(512, '\0'));
        }
        QDir().mkpath(DatabaseBackupFolder());
        const QString partial = DatabaseBackupFolder() + QStringLiteral("115-12-14_09-00-00.db");
        WriteTextFile(partial + QStringLiteral(".partial"));
        WriteTextFile(database + QStringLiteral(".restoring.partial"));
        MessageBox::takeShown();

        QVERIFY(CheckBooksAtStart(app.context(), nullptr, kMorning));
        // Both cases are settled without asking the user.
        QCOMPARE(MessageBox::takeShown().size(), 0);
        // With the old file already moved aside the restore is finished, giving the five new rows;
        // otherwise it is dropped and the three old rows stay.
        QCOMPARE(Customers(database).size(), movedAside ? 5 : 3);
        QVERIFY(CheckDatabase(database).isEmpty());
        QCOMPARE(QFileInfo::exists(keepAs), movedAside);
        if (movedAside) QCOMPARE(Customers(keepAs).size(), 3);
        QCOMPARE(QFileInfo::exists(keepAs + QStringLiteral("-journal")), movedAside);
        QDir folder(app.path());
        const QStringList expected = movedAside
                                         ? QStringList{"Talvorn.db", "Talvorn.db.before-restore",
                                                       "Talvorn.db.before-restore-journal"}
                                         : QStringList{"Talvorn.db"};
        // The pattern also matches the note, the waiting replacement and its partial file, so any
        // of these left behind would fail the comparison. The names come sorted.
        QCOMPARE(folder.entryList({QStringLiteral("Talvorn.db*")}, QDir::Files), expected);
        QCOMPARE(ListBackups(DatabaseBackupFolder()).size(), 1);
        // Counts all files and not just valid copies, so a remaining partial file would show.
        QCOMPARE(QDir(DatabaseBackupFolder()).entryList(QDir::Files).size(), 1);
        const QString log = app.logLines().join(u'\n');
        QVERIFY2(log.contains(movedAside ? QStringLiteral("已完成上次未完成的還原")
                                         : QStringLiteral("未完成的還原已取消")),
                 qPrintable(log));
        QVERIFY(log.contains(QStringLiteral("已移除未完成的複本")));
    }

    // A sale recorded while the copy runs is recorded, not refused or kept for after the copy;
    // the copy is still of one moment, with the sale in it.
    void saleDuringTheCopyIsInTheCopy() {
        TestAppFolder app;
        AddCustomers(DatabaseFilePath(), 20000, QStringLiteral("庚"));
        const QString folder = DatabaseBackupFolder();
        BackgroundBackups backups(app.context());
        // Set up before the copy starts, so that its end cannot be missed.
        QSignalSpy done(&backups, &BackgroundBackups::finished);
        backups.startNow();
        // Waits until the partial file exists, which proves that the copy is under way when the
        // sale is written. The 20000 rows make it last long enough.
        QTRY_VERIFY_WITH_TIMEOUT(
            !QDir(folder).entryList({QStringLiteral("*.partial")}, QDir::Files).isEmpty(), 30000);
        AddCustomers(DatabaseFilePath(), 1, QStringLiteral("辛"));
        QVERIFY(done.wait(60000));
        const QList<BackupCopy> copies = ListBackups(folder);
        QCOMPARE(copies.size(), 1);
        QVERIFY(CheckRestorable(copies.first().path).isEmpty());
        QCOMPARE(Customers(copies.first().path).size(), 20001);
    }

    // A shop that keeps writing while the day's copy runs: every write is another start over
    // for a copy made a few pages at a time, yet the copy ends while the writes go on, and it is
    // of one moment.
    void copyEndsWhileWritesGoOn() {
        TestAppFolder app;
        AddCustomers(DatabaseFilePath(), 20000, QStringLiteral("庚"));
        BackgroundBackups backups(app.context());
        QSignalSpy done(&backups, &BackgroundBackups::finished);
        backups.startNow();
        QDeadlineTimer deadline(60000);
        int writes = 0;
        while (done.isEmpty() && !deadline.hasExpired()) {
            AddCustomers(DatabaseFilePath(), 1, QStringLiteral("辛"));
            ++writes;
            // Runs the event loop so that the end of the copy can be noticed, and leaves a short
            // gap between writes.
            QTest::qWait(20);
        }
        // Has to be read before the wait below, after which the copy would have ended in any case.
        const bool endedWhileWriting = !done.isEmpty();
        // Otherwise it ends only now that nothing writes.
        backups.waitForAll();
        QVERIFY2(endedWhileWriting, qPrintable(QStringLiteral("%1 writes").arg(writes)));
        // The space at the end matters: a failed copy is logged with the same characters followed
        // directly by the word for failure.
        QVERIFY2(app.logLines().last().contains(QStringLiteral("帳冊備份 ")),
                 qPrintable(app.logLines().last()));
        const QList<BackupCopy> copies = ListBackups(DatabaseBackupFolder());
        QCOMPARE(copies.size(), 1);
        QVERIFY(CheckRestorable(copies.first().path).isEmpty());
        const QStringList copied = Customers(copies.first().path);
        // The copy may hold any number of the added rows, from none to all of them, depending on
        // the moment it shows.
        QVERIFY2(copied.size() >= 20000 && copied.size() <= 20000 + writes,
                 qPrintable(QString::number(copied.size())));
        // The copied rows must be exactly the first ones of the books, without gaps. A mixture of
        // pages from different moments would break this.
        QCOMPARE(copied, Customers(DatabaseFilePath()).mid(0, copied.size()));
    }

    // A write that times out behind the program's own copy says so.
    void lockFaultDuringACopyBlamesTheCopy() {
        TestAppFolder app;
        QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "holder");
        raw.setDatabaseName(DatabaseFilePath());
        QVERIFY(raw.open());
        QSqlQuery hold(raw);
        // Holds the whole database, so the write below can only wait and then time out.
        QVERIFY(hold.exec(QStringLiteral("BEGIN EXCLUSIVE")));
        // Stays empty if nothing is thrown, and the check at the end then fails too.
        QString message;
        {
            // No copy really runs; the object only marks one as under way while it exists, which
            // is enough to change the wording of the error.
            const CopyUnderWay copying;
            try {
                AddCustomers(DatabaseFilePath(), 1, QStringLiteral("壬"));
            } catch (const DbError& error) {
                message = error.message();
            }
        }
        QVERIFY(hold.exec(QStringLiteral("ROLLBACK")));
        // The query and the database handle must let go of the connection before it is removed by
        // name.
        hold = QSqlQuery();
        raw.close();
        raw = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("holder"));
        QVERIFY2(message.startsWith(QStringLiteral("程式正在備份帳冊")), qPrintable(message));
    }

    // A copy that cannot be written is logged; the run goes on.
    void failedBackgroundCopyIsLogged() {
        TestAppFolder app;
        QDir().mkpath(app.file(QStringLiteral("backup")));
        // A folder cannot be created where a file of the same name stands, so the copy fails at
        // its first step.
        WriteTextFile(app.file(QStringLiteral("backup/db")));  // a file where the folder goes
        BackgroundBackups backups(app.context());
        backups.startNow();
        backups.waitForAll();
        QVERIFY2(app.logLines().last().contains(QStringLiteral("帳冊備份失敗: 無法建立備份資料夾")),
                 qPrintable(app.logLines().last()));

        // With the obstacle gone, the same object must manage a copy; the earlier failure may not
        // block it.
        QFile::remove(app.file(QStringLiteral("backup/db")));
        backups.startDaily();
        QSignalSpy done(&backups, &BackgroundBackups::finished);
        QVERIFY(done.wait(30000));
        QVERIFY(app.logLines().last().contains(QStringLiteral("帳冊備份 ")));
        QCOMPARE(ListBackups(DatabaseBackupFolder()).size(), 1);
    }
};

QTEST_MAIN(BackupTest)
#include "test_backup.moc"
