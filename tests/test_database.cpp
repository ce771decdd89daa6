#include <QSqlRecord>
#include <QtTest>

#include <algorithm>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "common/collation.h"
#include "common/gui/reportlist.h"
#include "core/activitylog.h"
#include "core/program.h"
#include "core/settings.h"
#include "db/database.h"
#include "db/dialect.h"
#include "db/schema.h"
#include "db/textblocks.h"
#include "fixture.h"
#include "issuing/stocklookup.h"

class DatabaseTest : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    // The counts are written out by hand instead of being taken from the column lists. A column
    // lost from a list could otherwise vanish from both sides of the comparison unnoticed.
    void everyTableHasItsColumnsInOrder_data() {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<int>("count");
        for (const Engine e : TestEngines()) {
            QTest::newRow(EngineRowName("銷項", e)) << e << "銷項" << SalesColumns() << 64;
            QTest::newRow(EngineRowName("進項", e)) << e << "進項" << PurchaseColumns() << 37;
            QTest::newRow(EngineRowName("留抵", e)) << e << "留抵" << StockColumns() << 8;
            // The expected order is three lists one after the other, and 38 is their length
            // together.
            QTest::newRow(EngineRowName("待印", e))
                << e << "待印"
                << (PendingColumns() << PendingPriceSourceColumn() << KeepingColumns()) << 38;
            QTest::newRow(EngineRowName("客戶", e)) << e << "客戶" << CustomerColumns() << 4;
            QTest::newRow(EngineRowName("折讓", e)) << e << "折讓" << AllowanceColumns() << 26;
            QTest::newRow(EngineRowName("進項折讓", e))
                << e << "進項折讓" << PurchaseAllowanceColumns() << 12;
            QTest::newRow(EngineRowName("商品", e)) << e << "商品" << ProductColumns() << 6;
            QTest::newRow(EngineRowName("付款", e)) << e << "付款" << PaymentColumns() << 11;
            QTest::newRow(EngineRowName("交班", e)) << e << "交班" << ShiftCloseColumns() << 10;
        }
    }
    void everyTableHasItsColumnsInOrder() {
        QFETCH_ENGINE();
        QFETCH(QString, table);
        QFETCH(QStringList, columns);
        QFETCH(int, count);
        TestAppFolder app(engine);
        Db db(app.context().books());
        const QSqlRecord record = db.handle().record(table);
        // 流水號 comes first in the table and is not in the column lists, hence one field more than
        // count and the shift by one between record and list. 客戶 with its 4 columns has 5 fields.
        QCOMPARE(record.count(), count + 1);
        QCOMPARE(record.fieldName(0), QStringLiteral("流水號"));
        for (int i = 0; i < columns.size(); ++i) QCOMPARE(record.fieldName(i + 1), columns.at(i));
    }

    void salesColumnsFollowTheBlankRowOrder() {
        // Item 1 starts at 11 and item 2 at 17, six columns apart. At that step item 6 starts at
        // 11 + 5 × 6 = 41, and 編號6 at 46 is its last column. A column put in further up would
        // shift all these positions.
        const QStringList sales = SalesColumns();
        QCOMPARE(sales.at(0), QStringLiteral("發票日期"));
        QCOMPARE(sales.at(11), QStringLiteral("品名1"));
        QCOMPARE(sales.at(17), QStringLiteral("品名2"));
        QCOMPARE(sales.at(46), QStringLiteral("編號6"));
        QCOMPARE(sales.at(53), QStringLiteral("狀態"));
        const QStringList purchases = PurchaseColumns();
        QCOMPARE(purchases.at(6), QStringLiteral("品名1"));
        QCOMPARE(purchases.at(9), QStringLiteral("金額1"));
        QCOMPARE(purchases.at(30), QStringLiteral("稅別"));
    }

    void quotesAndWildcardsAreStoredAndFoundUnchanged_data() { AddEngineRows(); }
    void quotesAndWildcardsAreStoredAndFoundUnchanged() {
        QFETCH_ENGINE();
        TestAppFolder app(engine);
        // The apostrophe, percent sign and underscore mean something in SQL text or in LIKE. The
        // name travels as a bound value, so nothing in it is doubled or escaped when it is stored.
        const QString name = QStringLiteral("O'Brien 100% 好_店");
        Db db(app.context().books());
        db.exec(QStringLiteral("INSERT INTO 客戶 (%1) VALUES (%2)")
                    .arg(ColumnList(CustomerColumns()), Placeholders(4)),
                {name, QStringLiteral("12345675"), 0.0, QStringLiteral("115-12-15")});
        QSqlQuery q = db.exec(QStringLiteral("SELECT * FROM 客戶 WHERE 客戶名稱 LIKE ?"),
                              {QStringLiteral("%'Brien%")});
        QVERIFY(q.next());
        QCOMPARE(q.value(QStringLiteral("客戶名稱")).toString(), name);
        // The value was bound as 0.0; TextOf() gives it without a point.
        QCOMPARE(TextOf(q.value(QStringLiteral("交易統計"))), QStringLiteral("0"));
    }

    // Tracks typed in either case and searches for part of a name find the same rows on both
    // engines; only ASCII letters fold, as in SQLite.
    void textComparesWithoutLetterCase_data() { AddEngineRows(); }
    void textComparesWithoutLetterCase() {
        QFETCH_ENGINE();
        TestAppFolder app(engine);
        Db db(app.context().books());
        db.exec(QStringLiteral("INSERT INTO 留抵 (品名,字軌) VALUES (?,?)"),
                {QStringLiteral("Cup"), QStringLiteral("ab")});
        db.exec(QStringLiteral("INSERT INTO 留抵 (品名,字軌) VALUES (?,?)"),
                {QStringLiteral("Ä杯"), QStringLiteral("CD")});
        QVERIFY(
            db.exists(QStringLiteral("SELECT * FROM 留抵 WHERE 字軌=?"), {QStringLiteral("AB")}));
        // The escape character is bound like the pattern, so the backslash never has to be written
        // as an SQL literal.
        QVERIFY(db.exists(QStringLiteral("SELECT * FROM 留抵 WHERE 品名 LIKE ? ESCAPE ?"),
                          {QStringLiteral("%cUP%"), QStringLiteral("\\")}));
        QVERIFY(db.exists(QStringLiteral("SELECT * FROM 留抵 WHERE 字軌 IN (?, ?)"),
                          {QStringLiteral("xx"), QStringLiteral("cd")}));
        QVERIFY(
            !db.exists(QStringLiteral("SELECT * FROM 留抵 WHERE 品名=?"), {QStringLiteral("ä杯")}));
        // Comparison by order folds case too: ab counts as AB, which comes before AZ, so CD is the
        // only row. By character code the lower-case ab would lie after AZ and be returned as
        // well.
        QSqlQuery tracks =
            db.exec(QStringLiteral("SELECT 字軌 FROM 留抵 WHERE 字軌 > ? ORDER BY 字軌"),
                    {QStringLiteral("AZ")});
        QVERIFY(tracks.next());
        QCOMPARE(tracks.value(0).toString(), QStringLiteral("CD"));
        QVERIFY(!tracks.next());
    }

    // A search for part of a name finds the same rows on both engines, by whichever way the text
    // is matched: letters in either case, "%" and "_" as wildcards or as typed, a backslash as
    // itself, and never an empty name.
    void containsFindsTheSameRowsEitherWay_data() {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("wildcards");
        QTest::addColumn<QStringList>("found");
        // In code unit order, because the test sorts the names it finds with QStringList::sort():
        // C: before Cu, a_b before axb, Chinese last. The expected lists below have to keep the
        // same order.
        const QStringList all{"100%純", "C:\\路徑", "Cup 杯", "a_b", "axb", "紙杯"};
        for (const Engine e : TestEngines()) {
            EngineRow("Chinese", e) << "杯" << true << QStringList{"Cup 杯", "紙杯"};
            EngineRow("letters in another case", e) << "cUP" << true << QStringList{"Cup 杯"};
            EngineRow("nothing typed", e) << "" << true << all;
            EngineRow("nothing typed, null", e) << QString() << true << all;
            EngineRow("percent as wildcard", e) << "%" << true << all;
            EngineRow("percent as typed", e) << "%" << false << QStringList{"100%純"};
            // As a wildcard the underscore stands for one character of any kind, so A_B finds axb
            // besides a_b. As typed it finds a_b alone, still without regard to case.
            EngineRow("underscore with letters as wildcard", e)
                << "A_B" << true << QStringList{"a_b", "axb"};
            EngineRow("underscore with letters as typed", e)
                << "A_B" << false << QStringList{"a_b"};
            EngineRow("backslash", e) << "\\路" << true << QStringList{"C:\\路徑"};
            EngineRow("backslash with a letter", e) << "c:\\" << true << QStringList{"C:\\路徑"};
            EngineRow("backslash with a letter as typed", e)
                << "c:\\" << false << QStringList{"C:\\路徑"};
        }
    }
    void containsFindsTheSameRowsEitherWay() {
        QFETCH_ENGINE();
        QFETCH(QString, text);
        QFETCH(bool, wildcards);
        QFETCH(QStringList, found);
        TestAppFolder app(engine);
        Db db(app.context().books());
        // A row without a name. TextRows() reads null as an empty text, so a condition that let
        // this row through would add an empty entry to the names, also where nothing was typed.
        db.exec(QStringLiteral("INSERT INTO 留抵 (品名) VALUES (NULL)"));
        for (const char* name : {"100%純", "C:\\路徑", "Cup 杯", "a_b", "axb", "紙杯"}) {
            db.exec(QStringLiteral("INSERT INTO 留抵 (品名) VALUES (?)"),
                    {QString::fromUtf8(name)});
        }
        // The SQL piece and its bound values come as a pair and must go into the same query, since
        // the placeholders in the one have to match the other.
        const BoundCondition condition =
            Contains(db.engine(), QStringLiteral("品名"), text,
                     wildcards ? Wildcards::Match : Wildcards::AsTyped);
        QStringList names;
        for (const QStringList& row :
             TextRows(db, QStringLiteral("SELECT 品名 FROM 留抵 WHERE ") + condition.sql,
                      condition.values, 1)) {
            names << row.first();
        }
        names.sort();
        QCOMPARE(names, found);
    }

    // Values reach the kept statements alike on either engine: numbers keep their exact value,
    // a truth value is 1, a null variant is NULL and a null QString empty text.
    void valuesBindAlikeOnBothEngines_data() { AddEngineRows(); }
    void valuesBindAlikeOnBothEngines() {
        QFETCH_ENGINE();
        TestAppFolder app(engine);
        Db db(app.context().books());
        // As a double, 0.1 + 0.2 is 0.30000000000000004. The query therefore asks the database
        // whether the stored value equals that same double; read as text it would be rounded to
        // 0.3 and hide a lost digit. 1 shifted left by 40 is 1099511627776, more than 32 bits can
        // hold.
        const QVariantList values{QString(), 0.1 + 0.2, qint64(1) << 40, true};
        QCOMPARE(
            db.change(QStringLiteral("INSERT INTO 留抵 (品名,數量,單價,廠商) VALUES (?,?,?,?)"),
                      values),
            1);
        // The first and last columns tell the two kinds of nothing apart: the null QString was
        // stored as text, so IS NULL gives 0, while the null variant makes COALESCE fall back to
        // none.
        RowReader reader(db,
                         QStringLiteral("SELECT CASE WHEN 品名 IS NULL THEN 1 ELSE 0 END, "
                                        "CASE WHEN 數量=? THEN 1 ELSE 0 END, 單價, 廠商, "
                                        "COALESCE(?, 'none') FROM 留抵"),
                         {values.at(1), QVariant()});
        QVERIFY(reader.next());
        QCOMPARE(reader.texts(5), QStringList({"0", "1", "1099511627776", "1", "none"}));
        // Finds the row again by its empty name, which a NULL name would never equal. change()
        // returns the number of rows touched.
        QCOMPARE(
            db.change(QStringLiteral("UPDATE 留抵 SET 數量=數量-? WHERE 品名=?"), {0.3, QString()}),
            1);
    }

    // Rows added one after another keep each value of their own, whether it changed from the
    // row before or not: to null and back, and between equal numbers of another type.
    void insertedRowsKeepTheirOwnValues_data() { AddEngineRows(); }
    void insertedRowsKeepTheirOwnValues() {
        QFETCH_ENGINE();
        TestAppFolder app(engine);
        Db db(app.context().books());
        {
            Transaction transaction(db);
            RowInserter insert(db, QStringLiteral("留抵"),
                               {QStringLiteral("品名"), QStringLiteral("廠商"),
                                QStringLiteral("數量"), QStringLiteral("進貨日期")});
            // Each row differs a little from the one before: first only the date, then the name
            // and a null, then the null becomes an empty text and 1.5 a whole 2, then the empty
            // text becomes A and 2 a double. A value wrongly taken as unchanged would appear in
            // the following row.
            for (const QVariantList& row :
                 {QVariantList{QStringLiteral("甲"), QStringLiteral("a"), 1.5, "115-01-01"},
                  QVariantList{QStringLiteral("甲"), QStringLiteral("a"), 1.5, "115-01-02"},
                  QVariantList{QStringLiteral("乙"), QVariant(), 1.5, "115-01-02"},
                  QVariantList{QStringLiteral("乙"), QString(), 2, "115-01-02"},
                  QVariantList{QStringLiteral("乙"), QStringLiteral("A"), 2.0, "115-01-02"}}) {
                insert.add(row);
            }
            // finish() stands before commit(), so that whatever the inserter still has to write
            // falls inside the transaction.
            insert.finish();
            transaction.commit();
        }
        // COALESCE spells null out as a word, because TextRows() gives null and empty text alike.
        QCOMPARE(TextRows(db,
                          QStringLiteral("SELECT 品名, COALESCE(廠商, 'null'), 數量, 進貨日期 "
                                         "FROM 留抵 ORDER BY 流水號"),
                          {}, 4),
                 (QList<QStringList>{{"甲", "a", "1.5", "115-01-01"},
                                     {"甲", "a", "1.5", "115-01-02"},
                                     {"乙", "null", "1.5", "115-01-02"},
                                     {"乙", "", "2", "115-01-02"},
                                     {"乙", "A", "2", "115-01-02"}}));
    }

    // The stock lookup on either engine: the rows whose name holds the text, in name order,
    // the exhausted ones only when asked for.
    void stockLookupFindsTheSameRowsOnBothEngines_data() { AddEngineRows(); }
    void stockLookupFindsTheSameRowsOnBothEngines() {
        QFETCH_ENGINE();
        TestAppFolder app(engine);
        Db db(app.context().books());
        // Besides a plain match, the rows bring a name without the text, a quantity of 0 and a
        // negative one.
        for (const auto& [name, quantity] :
             {std::pair{"紙杯大", 3.0}, std::pair{"碗", 5.0}, std::pair{"紙杯小", 0.0},
              std::pair{"Cup 紙杯", -1.0}}) {
            db.exec(QStringLiteral("INSERT INTO 留抵 (品名,數量) VALUES (?,?)"),
                    {QString::fromUtf8(name), quantity});
        }
        const auto names = [](const QList<StockRow>& rows) {
            QStringList list;
            for (const StockRow& row : rows) list << row.name + u'=' + row.quantity;
            return list;
        };
        // Cup 紙杯 comes last because Latin letters sort after Chinese. With false the quantity does
        // not matter; with true both 0 and -1 drop out and only 紙杯大 with 3 remains.
        QCOMPARE(names(SearchStockByName(db, QStringLiteral("紙杯"), false)),
                 QStringList({"紙杯大=3", "紙杯小=0", "Cup 紙杯=-1"}));
        QCOMPARE(names(SearchStockByName(db, QStringLiteral("紙杯"), true)),
                 QStringList({"紙杯大=3"}));
        QCOMPARE(names(SearchStockByName(db, QStringLiteral("cup"), false)),
                 QStringList({"Cup 紙杯=-1"}));
    }

    // Names in the order a Taiwanese reader expects: digits, then Chinese by strokes (which code
    // point order mixes up: 張 before 李, 零 before 黃, 臺 before 台), then Latin letters
    // without regard to case. The header sort of the lists and the database give the same order.
    void namesSortByStrokesEverywhere() {
        // Strokes of the first characters, in list order: 一 1, 丁 2, 三 3, 中 4, 台 5, 李 7, 林 8, 張 11,
        // 黃 12, 零 13, 臺 14, 鑫 24. This one list is the yardstick for CompareNames(), the list's
        // header sort, SortByName() and the database.
        const QStringList expected = {
            "12", "一心", "乙", "丁香", "人人", "三商", "大同", "中華",  "王大明", "台南",  "李",
            "林", "張",   "陳", "黃",   "零",   "臺北", "鑫",   "apple", "Banana", "cherry"};
        QStringList shuffled = expected;
        // The fixed seed gives the same mix on each run with the same standard library. The check
        // below makes sure the starting order is wrong, or a sort that did nothing would pass.
        std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(7));
        std::reverse(shuffled.begin(), shuffled.end());
        QVERIFY(shuffled != expected);

        QStringList sorted = shuffled;
        std::sort(sorted.begin(), sorted.end(),
                  [](const QString& a, const QString& b) { return CompareNames(a, b) < 0; });
        QCOMPARE(sorted, expected);
        // Different texts, yet equal under the comparison: this is what makes ties possible in the
        // sorts below.
        QCOMPARE(CompareNames(QStringLiteral("Cup"), QStringLiteral("cUP")), 0);

        ReportList list;
        list.setColumns({{QStringLiteral("品名"), 1500}});
        for (const QString& name : shuffled) list.addRow({name});
        list.clickColumn(1);
        list.clickColumn(0);
        QStringList listed;
        for (int i = 0; i < list.rowCount(); ++i) listed << list.text(i, 0);
        QCOMPARE(listed, expected);

        // Sorted rows: the same order, rows of equal names (here in other letter case) kept in
        // the order they came.
        QList<QStringList> rows;
        // The first column records the order of arrival and plays no part in the sort. The two tie
        // rows arrive last and compare equal to apple, so they must follow it: apple stands at
        // index 18 of the 21 names, tie1 lands at 19 and tie2 at 20.
        for (const QString& name : shuffled) rows.append({QString::number(rows.size()), name});
        rows.append({QStringLiteral("tie1"), QStringLiteral("APPLE")});
        rows.append({QStringLiteral("tie2"), QStringLiteral("apple")});
        SortByName(rows, 1);
        QStringList rowNames;
        for (const QStringList& row : rows) {
            if (!row.at(0).startsWith(QStringLiteral("tie"))) rowNames << row.at(1);
        }
        QCOMPARE(rowNames, expected);
        const qsizetype apple = expected.indexOf(QStringLiteral("apple"));
        QCOMPARE(rows.at(apple + 1).at(0), QStringLiteral("tie1"));
        QCOMPARE(rows.at(apple + 2).at(0), QStringLiteral("tie2"));

        // Names repeated over many rows, some sharing one stored text and some stored apart:
        // every row lands beside its equals, in the order it came.
        QList<QStringList> many;
        QStringList shared = shuffled;
        for (int i = 0; i < 500; ++i) {
            // With 21 names, i * 7 % 21 runs through 0, 7 and 14, so three names share the 500
            // rows. The first of them, where i % 3 is 0, is rebuilt from its characters and gets a
            // buffer of its own each time; the other two are plain copies that share one buffer.
            const QString& name = shared.at(i * 7 % shared.size());
            many.append(
                {QString::number(i), i % 3 ? name : QString(name.constData(), name.size())});
        }
        QList<QStringList> expectedMany = many;
        // The yardstick is a stable sort with the same comparison. Whole rows are compared, their
        // number included, so equal names in a changed order fail too.
        std::stable_sort(expectedMany.begin(), expectedMany.end(),
                         [](const QStringList& a, const QStringList& b) {
                             return CompareNames(a.at(1), b.at(1)) < 0;
                         });
        SortByName(many, 1);
        QCOMPARE(many, expectedMany);

        TestAppFolder app;
        Db db(app.context().books());
        for (const QString& name : shuffled) {
            db.exec(QStringLiteral("INSERT INTO 留抵 (品名) VALUES (?)"), {name});
        }
        // The same shuffled names ordered by the database; NameOrderBy() supplies the whole ORDER
        // BY clause for the engine in use.
        QSqlQuery query = db.exec(QStringLiteral("SELECT 品名 FROM 留抵") +
                                  NameOrderBy(db.engine(), QStringLiteral("品名")));
        QStringList queried;
        while (query.next()) queried << query.value(0).toString();
        QCOMPARE(queried, expected);
    }

    void transactionRollsBackUnlessCommitted_data() { AddEngineRows(); }
    void transactionRollsBackUnlessCommitted() {
        QFETCH_ENGINE();
        TestAppFolder app(engine);
        {
            Db db(app.context().books());
            // Declared after db and so destroyed before it, which lets the rollback run while the
            // connection is still there. Without commit(), 甲 is gone when the block ends.
            Transaction t(db);
            db.exec(QStringLiteral("INSERT INTO 客戶 (客戶名稱) VALUES (?)"),
                    {QStringLiteral("甲")});
        }
        {
            Db db(app.context().books());
            Transaction t(db);
            db.exec(QStringLiteral("INSERT INTO 客戶 (客戶名稱) VALUES (?)"),
                    {QStringLiteral("乙")});
            t.commit();
        }
        Db db(app.context().books());
        QSqlQuery q = db.exec(QStringLiteral("SELECT 客戶名稱 FROM 客戶"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("乙"));
        QVERIFY(!q.next());
    }

    // The lists read the same texts from either engine: whole numbers without a point, the
    // shortest form otherwise, null as empty text.
    void numbersReadTheSameOnBothEngines_data() { AddEngineRows(); }
    void numbersReadTheSameOnBothEngines() {
        QFETCH_ENGINE();
        TestAppFolder app(engine);
        Db db(app.context().books());
        // Each value is written another way: 12.0 reads as 12, -0.000001 as -1e-06 and 1e20 as
        // 1e+20, while 0.1 + 0.2, a double slightly above 0.3, reads as 0.3.
        const QVariantList numbers{12.0, 12.5, -0.000001, 1e20, 0.1 + 0.2, QVariant(), -3};
        for (const QVariant& n : numbers) {
            db.exec(QStringLiteral("INSERT INTO 留抵 (品名,數量) VALUES (?,?)"),
                    {QStringLiteral("杯"), n});
        }
        const QString sql = QStringLiteral("SELECT 數量,品名,出貨日期 FROM 留抵 ORDER BY 流水號");
        QList<QStringList> expected;
        for (const char* n : {"12", "12.5", "-1e-06", "1e+20", "0.3", "", "-3"}) {
            expected.append({QString::fromUtf8(n), QStringLiteral("杯"), QString()});
        }
        QCOMPARE(TextRows(db, sql, {}, 3), expected);
        RowReader rows(db, sql);
        QVERIFY(rows.next());
        QCOMPARE(rows.number(0), 12.0);
        // A null stays apart from an empty text, which reads the same.
        QList<bool> nulls;
        // next() has already been called for the first row, so the body must run before moving on;
        // a plain while loop would skip that row.
        do {
            // 出貨日期 was not among the inserted columns and still is not null: left out, it is
            // stored as an empty text. 數量 is null only in the sixth row, where a null was bound
            // outright.
            QVERIFY(!rows.isNull(2));
            nulls << rows.isNull(0);
        } while (rows.next());
        QCOMPARE(nulls, (QList<bool>{false, false, false, false, false, true, false}));
        // MIN over no rows still returns one row, holding null. So next() is true, and only
        // isNull() tells this from a smallest value of 0.
        RowReader none(db, QStringLiteral("SELECT MIN(數量) FROM 留抵 WHERE 品名=?"), {"碗"});
        QVERIFY(none.next());
        QVERIFY(none.isNull(0));
    }

    // Books of an older version gain the tables, columns and indexes they lack; their rows stay.
    void olderBooksAreCompleted_data() { AddEngineRows(); }
    void olderBooksAreCompleted() {
        QFETCH_ENGINE();
        TestAppFolder app(engine);
        {
            Db db(app.context().books());
            // Two kinds of gap for the completion to fill: 客戶 is missing altogether, and 留抵 has
            // only two of its columns but holds a row.
            db.exec(QStringLiteral("DROP TABLE 客戶"));
            db.exec(QStringLiteral("DROP TABLE 留抵"));
            db.exec(CreateTableStatement(
                {QStringLiteral("留抵"), {QStringLiteral("進貨日期"), QStringLiteral("品名")}},
                engine));
            db.exec(QStringLiteral("INSERT INTO 留抵 (進貨日期, 品名) VALUES (?, ?)"),
                    {QStringLiteral("115-01-02"), QStringLiteral("杯子")});
        }
        // Lets go of the connection the block above left idle, so the completion starts from a new
        // one. The second EnsureDatabase() meets complete books and must leave them as they are.
        CloseIdleConnection();
        EnsureDatabase(app.context().books());
        EnsureDatabase(app.context().books());
        Db db(app.context().books());
        QCOMPARE(db.handle().record(QStringLiteral("客戶")).count(), CustomerColumns().size() + 1);
        QCOMPARE(db.handle().record(QStringLiteral("留抵")).count(), StockColumns().size() + 1);
        // The old row takes 0 for the added number column and an empty text for 廠商, and keeps its
        // 流水號 1. The row added next gets 2, and its track xy is found as XY, so an added column
        // ignores letter case like one created with the table.
        QCOMPARE(TextRows(db, QStringLiteral("SELECT 品名, 數量, 廠商, 流水號 FROM 留抵"), {}, 4),
                 (QList<QStringList>{{QStringLiteral("杯子"), "0", "", "1"}}));
        db.exec(QStringLiteral("INSERT INTO 留抵 (品名, 字軌) VALUES (?, ?)"),
                {QStringLiteral("碗"), QStringLiteral("xy")});
        QCOMPARE(TextRows(db, QStringLiteral("SELECT 流水號 FROM 留抵 WHERE 字軌=?"),
                          {QStringLiteral("XY")}, 1),
                 (QList<QStringList>{{"2"}}));
    }

    // The direct reader gives what the lists showed through Qt SQL: the same text for every
    // kind of stored value, also where a row repeats its neighbour's value or its kind changes,
    // and a text that is not a number read as 0.
    void rowsReadValuesAsQtSqlDid() {
        TestAppFolder app;
        Db db(app.context().books());
        // This row comes three times, two of them in succession, so the reader meets both repeated
        // and changed values. The others swap 0.0 with -0.0, put the text abc into the number
        // column, and let 廠商 change between null, text, number and empty text.
        const QVariantList first{QStringLiteral("紙杯<&>"), 12.0, 12.5, QVariant(),
                                 QStringLiteral("3.5")};
        for (const QVariantList& values :
             {first, QVariantList{QString(""), -0.000001, 1e20, QStringLiteral("甲"), 7}, first,
              first, QVariantList{QStringLiteral("紙杯<&>"), 0.0, -0.0, 12, 12.5},
              QVariantList{QStringLiteral("紙"), -0.0, 0.0, QString(""), QStringLiteral("x1")},
              QVariantList{QStringLiteral("紙"), QStringLiteral("abc"), 0.0, QString(""), 7}}) {
            db.exec(QStringLiteral("INSERT INTO 留抵 (品名,數量,單價,廠商,字軌) "
                                   "VALUES (?,?,?,?,?)"),
                    values);
        }
        const QString sql =
            QStringLiteral("SELECT 品名,數量,單價,廠商,字軌,流水號 FROM 留抵 ORDER BY 流水號");
        // Both readers walk the same rows in step, with Qt SQL as the yardstick.
        QSqlQuery query = db.exec(sql);
        RowReader rows(db, sql);
        QList<QStringList> viaQt;
        while (query.next()) {
            QVERIFY(rows.next());
            viaQt << QStringList();
            for (int c = 0; c < 6; ++c) {
                viaQt.last() << TextOf(query.value(c));
                QCOMPARE(rows.text(c), viaQt.last().last());
            }
            QCOMPARE(rows.number(4), query.value(4).toDouble());
        }
        QVERIFY(!rows.next());
        QCOMPARE(viaQt.size(), 7);
        // One text written out by hand, the -0.000001 of the second row, so the yardstick itself
        // is checked too.
        QCOMPARE(viaQt[1][1], QStringLiteral("-1e-06"));
        QCOMPARE(TextRows(db, sql, {}, 6), viaQt);
        // A missing table is reported by the constructor; no call of next() is needed to find out.
        QVERIFY_THROWS_EXCEPTION(DbError,
                                 RowReader(db, QStringLiteral("SELECT * FROM 沒有這個表")));
    }

    // More rows than the reader keeps texts for: a column of unique values (it stops keeping
    // and looking), one with more repeated values than it keeps, and one that alternates.
    void manyRowsReadAsQtSqlDid() {
        TestAppFolder app;
        Db db(app.context().books());
        // One transaction for all 6000 rows, otherwise each insert would commit on its own and
        // wait for the disk.
        Transaction transaction(db);
        QSqlQuery insert =
            db.prepare(QStringLiteral("INSERT INTO 留抵 (品名,數量,廠商) VALUES (?,?,?)"));
        for (int i = 0; i < 6000; ++i) {
            // 7 and 3000 have no common factor, so i * 7 % 3000 passes through all 3000 names
            // before it repeats: each name occurs twice, 3000 rows apart. 數量 and 流水號 are unique,
            // and 廠商 switches with each row.
            insert.addBindValue(QStringLiteral("品%1").arg(i * 7 % 3000));
            insert.addBindValue(i * 0.5);
            insert.addBindValue(i % 2 ? QStringLiteral("甲") : QStringLiteral("乙"));
            Db::run(insert);
        }
        transaction.commit();
        const QString sql =
            QStringLiteral("SELECT 品名,數量,廠商,流水號 FROM 留抵 ORDER BY 流水號");
        QList<QStringList> viaQt;
        for (QSqlQuery query = db.exec(sql); query.next();) {
            viaQt << QStringList{TextOf(query.value(0)), TextOf(query.value(1)),
                                 TextOf(query.value(2)), TextOf(query.value(3))};
        }
        QCOMPARE(viaQt.size(), 6000);
        QCOMPARE(TextRows(db, sql, {}, 4), viaQt);
    }

    // A text cut from a shared block is the text QString::fromUtf8 makes, ends in a null, lives
    // on after the blocks' owner, and changing one text leaves the others as they were.
    void textBlocksMakeOrdinaryTexts() {
        // Among the samples are an empty text, a byte order mark, invalid bytes and characters of
        // several bytes. The last one takes 24 bytes but only 22 characters, so a mix-up of the
        // two lengths would show.
        std::vector<std::string> values{"",
                                        "0",
                                        "AB12345678",
                                        "紙杯<&>",
                                        "\xEF\xBB\xBF"
                                        "bom",
                                        "bad\xFF\xC3",
                                        std::string(63, 'x'),
                                        std::string(64, 'y'),
                                        std::string(21, 'z') + "溫"};
        for (int i = 0; i < 3000; ++i) values.push_back(std::to_string(i * 7919));
        QStringList made, expected;
        {
            TextBlocks blocks;
            for (const std::string& value : values) {
                made << blocks.fromUtf8(value);
                expected << QString::fromUtf8(value.data(), qsizetype(value.size()));
            }
            // The smallest qint64 has no positive counterpart, so its digits cannot be made by
            // negating it first.
            for (const qint64 whole : {qint64(0), qint64(-5), std::numeric_limits<qint64>::min(),
                                       std::numeric_limits<qint64>::max()}) {
                made << blocks.number(whole);
                expected << QString::number(whole);
            }
        }
        QCOMPARE(made, expected);
        for (qsizetype i = 0; i < made.size(); ++i) {
            // Counts up to the first null character. That equals size() only if a null directly
            // follows the text; otherwise the neighbour in the block would be read along with it.
            const auto* stored = reinterpret_cast<const char16_t*>(made.at(i).utf16());
            QCOMPARE(std::char_traits<char16_t>::length(stored), std::size_t(made.at(i).size()));
            QCOMPARE(made.at(i).isNull(), expected.at(i).isNull());
        }
        // Changed in place, at the end and at the front, while the others share the block.
        made[10].append(u'!');
        made[11][0] = u'#';
        made[12].prepend(u'-');
        made[13].truncate(1);
        expected[10].append(u'!');
        expected[11][0] = u'#';
        expected[12].prepend(u'-');
        expected[13].truncate(1);
        QCOMPARE(made, expected);
        // The last text of a block grows over the room the others left.
        QString last = made.at(2000);
        made.clear();
        last.append(QString(40, u'w'));
        QCOMPARE(last, expected.at(2000) + QString(40, u'w'));
    }

    // The connection kept between actions is the books' own: a file put in its place is read at
    // the next action, and an action inside another one gets a connection of its own.
    void keptConnectionFollowsTheFileAndIsNeverShared() {
        TestAppFolder app;
        const auto count = [](Db& db) {
            RowReader rows(db, QStringLiteral("SELECT COUNT(*) FROM 客戶"));
            rows.next();
            return rows.text(0);
        };
        // Copied while 客戶 is still empty. The books hold 甲 by the time the files are swapped, so
        // the count of 0 at the end can only come from this copy.
        const QString other = app.file(QStringLiteral("other.db"));
        QVERIFY(QFile::copy(DatabaseFilePath(), other));
        {
            Db db(app.context().books());
            db.exec(QStringLiteral("INSERT INTO 客戶 (客戶名稱) VALUES (?)"),
                    {QStringLiteral("甲")});
            // 甲 was written outside a transaction and is stored at once; 乙 waits for a commit that
            // never comes. The inner Db therefore counts 1, whereas on the same connection it
            // would see 乙 too and count 2.
            Transaction outer(db);
            db.exec(QStringLiteral("INSERT INTO 客戶 (客戶名稱) VALUES (?)"),
                    {QStringLiteral("乙")});
            Db inner(app.context().books());
            QCOMPARE(count(inner), QStringLiteral("1"));
        }
#ifdef Q_OS_WIN
        QSKIP(
            "Windows removes and replaces no file that is open: the books cannot change under "
            "a kept connection there");
#endif
        // No Db object is left here, but a kept connection can still have the removed file open,
        // and on Unix-like systems it would go on reading it. The next Db has to notice the swap.
        QVERIFY(QFile::remove(DatabaseFilePath()));
        QVERIFY(QFile::rename(other, DatabaseFilePath()));
        Db db(app.context().books());
        QCOMPARE(count(db), QStringLiteral("0"));
    }

    // Held writes meet the gate before they run; reads pass it untouched.
    // A reader's statement is kept for the next reader of the same text; a reader inside it
    // gets one of its own, and closing the connection lets go of the file entirely.
    void keptStatementsServeAgainAndCloseWithTheirConnection() {
        TestAppFolder app;
        const QString sql =
            QStringLiteral("SELECT 客戶名稱 FROM 客戶 WHERE 交易統計 > ? ORDER BY 流水號");
        {
            Db db(app.context().books());
            for (const char* name : {"甲", "乙"}) {
                db.exec(QStringLiteral("INSERT INTO 客戶 (客戶名稱,交易統計) VALUES (?,?)"),
                        {QString::fromUtf8(name), 5.0});
            }
            // Outer and inner run the same text at the same time. On one shared cursor the inner
            // loop would use up the outer's rows; with two, each outer name meets both inner ones
            // and four pairs result. The second round repeats this with statements the first has
            // given back.
            for (int round = 0; round < 2; ++round) {
                RowReader outer(db, sql, {1.0});
                QStringList pairs;
                while (outer.next()) {
                    RowReader inner(db, sql, {1.0});
                    while (inner.next()) pairs << outer.text(0) + inner.text(0);
                }
                QCOMPARE(pairs, QStringList({"甲甲", "甲乙", "乙甲", "乙乙"}));
            }
            // The same text with another value: a kept statement must take the new 10.0, which
            // neither 5.0 exceeds, and not run again with 1.0.
            RowReader none(db, sql, {10.0});
            QVERIFY(!none.next());
        }
        const auto fileOpen = [] {
            // The links in /proc/self/fd lead to resolved paths, so the path to compare is
            // resolved first.
            const QString path = QFileInfo(DatabaseFilePath()).canonicalFilePath();
#ifdef Q_OS_WIN
            // Windows renames no file that is open.
            const QString moved = path + QStringLiteral(".moved");
            if (!QFile::rename(path, moved)) return true;
            QFile::rename(moved, path);
            return false;
#else
            for (const QFileInfo& fd : QDir(QStringLiteral("/proc/self/fd")).entryInfoList()) {
                if (fd.symLinkTarget() == path) return true;
            }
            return false;
#endif
        };
        // The file is still open although no Db exists, which is the kept connection at work.
        // Closing it has to finalize the kept statements as well, since SQLite holds a connection
        // open while one of its statements is alive.
        QVERIFY(fileOpen());
        CloseIdleConnection();
        QVERIFY(!fileOpen());
    }

    void heldWritesMeetTheGate() {
        TestAppFolder app;
        int calls = 0;
        // The gate is set without naming a connection and applies to a Db opened afterwards. It
        // throws, which stops the write before it reaches the table.
        HoldWrites([&calls] {
            ++calls;
            throw DbError(QStringLiteral("不寫入"));
        });
        const QString insert = QStringLiteral("INSERT INTO 客戶 (客戶名稱) VALUES (?)");
        const QString count = QStringLiteral("SELECT COUNT(*) FROM 客戶");
        {
            Db db(app.context().books());
            QVERIFY_THROWS_EXCEPTION(DbError, db.exec(insert, {QStringLiteral("甲")}));
            // A write handed to RowReader meets the gate as well. The two reads that follow do
            // not, hence two calls in all.
            QVERIFY_THROWS_EXCEPTION(DbError, RowReader(db, insert, {QStringLiteral("甲")}));
            QCOMPARE(TextRows(db, count, {}, 1), QList<QStringList>{{QStringLiteral("0")}});
            QVERIFY(db.exists(count));
        }
        QCOMPARE(calls, 2);
        // Taken off before the test ends: the callback refers to the local counter, and the gate
        // is tied to no single Db.
        HoldWrites({});
        Db db(app.context().books());
        db.exec(insert, {QStringLiteral("乙")});
        QCOMPARE(TextRows(db, count, {}, 1), QList<QStringList>{{QStringLiteral("1")}});
    }

    void faultsAreReportedInTheProgramsWords() {
        TestAppFolder app;
        {
            Db db(app.context().books());
            try {
                db.exec(QStringLiteral("SELECT * FROM 沒有這個表"));
                QFAIL("a bad statement must throw");
            } catch (const DbError& e) {
                QVERIFY(e.message().startsWith(QStringLiteral("資料庫")));
            }
        }
        // SQLite by default creates a missing file when it opens one. Here opening must fail
        // instead, or work would go on with empty books.
        QVERIFY(app.removeBooksFile());
        QVERIFY_THROWS_EXCEPTION(DbError, Db{app.context().books()});
    }

    void commonFaultsSayWhatToDo_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("sentence");
        QTest::addColumn<QString>("original");
        // The third column is SQLite's own text for the fault, the second a part of the Chinese
        // sentence expected in front of it.
        QTest::newRow("full") << "full" << QStringLiteral("磁碟空間已滿")
                              << "database or disk is full";
        QTest::newRow("read-only")
            << "read-only" << QStringLiteral("唯讀") << "attempt to write a readonly database";
        QTest::newRow("locked") << "locked" << QStringLiteral("正被其他程式使用")
                                << "database is locked";
        QTest::newRow("damaged") << "damaged" << QStringLiteral("已損壞")
                                 << "file is not a database";
    }
    void commonFaultsSayWhatToDo() {
        QFETCH(QString, fault);
        QFETCH(QString, sentence);
        QFETCH(QString, original);
        TestAppFolder app;
        if (fault == u"damaged") {
            // Leaves bytes without an SQLite header where the books were, which SQLite reports as
            // not being a database.
            QFile file(DatabaseFilePath());
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(QByteArray(8192, 'x'));
        }
        // Another program holding the file: a write lock of its own, kept during the attempt.
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "other");
        other.setDatabaseName(DatabaseFilePath());
        QVERIFY(other.open());
        if (fault == u"locked") QVERIFY(QSqlQuery(other).exec(QStringLiteral("BEGIN EXCLUSIVE")));
        QString message;
        // Opening the books is part of the attempt, as a locked or damaged file may fail there
        // already.
        try {
            Db db(app.context().books());
            // SQLite does not lower the limit below the pages in use, so from here on the file
            // cannot grow. The name inserted below has 4000 characters of three bytes each, 12000
            // bytes that need new pages. query_only refuses writes with the same text as a
            // read-only file.
            if (fault == u"full") db.exec(QStringLiteral("PRAGMA max_page_count=1"));
            if (fault == u"read-only") db.exec(QStringLiteral("PRAGMA query_only=1"));
            db.exec(QStringLiteral("INSERT INTO 客戶 (客戶名稱) VALUES (?)"),
                    {QString(4000, u'名')});
            QFAIL("the write must fail");
        } catch (const DbError& error) {
            message = error.message();
        }
        // removeDatabase() warns that a connection is still in use while a QSqlDatabase object
        // refers to it, so the handle is closed and emptied first.
        other.close();
        other = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("other"));
        // One Chinese sentence, then the library's text in brackets.
        QVERIFY2(message.endsWith(QStringLiteral(" (") + original + u')'), qPrintable(message));
        // The three extra characters cut off are the space and the two brackets. What remains must
        // be the Chinese sentence alone, up to its full stop.
        const QString said = message.chopped(original.size() + 3);
        QVERIFY2(said.contains(sentence) && said.endsWith(u'。'), qPrintable(message));
    }

    void emptyOrIncompleteFileIsCompletedAtStart() {
        TestAppFolder app;
        const QString path = DatabaseFilePath();
        // A file of zero bytes counts as empty books and not as damaged ones: EnsureDatabase() has
        // to create the full set of tables in it.
        QFile::remove(path);
        QFile empty(path);
        QVERIFY(empty.open(QIODevice::WriteOnly));
        empty.close();
        EnsureDatabase(path);
        {
            Db db(app.context().books());
            for (const TableDefinition& table : Tables()) {
                QCOMPARE(db.handle().record(table.name).count(), table.columns.size() + 1);
            }
            // An older file: one table gone, another without its last column, rows in it.
            db.exec(QStringLiteral("DROP TABLE 客戶"));
            db.exec(QStringLiteral("DROP TABLE 留抵"));
            db.exec(
                QStringLiteral("CREATE TABLE 留抵 (流水號 INTEGER PRIMARY KEY "
                               "AUTOINCREMENT, 進貨日期 TEXT, 品名 TEXT)"));
            db.exec(QStringLiteral("INSERT INTO 留抵 (進貨日期, 品名) VALUES (?, ?)"),
                    {QStringLiteral("115-01-02"), QStringLiteral("杯子")});
        }
        // Here the idle connection is not closed beforehand, as it is in olderBooksAreCompleted().
        // The next Db must see the added columns all the same.
        EnsureDatabase(path);
        Db db(app.context().books());
        QCOMPARE(db.handle().record(QStringLiteral("客戶")).count(), CustomerColumns().size() + 1);
        QCOMPARE(db.handle().record(QStringLiteral("留抵")).count(), StockColumns().size() + 1);
        QSqlQuery q = db.exec(QStringLiteral("SELECT 品名, 數量, 廠商 FROM 留抵"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("杯子"));
        QCOMPARE(q.value(1).toDouble(), 0.0);
        QCOMPARE(q.value(2).toString(), QString());
        QVERIFY(!q.next());
    }

    void damagedFileIsNeitherCompletedNorRemoved() {
        TestAppFolder app;
        const QString path = DatabaseFilePath();
        QFile::remove(path);
        QFile garbage(path);
        QVERIFY(garbage.open(QIODevice::WriteOnly));
        garbage.write(QByteArray(8192, 'x'));
        garbage.close();
        // These bytes are no database, so completion must throw. The unchanged size shows that the
        // file was not replaced by empty books, which would destroy whatever might still be
        // recovered from it.
        QVERIFY_THROWS_EXCEPTION(DbError, EnsureDatabase(path));
        QCOMPARE(QFileInfo(path).size(), 8192);
    }

    void newFileIsDurable() {
        TestAppFolder app;
        Db db(app.context().books());
        // SQLite keeps this setting per connection and not in the file, so the value read is the
        // one this Db works with. At FULL a commit waits until its data has been handed to the
        // disk.
        QSqlQuery q = db.exec(QStringLiteral("PRAGMA synchronous"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 2);  // FULL
    }

    void logLinesGoToTheDaysFileAndTheScreenWhenAsked() {
        TestAppFolder app(QStringLiteral("102-05-07"));
        // With the folder gone, the first write has to create it, and the two lines counted below
        // are the only ones in the file.
        QDir(app.file(QStringLiteral("log"))).removeRecursively();
        ActivityLog& log = app.context().log();
        QStringList onScreen;
        QObject::connect(&log, &ActivityLog::shown, [&](const QString& line) { onScreen << line; });
        log.setWatched(true);
        log.setInvoiceLabel(QStringLiteral("AB12345678"));
        // Both lines go to the file, but only the first, written with true, reaches the shown
        // signal. The second is still what lastLine() returns.
        log.write(QStringLiteral("發票--往下前進一號"), true);
        log.write(QStringLiteral("產生--新發票一盒"));
        const QStringList lines = app.logLines();
        QCOMPARE(lines.size(), 2);
        const QRegularExpression form(
            QStringLiteral("^102-05-07 \\d\\d:\\d\\d AB12345678 發票--往下前進一號$"));
        QVERIFY2(form.match(lines.at(0)).hasMatch(), qPrintable(lines.at(0)));
        QCOMPARE(onScreen, QStringList{lines.at(0)});
        QCOMPARE(log.lastLine(), lines.at(1));
        // With an empty label the spaces on either side of it remain, which leaves two in front of
        // the text.
        log.setInvoiceLabel({});
        log.write(QStringLiteral("求助"));
        QVERIFY(app.logLines().last().contains(QStringLiteral("  求助")));
    }

    void logBoxKeepsItsLastCharacters() {
        // 8192 characters are still kept whole. One more, here 8000 a and 193 b, cuts the text to
        // its last 4096: 3903 a and all 193 b. After a cut another 4096 characters fit before the
        // next one.
        QCOMPARE(TrimmedLogBoxText(QString(8192, u'a')).size(), 8192);
        const QString long_ = QString(8000, u'a') + QString(193, u'b');
        QCOMPARE(TrimmedLogBoxText(long_), long_.right(4096));
    }
};

QTEST_MAIN(DatabaseTest)
#include "test_database.moc"
