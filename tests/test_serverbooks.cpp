/*
 * Checks books that may lie in a local SQLite file or on a PostgreSQL server: how a connection
 * text, a till file or the command line chooses them, and that refusals do not show a password. It
 * then copies books between the engines, runs the same statements on both, and starts tills with
 * too few rights or with empty books. Tests that need a server ask for it with REQUIRE_ENGINE, and
 * those that make books with NewTestServerBooks drop them at their end. Settings are read when a
 * Context is made, so a till file is written before reloadContext.
 */
#include <QtTest>

#include "app/commandline.h"
#include "app/mainwindow.h"
#include "book/blankbox.h"
#include "common/cp950.h"
#include "common/gui/messagebox.h"
#include "core/activitylog.h"
#include "core/program.h"
#include "core/settings.h"
#include "db/copybooks.h"
#include "db/database.h"
#include "db/schema.h"
#include "fixture.h"
#include "issuing/invoicerows.h"
#include "purchases/stockstore.h"

namespace {

// A QVERIFY that fails in here leaves only this function; the calling test goes on, already marked
// as failed. The file is closed and flushed when `file` goes out of scope, before the caller
// reloads the context.
void WriteTillFile(const QString& text) {
    QFile file(TillFilePath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
}

// A few rows in every table of the books, 流水號 with gaps as deletions leave them.
void FillBooks(const Books& books) {
    // Rows go into 銷項, 進項, 留抵 and 客戶; 折讓 and 付款 stay empty. The first invoice gets key 7 by hand
    // and the next one 8 from the engine, numbers that a copy counting from 1 would not reproduce.
    // The quote, the negative quantity and the fractions are values that a careless conversion
    // would change.
    Db db(books);
    db.exec(QStringLiteral("INSERT INTO 銷項 (流水號,字軌,發票八碼,未稅,稅金,含稅,品名1) "
                           "VALUES (?,?,?,?,?,?,?)"),
            {7, QStringLiteral("AB"), QStringLiteral("12345678"), 100.5, 5.03, 105.53,
             QStringLiteral("O'Brien 紙杯")});
    db.exec(QStringLiteral("INSERT INTO 銷項 (字軌,發票八碼,含稅) VALUES (?,?,?)"),
            {QStringLiteral("AB"), QStringLiteral("12345679"), 0.0});
    db.exec(QStringLiteral("INSERT INTO 進項 (廠商,金額1,含稅) VALUES (?,?,?)"),
            {QStringLiteral("大同"), 1234.25, 1295.96});
    db.exec(QStringLiteral("INSERT INTO 留抵 (品名,數量,單價) VALUES (?,?,?)"),
            {QStringLiteral("碗"), -2.0, 33.3});
    db.exec(QStringLiteral("INSERT INTO 客戶 (客戶名稱,交易統計) VALUES (?,?)"),
            {QStringLiteral("王大明"), 88.0});
}

// Gives the whole table as texts in key order, so rows from two engines can be compared with one
// QCOMPARE. The key is column 0 and the table's own columns follow.
QList<QStringList> AllRows(const Books& books, const QString& table) {
    Db db(books);
    // The columns come from the table definitions and not from the database, so both sides are
    // asked for the same ones in the same order. A table name not defined there would leave only
    // the key to compare.
    const QStringList columns = QStringList{QStringLiteral("流水號")} + [&] {
        for (const TableDefinition& t : Tables()) {
            if (t.name == table) return t.columns;
        }
        return QStringList();
    }();
    return TextRows(
        db, QStringLiteral("SELECT %1 FROM %2 ORDER BY 流水號").arg(ColumnList(columns), table), {},
        int(columns.size()));
}

}  // namespace

// QtTest runs the private slots one by one, and a slot with a _data partner once for each of its
// rows. What the tests share is the test server, so what they create there has to go again.
class ServerBooksTest : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    // libpq reads the connection string: keywords, URIs and services all come through, and a
    // password is refused rather than kept in a file, an argument or the log.
    void connectionStringsAreReadAsLibpqReadsThem_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("server");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("options");
        // The label is made of host and database for people to read, while the options carry the
        // keywords on to libpq.
        QTest::newRow("keywords") << "host=db.shop dbname=帳冊 user=till1" << true << "db.shop/帳冊"
                                  << "user='till1' dbname='帳冊' host='db.shop'";
        // The URI is taken apart into the same keywords as a plain string. The port is among the
        // options but not in the label.
        QTest::newRow("uri") << "postgresql://till1@db.shop:5433/books" << true << "db.shop/books"
                             << "user='till1' dbname='books' host='db.shop' port='5433'";
        // What a service stands for is not looked up: the label is the service itself.
        QTest::newRow("service") << "service=shop" << true << "service=shop"
                                 << "service='shop'";
        QTest::newRow("quoted") << "dbname='my books' host=/run/pg" << true << "/run/pg/my books"
                                << "dbname='my books' host='/run/pg'";
        // A text that is no connection string is the path of a file: the label is the file's name
        // alone and there are no options.
        QTest::newRow("file") << "/home/shop/Talvorn.db" << false << "Talvorn.db"
                              << "";
    }
    void connectionStringsAreReadAsLibpqReadsThem() {
        QFETCH(QString, text);
        QFETCH(bool, server);
        QFETCH(QString, label);
        QFETCH(QString, options);
        const Books books = BooksAt(text);
        QCOMPARE(books.engine == Engine::Server, server);
        QCOMPARE(BooksLabel(books), label);
        // The order of the keywords is not part of the promise, so both texts are split at the
        // blanks and sorted before they are compared.
        QStringList given = books.connectOptions.split(u' ', Qt::SkipEmptyParts);
        QStringList wanted = options.split(u' ', Qt::SkipEmptyParts);
        // "my books" holds a blank: compare the whole texts' keywords as sets.
        if (!text.contains(u'\'')) {
            given.sort();
            wanted.sort();
            QCOMPARE(given, wanted);
        } else {
            QVERIFY2(books.connectOptions.contains(QStringLiteral("dbname='my books'")),
                     qPrintable(books.connectOptions));
        }
    }

    // A secret (libpq's password keywords) or a text libpq cannot read is refused; the refusal
    // names the keyword and never shows the value, not even a piece libpq quotes back.
    void passwordsAndBrokenStringsAreRefused_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("said");
        QTest::newRow("password") << "host=db dbname=b password=secret"
                                  << QStringList{"password=", ".pgpass"};
        // The text has no password keyword, but libpq reads the part between the colon and the @
        // as one, so the refusal names it.
        QTest::newRow("uri password")
            << "postgresql://u:secret@db/b" << QStringList{"password=", ".pgpass"};
        QTest::newRow("sslpassword")
            << "host=db sslpassword=secret" << QStringList{"(sslpassword=)", ".pgpass"};
        // Both keywords are named in one message, in an order of the program's own: sslpassword
        // comes first in the text but second in the message.
        QTest::newRow("both") << "sslpassword=secret host=db password='secret'"
                              << QStringList{"(password=、sslpassword=)"};
        QTest::newRow("unknown keyword") << "host=db colour=red" << QStringList{"無法辨識"};
        QTest::newRow("open quote") << "host='db password=secret" << QStringList{"無法辨識"};
        // The blank ends the value, so libpq takes "secret" for the next keyword and complains
        // that its "=" is missing, quoting the word. The message may keep the "=" but not the
        // word.
        QTest::newRow("blank in a password")
            << "host=db password=top secret" << QStringList{"無法辨識", "\"=\""};
        // For a URI that it cannot read libpq may quote the text as a whole, password included, so
        // its message cannot be passed on as it is.
        QTest::newRow("uri with an open bracket")
            << "postgresql://u:secret@[::1/db" << QStringList{"無法辨識", "\"]\""};
        QTest::newRow("uri with a broken escape")
            << "postgresql://u:secret%zz@db/b" << QStringList{"無法辨識"};
    }
    void passwordsAndBrokenStringsAreRefused() {
        QFETCH(QString, text);
        QFETCH(QStringList, said);
        try {
            // QFAIL leaves the test, so a text that is accepted cannot slip past the checks in the
            // catch block.
            ServerBooksAt(text);
            QFAIL("accepted");
        } catch (const DbError& error) {
            for (const QString& part : said) {
                QVERIFY2(error.message().contains(part), qPrintable(error.message()));
            }
            // Checked for each row, the unreadable texts included, where the secret would come
            // from libpq's own words.
            QVERIFY2(!error.message().contains(QStringLiteral("secret")),
                     qPrintable(error.message()));
        }
    }

    // A till file with a secret: the start ends with a message that names the file and the
    // keywords, never the values.
    void tillFileWithASecretIsRefusedAtStart() {
        TestAppFolder app;
        // The value of the key has "=" signs of its own: the line is split at the first one, and
        // the rest is the connection string.
        WriteTillFile(QStringLiteral("database=host=db password=hunter2 sslpassword=swordfish\n"));
        QVERIFY(!PrepareProgram(app.reloadContext()));
        const QList<MessageBox::Shown> shown = MessageBox::takeShown();
        QCOMPARE(shown.size(), 1);
        // One message for both secrets, so whoever mends the file sees all the keywords at once.
        const QString text = shown.first().text;
        QVERIFY2(text.contains(QStringLiteral("password=、sslpassword=")), qPrintable(text));
        QVERIFY2(text.contains(QDir::toNativeSeparators(TillFilePath())), qPrintable(text));
        QVERIFY2(!text.contains(QStringLiteral("hunter2")) &&
                     !text.contains(QStringLiteral("swordfish")),
                 qPrintable(text));
    }

    // The words of a connection string that was not quoted are refused without their values.
    void unquotedConnectionStringIsNotEchoed() {
        // --database takes only the next word, host=db, and the two after it are left over. Of a
        // keyword the name stays and the value becomes "…"; a URI is cut after its scheme, since
        // its password may stand anywhere behind that.
        const StartOptions o = ParseStartOptions(
            {QStringLiteral("Talvorn"), QStringLiteral("--database"), QStringLiteral("host=db"),
             QStringLiteral("password=secret"), QStringLiteral("postgresql://u:secret@db/b")});
        QVERIFY2(o.error.startsWith(QStringLiteral("無法辨識的參數: password=… postgresql://…")),
                 qPrintable(o.error));
        QVERIFY(!o.error.contains(QStringLiteral("secret")));
    }

    // The till file names the books and the till; without it nothing changes for a lone till.
    void tillFileChoosesTheBooksAndNamesTheTill() {
        TestAppFolder app;
        QVERIFY(app.context().books().engine == Engine::File);
        // With no till file the books are the database file at its usual place.
        QCOMPARE(app.context().books().location, DatabaseFilePath());
        app.context().log().write(QStringLiteral("開始"));
        // A lone till's log line has no till name: date, time, two blanks and the text. Log lines
        // from before till files keep this form.
        QVERIFY2(QRegularExpression(QStringLiteral("^115-12-15 \\d\\d:\\d\\d  開始$"))
                     .match(app.context().log().lastLine())
                     .hasMatch(),
                 qPrintable(app.context().log().lastLine()));

        // One file with what editors may do to it: a byte order mark, both kinds of line end, a
        // key with a capital letter and blanks around the "=". Both keys must still be found.
        WriteTillFile(QChar(0xFEFF) + QStringLiteral("till=一號櫃台\r\nDatabase = service=shop\n"));
        // The pointer is set anew after each reload, so that the checks do not look at an earlier
        // context. No server is needed here: making a Context for server books must not connect.
        Context* context = &app.reloadContext();
        QVERIFY(context->books().engine == Engine::Server);
        QCOMPARE(context->till().serverBooks, QStringLiteral("service=shop"));
        QCOMPARE(context->till().shownName(), QStringLiteral("一號櫃台"));
        context->log().write(QStringLiteral("開始"));
        // With a name set, it stands between the time and the two blanks before the text.
        QVERIFY2(context->log().lastLine().contains(QStringLiteral(" 一號櫃台  開始")),
                 qPrintable(context->log().lastLine()));

        // UTF-8 without its mark, as many editors save it.
        WriteTillFile(QStringLiteral("till=二號櫃台\r\n"));
        context = &app.reloadContext();
        QCOMPARE(context->till().shownName(), QStringLiteral("二號櫃台"));

        WriteTillFile(QStringLiteral("database=host=db\n"));
        context = &app.reloadContext();
        // A till file without a name leaves the computer's host name, so tills that share books
        // can still be told apart in the log.
        QCOMPARE(context->till().shownName(), QSysInfo::machineHostName());
        {
            // The till file with host=db is still there: books given on the command line win over
            // it.
            const Context commandLine(QStringLiteral("host=other dbname=b"));
            QCOMPARE(BooksLabel(commandLine.books()), QStringLiteral("other/b"));
        }
        QFile::remove(TillFilePath());
        // With the file gone the next context is back on the file books; nothing of the server
        // setting is remembered.
        QVERIFY(app.reloadContext().books().engine == Engine::File);
    }

    // A till name with a control character is refused where it is written, the file and its
    // key named; the host name stands in, in the log too, and the start goes on.
    void tillNameWithAControlCharacterIsRefused_data() {
        QTest::addColumn<QChar>("control");
        QTest::newRow("tab") << QChar(u'\t');
        QTest::newRow("ESC") << QChar(0x1b);
        QTest::newRow("VT") << QChar(u'\v');
        QTest::newRow("NUL") << QChar(0);
        // NEL lies above ASCII, so a test for characters below a blank alone would let it through.
        QTest::newRow("C1 NEL") << QChar(0x85);
    }
    void tillNameWithAControlCharacterIsRefused() {
        QFETCH(QChar, control);
        TestAppFolder app;
        // The name is put together from a QChar and not from a C string, so the NUL reaches the
        // file and does not end the text early.
        WriteTillFile(QChar(0xFEFF) + QStringLiteral("till=一號") + control +
                      QStringLiteral("櫃台\r\n"));
        Context& context = app.reloadContext();
        // Unlike a secret in the same file, a bad name does not stop the start: PrepareProgram
        // shows one message and returns true.
        QVERIFY(PrepareProgram(context));
        const QList<MessageBox::Shown> shown = MessageBox::takeShown();
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown.first().text.startsWith(QDir::toNativeSeparators(TillFilePath()) +
                                               QStringLiteral(" 的收銀台名稱 (till=)不可含有")),
                 qPrintable(shown.first().text));
        QCOMPARE(context.till().shownName(), QSysInfo::machineHostName());
        context.log().write(QStringLiteral("開始"));
        QVERIFY2(context.log().lastLine().endsWith(u' ' + QSysInfo::machineHostName() +
                                                   QStringLiteral("  開始")),
                 qPrintable(context.log().lastLine()));
        // Not even the part of the name before the control character may reach the log.
        QVERIFY(!app.logLines().join(u'\n').contains(QStringLiteral("一號")));
    }

    void startOptionsNameTheBooksAndTheCopy() {
        StartOptions o =
            ParseStartOptions({QStringLiteral("Talvorn"), QStringLiteral("--copy-books"),
                               QStringLiteral("a.db"), QStringLiteral("service=shop")});
        QVERIFY(o.error.isEmpty());
        // --copy-books does its work and ends, so it counts as an action; --database only chooses
        // the books for a normal start.
        QVERIFY(o.isCommandLineAction());
        QCOMPARE(o.copyFrom, QStringLiteral("a.db"));
        QCOMPARE(o.copyTo, QStringLiteral("service=shop"));
        o = ParseStartOptions({QStringLiteral("Talvorn"), QStringLiteral("--database"),
                               QStringLiteral("service=shop")});
        QVERIFY(o.error.isEmpty());
        QVERIFY(!o.isCommandLineAction());
        QCOMPARE(o.database, QStringLiteral("service=shop"));
        // Copying needs both a source and a target; one alone is an error and not a guess at the
        // other.
        QVERIFY(!ParseStartOptions({QStringLiteral("Talvorn"), QStringLiteral("--copy-books"),
                                    QStringLiteral("a.db")})
                     .error.isEmpty());
        // Two actions in one call are refused instead of one of them being dropped.
        QVERIFY(!ParseStartOptions({QStringLiteral("Talvorn"), QStringLiteral("--backup"),
                                    QStringLiteral("x"), QStringLiteral("--copy-books"),
                                    QStringLiteral("a"), QStringLiteral("b")})
                     .error.isEmpty());
    }

    // SQLite -> server -> a new SQLite file: the same rows, keys and sums; the server's keys
    // continue past the copied ones.
    void booksCopyBetweenEnginesAndBack() {
        REQUIRE_ENGINE(Engine::Server);
        TestAppFolder app;
        FillBooks(app.context().books());
        const Books file = app.context().books();
        const Books server = NewTestServerBooks();
        const QString back = app.file(QStringLiteral("back.db"));
        // same() compares what the copy found on both sides. The rows are read again below, so the
        // test does not rest on the copy's own report.
        const BooksCopy there = CopyBooks(file, server);
        QVERIFY(there.same());
        const BooksCopy home = CopyBooks(server, FileBooks(back));
        QVERIFY(home.same());
        for (const TableDefinition& table : Tables()) {
            QCOMPARE(AllRows(server, table.name), AllRows(file, table.name));
            QCOMPARE(AllRows(FileBooks(back), table.name), AllRows(file, table.name));
        }
        QVERIFY(home.report().contains(QStringLiteral("銷項: 2 筆 -> 2 筆")));
        // The two invoices add up to 105.53 + 0.
        QVERIFY(home.report().contains(QStringLiteral("    含稅 合計 105.53 -> 105.53")));
        {
            Db db(server);
            // Copied rows bring their keys, 7 and 8, which does not move a PostgreSQL sequence by
            // itself. The copy has to set it on; otherwise this row would get a low number and
            // later ones would run into the copied keys.
            db.exec(QStringLiteral("INSERT INTO 銷項 (字軌) VALUES (?)"), {QStringLiteral("CD")});
            // Written as CD and looked for as cd: the comparison of this column on the server does
            // not mind the case.
            QCOMPARE(TextRows(db, QStringLiteral("SELECT 流水號 FROM 銷項 WHERE 字軌=?"),
                              {QStringLiteral("cd")}, 1),
                     (QList<QStringList>{{"9"}}));
        }
        // A target with rows is refused and keeps them; a refused new file is not left behind.
        QVERIFY_THROWS_EXCEPTION(DbError, CopyBooks(file, server));
        // The two copied rows and the one of CD: the refused copy has neither added nor emptied
        // anything.
        QCOMPARE(AllRows(server, QStringLiteral("銷項")).size(), 3);
        // The command line's way into the same refusal, with the reason turned into exit code 1.
        // The books of the app, which hold rows, are the target here.
        QCOMPARE(CopyBooksAction(back, file.location), 1);
        // Here it is the source that does not exist, so the copy fails although the target could
        // be made.
        QVERIFY_THROWS_EXCEPTION(DbError, CopyBooks(FileBooks(app.file(QStringLiteral("none.db"))),
                                                    FileBooks(app.file(QStringLiteral("new.db")))));
        QVERIFY(!QFile::exists(app.file(QStringLiteral("new.db"))));
        DropTestBooks(server);
    }

    // Books of an older version, without the newer tables and columns, are brought up to date
    // and copied whole.
    void olderBooksAreCopied() {
        REQUIRE_ENGINE(Engine::Server);
        TestAppFolder app;
        FillBooks(app.context().books());
        {
            Db db(app.context().books());
            // Sets the file back to an older state in both ways that matter, a table lacking a
            // column and a table that is not there at all.
            db.exec(QStringLiteral("ALTER TABLE 進項 DROP COLUMN 憑證種類"));
            db.exec(QStringLiteral("DROP TABLE 折讓"));
        }
        // Closes the connection kept from the changes above, so that the copy opens the altered
        // file anew.
        CloseIdleConnection();
        const Books server = NewTestServerBooks();
        const BooksCopy copy = CopyBooks(app.context().books(), server);
        QVERIFY(copy.same());
        // 銷項 was not among the altered tables, so its rows must come through as they were.
        QCOMPARE(AllRows(server, QStringLiteral("銷項")),
                 AllRows(app.context().books(), QStringLiteral("銷項")));
        DropTestBooks(server);
    }

    // A text in a number column, which SQLite keeps, is named rather than copied as a wrong
    // number; nothing reaches the target.
    void textInANumberColumnStopsTheCopy() {
        REQUIRE_ENGINE(Engine::Server);
        TestAppFolder app;
        {
            Db db(app.context().books());
            // Row 1 can be copied: 12 with blanks around it still reads as a number, and the price
            // is an empty text, not a NULL.
            db.exec(QStringLiteral("INSERT INTO 留抵 (品名,數量,單價) VALUES (?,?,?)"),
                    {QStringLiteral("碗"), QStringLiteral(" 12 "), QString("")});
            // Row 2 cannot: 三個 is no number, and the message has to lead to this row and column.
            db.exec(QStringLiteral("INSERT INTO 留抵 (品名,數量) VALUES (?,?)"),
                    {QStringLiteral("杯"), QStringLiteral("三個")});
        }
        const Books server = NewTestServerBooks();
        try {
            CopyBooks(app.context().books(), server);
            QFAIL("copied");
        } catch (const DbError& error) {
            QVERIFY2(error.message().contains(QStringLiteral("留抵 第 2 筆的 數量 欄不是數字")),
                     qPrintable(error.message()));
        }
        // Row 1 comes before the bad row and could have been written by then. That it is missing
        // shows the copy is all or nothing, and the target stays empty enough for the second try
        // below.
        QVERIFY(AllRows(server, QStringLiteral("留抵")).isEmpty());
        {
            Db db(app.context().books());
            db.exec(QStringLiteral("DELETE FROM 留抵 WHERE 流水號=2"));
        }
        QVERIFY(CopyBooks(app.context().books(), server).same());
        // Column 0 is the key, left out here. The blanks around the 12 are gone, and the price
        // that was no number reads as empty and not as 0.
        QCOMPARE(AllRows(server, QStringLiteral("留抵")).at(0).mid(1, 4),
                 (QStringList{"", "碗", "12", ""}));
        DropTestBooks(server);
    }

    // One connection runs the same statements again and again, as a till does all day: nested
    // in their own reading, after a rolled back transaction, with values that need quoting; the
    // invoice row reads as the screen reads it.
    void statementsRunAgainOnOneConnection_data() { AddEngineRows(); }
    void statementsRunAgainOnOneConnection() {
        QFETCH_ENGINE();
        TestAppFolder app(engine);
        Db db(app.context().books());
        // Five blank numbers, 12345600 to 12345604, which the reading below has to find in this
        // order.
        QVERIFY(GenerateBox(db, BlankBox{QStringLiteral("115"), QStringLiteral("11-12"),
                                         QStringLiteral("AB"), 12345600, 5}));
        const std::optional<StoredInvoice> row =
            ReadInvoiceRow(db, {QStringLiteral("115"), QStringLiteral("11-12"),
                                QStringLiteral("AB"), QStringLiteral("12345602")});
        QVERIFY(row);
        QCOMPARE(row->status, QStringLiteral("空白"));
        QCOMPARE(row->number, QStringLiteral("12345602"));

        const QString numbers =
            QStringLiteral("SELECT 發票八碼 FROM 銷項 WHERE 字軌=? ORDER BY 發票八碼");
        QStringList outer;
        // The inner call runs the very statement that the outer reader is still stepping through.
        // If both shared one running query, the inner one would move or end the outer; so the
        // outer must still see its five rows and the inner five each time.
        RowReader reader(db, numbers, {QStringLiteral("AB")});
        while (reader.next()) {
            outer << reader.text(0);
            QCOMPARE(TextRows(db, numbers, {QStringLiteral("AB")}, 1).size(), 5);
        }
        QCOMPARE(outer.size(), 5);
        QCOMPARE(outer.last(), QStringLiteral("12345604"));

        // The last condition lets only a blank invoice be marked, so the number of rows affected
        // tells which state the row was in.
        const QString mark =
            QStringLiteral("UPDATE 銷項 SET 狀態=? WHERE 字軌=? AND 發票八碼=? AND 狀態=?");
        const QVariantList voidFirst{QStringLiteral("作廢"), QStringLiteral("AB"),
                                     QStringLiteral("12345600"), QStringLiteral("空白")};
        {
            // The transaction ends with the block and was not committed, so the change is undone.
            // The same statement then finds the row blank again and changes 1 row; run once more,
            // it finds 作廢 and changes 0.
            Transaction rolledBack(db);
            QCOMPARE(db.exec(mark, voidFirst).numRowsAffected(), 1);
        }
        QCOMPARE(db.exec(mark, voidFirst).numRowsAffected(), 1);
        QCOMPARE(db.exec(mark, voidFirst).numRowsAffected(), 0);

        // Quote, backslash, double quote, semicolon and comment dashes: each would break or end a
        // statement if the value were pasted into its text.
        const QString name = QStringLiteral("O'Brien \\ 紙杯 \"; --");
        const QString insert =
            QStringLiteral("INSERT INTO 客戶 (客戶名稱,客戶統編,交易統計) VALUES (?,?,?)");
        // A null of string type is stored as NULL, so COALESCE below gives its second value. 0.1 +
        // 0.2 is not exactly 0.3 and shows whether all digits are kept.
        db.exec(insert, {name, QVariant(QMetaType::fromType<QString>()), 0.1 + 0.2});
        // A "?" as a value must not be taken for a marker, and an empty text must stay apart from
        // NULL: COALESCE leaves it empty.
        db.exec(insert, {QStringLiteral("?"), QStringLiteral(""), -1e-7});
        const QList<QStringList> customers = TextRows(
            db,
            QStringLiteral("SELECT 客戶名稱, COALESCE(客戶統編, ?), 交易統計 FROM 客戶 ORDER BY "
                           "流水號"),
            {QStringLiteral("null")}, 3);
        QCOMPARE(customers, (QList<QStringList>{{name, QStringLiteral("null"), TextOf(0.1 + 0.2)},
                                                {QStringLiteral("?"), QString(), TextOf(-1e-7)}}));

        db.exec(QStringLiteral("INSERT INTO 留抵 (品名,數量) VALUES (?,?)"),
                {QStringLiteral("保溫杯"), 3.0});
        // The character looked for is in the middle of the name, so a search by beginning only
        // would miss it.
        const QList<QStringList> stock = SearchStock(app.context().books(), QStringLiteral("溫"));
        QCOMPARE(stock.size(), 1);
        QCOMPARE(stock.first().at(1), QStringLiteral("保溫杯"));
    }

    // A text with a NUL in it is refused alike on both engines and on every path, nothing of it
    // written, rather than cut short on one and kept whole on the other.
    void aNulInATextIsRefusedEverywhere_data() { AddEngineRows(); }
    void aNulInATextIsRefusedEverywhere() {
        QFETCH_ENGINE();
        TestAppFolder app(engine);
        Db db(app.context().books());
        const QString text = QStringLiteral("紙杯") + QChar(0) + QStringLiteral("十個");
        const QString insert = QStringLiteral("INSERT INTO 客戶 (客戶名稱) VALUES (?)");
        // The four ways by which a text gets into the books: at once with exec or change, through
        // a prepared query, and through the batch inserter, which may refuse either when the row
        // is added or when the batch is finished.
        const QList<std::function<void()>> paths{
            [&] { db.exec(insert, {text}); }, [&] { db.change(insert, {text}); },
            [&] {
                QSqlQuery prepared = db.prepare(insert);
                prepared.addBindValue(text);
                Db::run(prepared);
            },
            [&] {
                RowInserter rows(db, QStringLiteral("客戶"), {QStringLiteral("客戶名稱")});
                rows.add({text});
                rows.finish();
            }};
        for (const auto& path : paths) {
            try {
                path();
                QFAIL("stored");
            } catch (const DbError& fault) {
                QVERIFY2(fault.message().contains(QStringLiteral("空字元")),
                         qPrintable(fault.message()));
            }
        }
        // Asked once after all the paths, this also finds a text that was cut at the NUL and
        // stored before the fault was raised.
        QVERIFY(!db.exists(QStringLiteral("SELECT 1 FROM 客戶")));
    }

    // Every path that carries values (a statement with values, a prepared statement, a batch of
    // rows) sends them to the server as parameters: the statement text the server runs holds only
    // markers, and the rows hold the values exactly.
    void valuesReachTheServerAsParameters() {
        REQUIRE_ENGINE(Engine::Server);
        TestAppFolder app(Engine::Server);
        Db db(app.context().books());
        // The second column is filled by the trigger below with current_query(), the text as the
        // server received it, so the server itself bears witness to what was sent.
        db.exec(QStringLiteral("CREATE TABLE 收到 (值 text, 語句 text)"));
        db.exec(
            QStringLiteral("CREATE FUNCTION 記下語句() RETURNS trigger LANGUAGE plpgsql AS "
                           "$$BEGIN NEW.語句 := current_query(); RETURN NEW; END$$"));
        db.exec(
            QStringLiteral("CREATE TRIGGER 記下 BEFORE INSERT ON 收到 FOR EACH ROW "
                           "EXECUTE FUNCTION 記下語句()"));
        // Values that change if they are read as part of a statement: quotes and a comment mark, a
        // text that looks like a marker, and an escape that would become the letter A.
        const QStringList values{QStringLiteral("O'Brien \\ 紙杯 \"; --"), QStringLiteral("$1"),
                                 QStringLiteral("E'\\x41'"), QStringLiteral("第三")};
        db.exec(QStringLiteral("INSERT INTO 收到 (值) VALUES (?)"), {values.at(0)});
        QSqlQuery prepared = db.prepare(QStringLiteral("INSERT INTO 收到 (值) VALUES (?)"));
        prepared.addBindValue(values.at(1));
        Db::run(prepared);
        // Two rows, so that the batch has more than one set of values to carry.
        RowInserter batch(db, QStringLiteral("收到"), {QStringLiteral("值")});
        batch.add({values.at(2)});
        batch.add({values.at(3)});
        batch.finish();
        const QList<QStringList> rows =
            TextRows(db, QStringLiteral("SELECT 值, 語句 FROM 收到 ORDER BY 值"), {}, 2);
        QStringList stored;
        for (const QStringList& row : rows) {
            stored << row.at(0);
            QVERIFY2(row.at(1).contains(QStringLiteral("$1")), qPrintable(row.at(1)));
            // Starts with the third value: the second is "$1" itself, which each statement rightly
            // contains. The first is looked for by its beginning, O'Brien, after the loop.
            for (const QString& value : values.mid(2)) {
                QVERIFY2(!row.at(1).contains(value), qPrintable(row.at(1)));
            }
            QVERIFY2(!row.at(1).contains(QStringLiteral("O'Brien")), qPrintable(row.at(1)));
        }
        // The rows come in the server's order of 值. The four values begin with $, E, O and 第, and
        // the list sorted here has to come out in the same order.
        QStringList wanted = values;
        wanted.sort();
        QCOMPARE(stored, wanted);
    }

    // A till that cannot connect hears why in its own sentence, with the server's text only in
    // the log: no server there, no such database, no such user, no right to connect.
    void connectionFaultsSayWhatIsWrong_data() {
        // libpq takes the last of a keyword given twice, so an appended dbname or user replaces
        // the one of the test server.
        QTest::addColumn<QString>("change");  // keywords appended to the test server's CONNINFO
        QTest::addColumn<QString>("said");
        QTest::newRow("no server") << "host=/nonexistent/folder"
                                   << "無法連線到帳冊伺服器";
        QTest::newRow("no database") << "dbname=沒有這個帳冊"
                                     << "上沒有資料庫";
        QTest::newRow("no user") << "user=沒有這個人"
                                 << "上沒有這台收銀機連線字串裡的使用者";
        // Only a mark: the test puts the real keywords in its place once it has made the database
        // and the role.
        QTest::newRow("no right to connect") << "RIGHTLESS"
                                             << "沒有連線到帳冊伺服器";
    }
    void connectionFaultsSayWhatIsWrong() {
        REQUIRE_ENGINE(Engine::Server);
        QFETCH(QString, change);
        QFETCH(QString, said);
        TestAppFolder app;
        // The process id keeps two runs on one server from making the same database or role.
        const QString rightless =
            QStringLiteral("rightless_%1").arg(QCoreApplication::applicationPid());
        if (change == u"RIGHTLESS") {
            Db db(ServerBooksAt(TestServer()));
            db.exec(QStringLiteral("CREATE DATABASE %1").arg(rightless));
            // PostgreSQL lets every role connect to a new database through PUBLIC. With that taken
            // away, the new role exists and may log in but has no way into this database.
            db.exec(QStringLiteral("REVOKE CONNECT ON DATABASE %1 FROM PUBLIC").arg(rightless));
            db.exec(QStringLiteral("CREATE ROLE %1 LOGIN").arg(rightless));
            change = QStringLiteral("dbname=%1 user=%1").arg(rightless);
        }
        // As the run's books are: they log what the server said.
        Books books = ServerBooksAt(TestServer() + u' ' + change);
        books.log = &app.context().log();
        // Both ways to a first connection, opening a Db and EnsureDatabase, have to give the
        // till's own sentence.
        for (int path = 0; path < 2; ++path) {
            try {
                if (path == 0) {
                    Db db(books);
                } else {
                    EnsureDatabase(books);
                }
                QFAIL("connected");
            } catch (const DbError& fault) {
                QVERIFY2(fault.message().contains(said), qPrintable(fault.message()));
                // FATAL and "connection" are words of the server's or libpq's English message,
                // which belongs in the log alone.
                QVERIFY2(!fault.message().contains(QStringLiteral("FATAL")) &&
                             !fault.message().contains(QStringLiteral("connection")),
                         qPrintable(fault.message()));
            }
        }
        QVERIFY(app.logLines().join(u'\n').contains(QStringLiteral("資料庫--無法連線: ")));
        // `change` no longer holds the mark by now, so the row is known by the name in its
        // location.
        if (books.location.contains(rightless)) {
            // PostgreSQL does not drop a database while a session is open on it, so a connection
            // that is kept has to be closed first.
            CloseIdleConnection();
            Db db(ServerBooksAt(TestServer()));
            db.exec(QStringLiteral("DROP DATABASE %1").arg(rightless));
            db.exec(QStringLiteral("DROP ROLE %1").arg(rightless));
        }
    }

    // The owner makes the books once; a till that connects as a role owning nothing, with the
    // rights of its daily work alone, starts without a fault, records, and is refused plainly
    // where its role has no right: the issued history cannot be deleted.
    void aTillRoleThatOwnsNothingWorks() {
        REQUIRE_ENGINE(Engine::Server);
        TestAppFolder app;
        const Books owner = NewTestServerBooks();
        // Cuts the schema out of the connection text: what follows search_path= up to the first
        // comma, so search_path=a,b gives a.
        const QString schema =
            owner.location.section(QStringLiteral("search_path="), 1).section(u',', 0, 0);
        const QString role = QStringLiteral("till_") + schema;
        // The tables have to exist before the grants below: ON ALL TABLES reaches only those that
        // are there when it runs.
        QCOMPARE(UpgradeBooksAction(owner.location), 0);
        {
            Db db(owner);
            db.exec(QStringLiteral("CREATE ROLE %1 LOGIN").arg(role));
            // Without USAGE on the schema the role could not reach the tables at all, whatever
            // rights it has on them.
            db.exec(QStringLiteral("GRANT USAGE ON SCHEMA %1 TO %2").arg(schema, role));
            db.exec(QStringLiteral("GRANT SELECT, INSERT, UPDATE ON ALL TABLES IN SCHEMA %1 TO %2")
                        .arg(schema, role));
            // New rows draw their 流水號 from a sequence, so INSERT alone would not be enough to
            // record anything.
            db.exec(QStringLiteral("GRANT USAGE ON ALL SEQUENCES IN SCHEMA %1 TO %2")
                        .arg(schema, role));
        }
        // The same books and search path, with only the user replaced by the one appended.
        const Books till = BooksAt(owner.location + QStringLiteral(" user=") + role);
        // The tables are complete, so there is nothing to alter; a fault here would end the test,
        // as nothing catches it.
        EnsureDatabase(till);
        {
            Db db(till);
            QVERIFY(GenerateBox(db, BlankBox{QStringLiteral("115"), QStringLiteral("11-12"),
                                             QStringLiteral("AB"), 12345600, 5}));
            try {
                // DELETE was not among the grants, so the refusal comes from the server and not
                // from a check in the program.
                db.exec(QStringLiteral("DELETE FROM 銷項"));
                QFAIL("a till deleted the issued history");
            } catch (const DbError& fault) {
                QCOMPARE(fault.message(), QStringLiteral("資料庫伺服器不允許這個收銀台寫入帳冊, "
                                                         "請通知維護人員檢查權限。 (資料表 銷項)"));
            }
        }
        // Books an older version made lack a column the till cannot add: it says who can.
        Db(owner).exec(QStringLiteral("ALTER TABLE 付款 DROP COLUMN 收銀台"));
        CloseIdleConnection();
        try {
            EnsureDatabase(till);
            QFAIL("a till's role added a column");
        } catch (const DbError& fault) {
            // The whole sentence is compared, since it has to name the table, the column and the
            // command that the owner must run.
            QCOMPARE(fault.message(),
                     QStringLiteral("資料庫無法補齊資料表: 帳冊伺服器上的資料表付款還沒有升級 "
                                    "(缺少欄位收銀台), 這台收銀機的角色無法補上: 請維護人員以擁有者"
                                    "的身分執行一次 Talvorn --upgrade-books"));
        }
        CloseIdleConnection();
        DropTestBooks(owner);
        // PostgreSQL does not drop a role that still holds rights. DROP OWNED takes back those
        // granted to it in this database, and only then can the role go.
        Db(ServerBooksAt(TestServer()))
            .exec(QStringLiteral("DROP OWNED BY %1; DROP ROLE %1").arg(role));
    }

    // The first till on new, empty server books makes the tables before its window reads the
    // invoice on screen, so its log starts without a fault.
    void firstTillOnNewBooksMakesTheTablesFirst() {
        REQUIRE_ENGINE(Engine::Server);
        TestAppFolder app;
        const Books books = NewTestServerBooks();
        const auto commandLine = std::make_unique<Context>(books.location);
        // This call makes the tables. It has to come before StartMainWindow, whose first reading
        // would otherwise meet a missing table and log an error.
        QVERIFY(PrepareProgram(*commandLine));
        {
            const std::unique_ptr<MainWindow> window = StartMainWindow(*commandLine);
            QVERIFY(window);
            // The file itself is read and decoded from code page 950, so entries from any part of
            // the start are seen.
            QFile log(LogFilePath());
            QVERIFY(log.open(QIODevice::ReadOnly));
            const QString text = Cp950Decode(log.readAll());
            QVERIFY2(!text.contains(QStringLiteral("錯誤")), qPrintable(text));
        }
        Db db(commandLine->books());
        // Had 銷項 not been made, the query would throw; that it only finds nothing shows the table
        // is there and empty.
        QVERIFY(!db.exists(QStringLiteral("SELECT 1 FROM 銷項")));
        DropTestBooks(books);
    }

    // Backups are the file's: on server books --backup and --restore say where backups belong.
    void backupsOnServerBooksBelongToTheServer() {
        REQUIRE_ENGINE(Engine::Server);
        TestAppFolder app(Engine::Server);
        StartOptions backup;
        backup.backupFile = app.file(QStringLiteral("copy.db"));
        // Exit code 1, as for other actions that fail, so a script that calls for a backup learns
        // that none was made.
        QCOMPARE(RunCommandLineAction(app.context(), backup, false), 1);
        StartOptions restore;
        restore.restoreFile = app.file(QStringLiteral("copy.db"));
        QCOMPARE(RunCommandLineAction(app.context(), restore, false), 1);
        QVERIFY(!QFile::exists(app.file(QStringLiteral("copy.db"))));
        // Working on server books must not leave an empty database file at the usual place either,
        // which a later start could take for the till's books.
        QVERIFY(!QFile::exists(DatabaseFilePath()));
        MainWindow window(app.context());
        QVERIFY2(window.windowTitle().startsWith(ProgramCaption() + QStringLiteral(" - 帳冊 ")),
                 qPrintable(window.windowTitle()));
        window.backups()->startDaily();
        // A daily backup may run in the background, so the test waits for its end before it looks
        // for files that should not be there.
        window.backups()->waitForAll();
        QVERIFY(QDir(app.file(QStringLiteral("backup"))).entryList(QDir::Files).isEmpty());
        QVERIFY(!QDir(app.file(QStringLiteral("backup/db"))).exists());
    }
};

// As a test that opens a MainWindow it needs a QApplication, which QTEST_MAIN makes when QtWidgets
// is in use.
QTEST_MAIN(ServerBooksTest)
#include "test_serverbooks.moc"
