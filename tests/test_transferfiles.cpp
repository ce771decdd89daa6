/*
 * Builds byte arrays in code page 950, UTF-8 and UTF-16 by hand, passes them to the readers of
 * invoice, customer and stock text files, and checks which lines become records, which are refused
 * and which leave a slot empty. Accepted records then go through the writers into a database and
 * come back through SQL or the list functions, so the tests cover the path from file bytes to
 * stored rows. The customer test goes further, exporting the list and reading the file again.
 * Tests that write create their own TestAppFolder and share no state beyond the constant sample
 * lines. The last test sends seeded random input down the same path.
 */
#include <QRandomGenerator>
#include <QSqlRecord>
#include <QtTest>

#include "common/cp950.h"
#include "common/numbers.h"
#include "common/roc.h"
#include "db/database.h"
#include "db/pendingqueue.h"
#include "fixture.h"
#include "transfer/invoicefile.h"
#include "transfer/recordfiles.h"
#include "transfer/textfiles.h"

namespace {

// The last line gets its CR LF too, so an empty string at the end of the list becomes a blank line
// in the file. Cases that need a last line without its end call Cp950Encode themselves.
QByteArray Big5Lines(const QStringList& lines) {
    return Cp950Encode(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

// The first line is the buyer: name, business number, customer code. Each later line is an item:
// name, quantity, price, cost, stock code. Tests take the buyer with first() and the items with
// mid(1), so the buyer must stay in front.
const QStringList& SampleInvoice() {
    static const QStringList lines{
        QStringLiteral("好業績公司,87654321,0"),  QStringLiteral("可愛布娃娃,2,680,450,0"),
        QStringLiteral("造形手電筒,1,280,150,0"), QStringLiteral("星座相框,1,420,318,0"),
        QStringLiteral("卡通馬克杯,3,145,108,0"),
    };
    return lines;
}

// Empty slots are listed as well, so a name's position in the result is its slot. Qt treats null
// and empty strings as equal, so expected lists can use QString() for an empty slot whichever of
// the two the reader leaves.
QStringList SlotNames(const PendingRow& row) {
    QStringList names;
    for (const PendingSlot& slot : row.items) names << slot.name;
    return names;
}

// Values are turned into text, so expected rows are plain string lists and a stored 500 is
// compared as "500". A statement that finds nothing gives an empty list. The query is declared
// after the Db and is therefore destroyed before it.
QList<QStringList> Rows(const Books& books, const QString& sql) {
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

// U+FFFD is what decoders put in place of bytes they cannot read, so finding it means broken input
// got through. Tabs are the one control character below 0x20 let through. Empty text passes the
// loop, so callers that require a name test isEmpty themselves.
bool HasOnlyPrintableText(const QString& text) {
    for (const QChar c : text) {
        if (c == QChar::ReplacementCharacter || (c.unicode() < 0x20 && c != u'\t')) return false;
    }
    return Cp950Unencodable(text).isEmpty();
}

// Bytes of the kinds that break readers: random bytes, lead bytes without their trail, very
// long lines, no line ends, NULs, lines of commas, and pieces of valid records.
QByteArray MalformedInput(QRandomGenerator& random) {
    static const QList<QByteArray> pieces{"\r\n",
                                          "\n",
                                          "\r",
                                          ",",
                                          ",,,,",
                                          "\"",
                                          " ",
                                          "\0",
                                          "\x81",
                                          "\xa4",
                                          "\xff\xfe",
                                          "\xa4\x40",
                                          "12345678",
                                          "1e40",
                                          "-3",
                                          "abc",
                                          "3.5",
                                          QByteArray(5000, 'x'),
                                          Cp950Encode(QStringLiteral("好業績")),
                                          "87654321,",
                                          ",2,680,450,0",
                                          "\"a,b\"",
                                          "\r\nab,2,680,450,0\r\n"};
    // A third start as a valid buyer, so that the item lines are read too.
    QByteArray bytes = random.bounded(3) == 0 ? Cp950Encode(QStringLiteral("好業績,87654321,0\r\n"))
                                              : QByteArray();
    // The upper bound is exclusive, so an input has 1 to 39 parts. About one part in four is a run
    // of 1 to 29 random bytes, and the rest are drawn from the list of pieces.
    const int count = random.bounded(1, 40);
    for (int i = 0; i < count; ++i) {
        if (random.bounded(4) == 0) {
            QByteArray noise(random.bounded(1, 30), '\0');
            for (char& b : noise) b = static_cast<char>(random.bounded(256));
            bytes += noise;
        } else {
            const QByteArray& piece = pieces.at(random.bounded(static_cast<int>(pieces.size())));
            // A QByteArray made from a C string ends at the first NUL, so the "\0" entry in the
            // list is stored empty. It is turned back into a single NUL byte here; without this
            // step the piece would add nothing.
            bytes += piece.isEmpty() ? QByteArray(1, '\0') : piece;
        }
    }
    return bytes;
}

}  // namespace

// Qt Test runs each private slot as a test. A slot whose name ends in _data is not a test itself:
// it runs first and fills the table from which the slot of the same name fetches one row per run.
class TransferFilesTest : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    // Item lines fill the slots in file order. The row has six slots whatever the file holds, so
    // four items leave the last two with an empty name and zero numbers.
    void sampleInvoiceGivesFourItemsAndTwoEmptySlots() {
        const InvoiceFileRead read = ReadInvoiceFile(Big5Lines(SampleInvoice()));
        // On failure this prints the reader's refusal and leaves the test, so the lines below do
        // not dereference an empty optional.
        QVERIFY2(read.row, qPrintable(read.refusal));
        QCOMPARE(read.row->customerName, QStringLiteral("好業績公司"));
        QCOMPARE(read.row->businessNumber, QStringLiteral("87654321"));
        QCOMPARE(read.row->customerCode, 0.0);
        QCOMPARE(SlotNames(*read.row),
                 (QStringList{QStringLiteral("可愛布娃娃"), QStringLiteral("造形手電筒"),
                              QStringLiteral("星座相框"), QStringLiteral("卡通馬克杯"), QString(),
                              QString()}));
        // Index 3 is the fourth item line, with 3, 145 and 108 after its name. Three different
        // values show that quantity, price and cost are not swapped.
        const PendingSlot& fourth = read.row->items.at(3);
        QCOMPARE(fourth.quantity, 3.0);
        QCOMPARE(fourth.price, 145.0);
        QCOMPARE(fourth.cost, 108.0);
        QCOMPARE(read.row->items.at(5).price, 0.0);
    }

    // When read is false the names column is not compared, so those rows pass an empty list. The
    // rows separate two outcomes: faults that refuse the whole file and faults that only empty one
    // slot.
    void invoiceFileLines_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("read");
        QTest::addColumn<QStringList>("names");
        const QString buyer = SampleInvoice().first();
        const QStringList items = SampleInvoice().mid(1);
        QTest::newRow("buyer line with one comma")
            << Big5Lines(QStringList{QStringLiteral("好業績公司,87654321")} + items) << false
            << QStringList();
        QTest::newRow("empty file") << QByteArray() << false << QStringList();
        QTest::newRow("only a line end") << QByteArray("\r\n") << false << QStringList();
        // An item line needs four commas. A shorter one still uses up its slot, so the item after
        // it lands in slot 3 and does not move up to slot 2.
        QTest::newRow("third line with three commas leaves slot 2 empty")
            << Big5Lines({buyer, items.at(0), QStringLiteral("造形手電筒,1,280,150"), items.at(2)})
            << true
            << QStringList{QStringLiteral("可愛布娃娃"),
                           QString(),
                           QStringLiteral("星座相框"),
                           QString(),
                           QString(),
                           QString()};
        // The list ends up with eight entries, the buyer and seven items. The next case takes
        // mid(0, 7), which is the buyer and six items, the most a row can hold.
        QStringList seven{buyer};
        for (int i = 1; i <= 7; ++i) seven << QStringLiteral("品%1,1,1,1,0").arg(i);
        QTest::newRow("seven item lines refuse the file")
            << Big5Lines(seven) << false << QStringList();
        // The empty line and the line of two blanks come after the sixth item. They must not count
        // as a seventh and eighth item, which would refuse the file.
        QTest::newRow("six items and blank lines after them")
            << Big5Lines(seven.mid(0, 7) + QStringList{QString(), QStringLiteral("  ")}) << true
            << QStringList{QStringLiteral("品1"), QStringLiteral("品2"), QStringLiteral("品3"),
                           QStringLiteral("品4"), QStringLiteral("品5"), QStringLiteral("品6")};
        const QStringList oneItem{
            QStringLiteral("可愛布娃娃"), QString(), QString(), QString(), QString(), QString()};
        // The mark is byte 0x1A. Here it stands alone after the last line end; in the next case it
        // directly follows the stock code, where "0" plus the mark would not be a number if the
        // mark were kept.
        QTest::newRow("a trailing end-of-file mark")
            << Big5Lines({buyer, items.at(0)}) + '\x1a' << true << oneItem;
        QTest::newRow("an end-of-file mark after a last line without its end")
            << Cp950Encode(buyer + QStringLiteral("\r\n") + items.at(0)) + '\x1a' << true
            << oneItem;
        // The literal is split after \x07 because a hex escape takes in every hex digit that
        // follows it. Written as one piece, the c would become part of the escape and the control
        // byte would be lost.
        QTest::newRow("a control byte on an item line empties only its slot")
            << Big5Lines({buyer, items.at(0)}) +
                   QByteArray(
                       "ab\x07"
                       "c,1,1,1,0\r\n") +
                   Big5Lines({items.at(2)})
            << true
            << QStringList{QStringLiteral("可愛布娃娃"),
                           QString(),
                           QStringLiteral("星座相框"),
                           QString(),
                           QString(),
                           QString()};
        // 0x81 is a lead byte in code page 950 and 0x20 cannot be its trail byte, so the name does
        // not decode. The slot stays empty and the next item goes to slot 2.
        QTest::newRow("an item line that is not code page 950 empties only its slot")
            << Big5Lines({buyer}) + QByteArray("\x81\x20,1,1,1,0\r\n") + Big5Lines({items.at(0)})
            << true
            << QStringList{QString(), QStringLiteral("可愛布娃娃"), QString(), QString(), QString(),
                           QString()};
        // This case and the next start with the same three bytes but continue in different
        // encodings, so the reader cannot choose the encoding from the mark alone.
        QTest::newRow("a UTF-8 mark before code page 950 text")
            << QByteArray("\xef\xbb\xbf") + Big5Lines({buyer, items.at(0)}) << true << oneItem;
        QTest::newRow("a UTF-8 file with its mark")
            << QByteArray("\xef\xbb\xbf") + (buyer + QStringLiteral("\r\n") + items.at(0)).toUtf8()
            << true << oneItem;
        // The length is in bytes: 16 characters of buyer, 2 for CR LF and 17 of item make 35 code
        // units, or 70 bytes. utf16() gives the machine's own byte order, which agrees with the
        // mark FF FE on a little-endian machine.
        QTest::newRow("a UTF-16 file with its mark")
            << QByteArray("\xff\xfe") +
                   QByteArray(reinterpret_cast<const char*>(
                                  (buyer + QStringLiteral("\r\n") + items.at(0)).utf16()),
                              (buyer.size() + 2 + items.at(0).size()) * 2)
            << true << oneItem;
        QTest::newRow("blanks around a name are kept")
            << Big5Lines(
                   {QStringLiteral(" 好業績 ,87654321,0"), QStringLiteral("  布娃娃 ,2,680,450,0")})
            << true << QStringList{QStringLiteral("  布娃娃 "),
                                   QString(),
                                   QString(),
                                   QString(),
                                   QString(),
                                   QString()};
        QTest::newRow("line feeds alone end lines too")
            << Cp950Encode(buyer + u'\n' + items.at(0) + u'\n') << true
            << QStringList{QStringLiteral("可愛布娃娃"),
                           QString(),
                           QString(),
                           QString(),
                           QString(),
                           QString()};
        // A line with the right number of fields but a value that is not a number refuses the
        // whole file, unlike a line with too few commas, which only empties its slot.
        QTest::newRow("quantity not a number refuses the file")
            << Big5Lines({buyer, QStringLiteral("可愛布娃娃,兩個,680,450,0")}) << false
            << QStringList();
        QTest::newRow("empty stock code refuses the file")
            << Big5Lines({buyer, QStringLiteral("可愛布娃娃,2,680,450,")}) << false
            << QStringList();
        QTest::newRow("customer code not a number refuses the file")
            << Big5Lines({QStringLiteral("好業績公司,87654321,"), items.at(0)}) << false
            << QStringList();
        // The same two bytes in an item line empty one slot. In the buyer line they refuse the
        // file, even though the item after it is well formed.
        QTest::newRow("a buyer line that is not code page 950 refuses the file")
            << QByteArray("\x81\x20,87654321,0\r\n") + Big5Lines({items.at(0)}) << false
            << QStringList();
        // The length is given because the array would otherwise end at the NUL. It counts two
        // letters, the NUL, one letter, a comma, eight digits, a comma, one digit and CR LF: 17
        // bytes.
        QTest::newRow("a NUL inside the buyer refuses the file")
            << QByteArray("ab\0c,87654321,0\r\n", 17) << false << QStringList();
    }
    // A result holds either a row or a refusal text. Both are checked against the same flag, so a
    // refused file without a message fails, and so does an accepted one with a message.
    void invoiceFileLines() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, read);
        QFETCH(QStringList, names);
        const InvoiceFileRead result = ReadInvoiceFile(bytes);
        QCOMPARE(result.row.has_value(), read);
        QCOMPARE(result.refusal.isEmpty(), read);
        if (read) QCOMPARE(SlotNames(*result.row), names);
    }

    // The buyer's first field comes without a byte-order mark, whatever the code of the file.
    void markedFilesReadTheBuyerWhole() {
        const QString buyer = QStringLiteral("BOM公司,87654321,0");
        // Both inputs also lack a final line end. A mark that was not removed would show up at the
        // front of the customer name, which the slot names in the table test would not reveal.
        for (const QByteArray& bytes :
             {QByteArray("\xef\xbb\xbf") + Cp950Encode(buyer), "\xef\xbb\xbf" + buyer.toUtf8()}) {
            const InvoiceFileRead read = ReadInvoiceFile(bytes);
            QVERIFY2(read.row, qPrintable(read.refusal));
            QCOMPARE(read.row->customerName, QStringLiteral("BOM公司"));
        }
        const RecordFileRead<CustomerRecord> customers = ReadCustomerFile(
            "\xef\xbb\xbf" + Big5Lines({QStringLiteral("12345678,大同行")}) + '\x1a');
        QCOMPARE(customers.refusedLines, QList<int>());
        QCOMPARE(customers.records.size(), 1);
        QCOMPARE(customers.records.first().businessNumber, QStringLiteral("12345678"));
    }

    // Invoice fields are taken as they stand, so the blank before the business number stays as
    // well. Customer and stock lines follow another rule and lose their leading blanks.
    void blanksAroundTheBuyerStay() {
        const InvoiceFileRead read =
            ReadInvoiceFile(Big5Lines({QStringLiteral(" 好業績 , 87654321,0")}));
        QVERIFY(read.row);
        QCOMPARE(read.row->customerName, QStringLiteral(" 好業績 "));
        QCOMPARE(read.row->businessNumber, QStringLiteral(" 87654321"));
    }

    // A line gives one field more than it has separating commas: ",," gives three empty fields and
    // an empty line gives one. A comma inside quotes does not separate.
    void recordFields_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("fields");
        QTest::newRow("plain") << QStringLiteral("12345678,大同")
                               << QStringList{"12345678", "大同"};
        QTest::newRow("leading blanks skipped, trailing kept")
            << QStringLiteral("  12345678,\t大同 ") << QStringList{"12345678", "大同 "};
        QTest::newRow("quoted field holds a comma")
            << QStringLiteral("\"大同,有限\",3") << QStringList{"大同,有限", "3"};
        QTest::newRow("text after the closing quote dropped")
            << QStringLiteral("\"甲\"乙,3") << QStringList{"甲", "3"};
        // With no closing quote the comma counts as text, so the whole rest of the line becomes
        // one field.
        QTest::newRow("unclosed quote runs to the end")
            << QStringLiteral("\"甲,乙") << QStringList{"甲,乙"};
        QTest::newRow("empty fields") << QStringLiteral(",,") << QStringList{"", "", ""};
        QTest::newRow("empty line") << QString() << QStringList{""};
    }
    void recordFields() {
        QFETCH(QString, line);
        QFETCH(QStringList, fields);
        QCOMPARE(SplitRecordFields(line), fields);
    }

    void customerFileKeepsOnlyWellFormedLines() {
        const QByteArray bytes =
            Big5Lines({QStringLiteral("12345678,大同行"), QStringLiteral("1234567,七碼"),
                       QStringLiteral("1234567A,有字母"), QStringLiteral("87654321,"),
                       QStringLiteral("11111111,甲,乙"), QString()}) +
            QByteArray("22222222,\x81\x20\r\n") +
            Big5Lines({QStringLiteral("33333333,\"好,業績\"")});
        const RecordFileRead<CustomerRecord> read = ReadCustomerFile(bytes);
        QCOMPARE(read.records.size(), 2);
        QCOMPARE(read.records.at(0).businessNumber, QStringLiteral("12345678"));
        QCOMPARE(read.records.at(0).name, QStringLiteral("大同行"));
        QCOMPARE(read.records.at(1).name, QStringLiteral("好,業績"));
        QCOMPARE(read.refusedLines, (QList<int>{2, 3, 4, 5, 7}));
    }

    // Quantity and price stay text in the record, so "2.5" is kept as written and " 4" loses only
    // its leading blank. The last line shows that a price in exponent form, 1e1, is accepted.
    void stockFileNeedsANameAndTwoNumbers() {
        const RecordFileRead<StockRecord> read = ReadStockFile(Big5Lines(
            {QStringLiteral("螺絲,100,2.5"), QStringLiteral("螺帽,十,2"), QStringLiteral(",1,1"),
             QStringLiteral("墊片,3,"), QStringLiteral("彈簧, 4,1e1")}));
        QCOMPARE(read.records.size(), 2);
        QCOMPARE(read.records.at(0).price, QStringLiteral("2.5"));
        QCOMPARE(read.records.at(1).quantity, QStringLiteral("4"));
        QCOMPARE(read.refusedLines, (QList<int>{2, 3, 4}));
    }

    // One known number removes one entry, not every entry with that number, and a known number
    // without a match removes nothing. Of the two entries for 11111111 the later one goes: the
    // numbers 1, 2, 1, 2 become 1, 2, 2, which is why index 0 still holds 11111111.
    void knownCustomersDropOneEntryEach() {
        const QList<CustomerRecord> entries{
            {"11111111", "甲"}, {"22222222", "乙"}, {"11111111", "甲"}, {"22222222", "乙"}};
        const QList<CustomerRecord> left = DropKnownCustomers(entries, {"11111111", "33333333"});
        QCOMPARE(left.size(), 3);
        QCOMPARE(left.at(0).businessNumber, QStringLiteral("11111111"));
        QCOMPARE(left.at(2).businessNumber, QStringLiteral("22222222"));
    }

    void sameCustomerFileTwiceThenWritten() {
        TestAppFolder app;
        Db(app.context().books())
            .exec(QStringLiteral("INSERT INTO 客戶 (客戶名稱,客戶統編,交易統計,交易日期) "
                                 "VALUES ('舊客戶','11111111',500,'110-01-01')"));
        const QByteArray file =
            Big5Lines({QStringLiteral("11111111,舊客戶"), QStringLiteral("22222222,新客戶")});
        QList<CustomerRecord> twice =
            ReadCustomerFile(file).records + ReadCustomerFile(file).records;
        QCOMPARE(twice.size(), 4);
        // The database already has one 11111111, so one of the four entries is dropped and three
        // are written. Repeats within the list itself are kept. The existing row keeps its total
        // of 500 and its old date.
        QCOMPARE(WriteCustomers(app.context().books(), twice), 3);
        QCOMPARE(Rows(app.context().books(),
                      QStringLiteral("SELECT 客戶統編,客戶名稱,交易統計,交易日期 FROM 客戶 "
                                     "ORDER BY 流水號")),
                 (QList<QStringList>{{"11111111", "舊客戶", "500", "110-01-01"},
                                     {"11111111", "舊客戶", "0", "115-12-15"},
                                     {"22222222", "新客戶", "0", "115-12-15"},
                                     {"22222222", "新客戶", "0", "115-12-15"}}));
    }

    void stockWrittenTwiceDoublesRows() {
        TestAppFolder app;
        const QList<StockRecord> entries =
            ReadStockFile(
                Big5Lines({QStringLiteral("螺絲,100,2.5"), QStringLiteral("O'Neil 墊片,3,7")}))
                .records;
        QCOMPARE(WriteStock(app.context().books(), entries), 2);
        // Stock is not compared with what is already stored, so the second call inserts both
        // records again, and rows 0 and 2 are the same entry. The apostrophe in the second name
        // would break a statement that pasted the text in unquoted.
        QCOMPARE(WriteStock(app.context().books(), entries), 2);
        const QList<QStringList> rows =
            Rows(app.context().books(),
                 QStringLiteral("SELECT 進貨日期,品名,數量,單價,廠商,字軌,發票八碼,出貨日期 "
                                "FROM 留抵 ORDER BY 流水號"));
        QCOMPARE(rows.size(), 4);
        QCOMPARE(rows.at(1), (QStringList{"115-12-15", "O'Neil 墊片", "3", "7", "文字檔匯入", "XX",
                                          "00000000", "115-12-15"}));
        QCOMPARE(rows.at(2), rows.at(0));
        QCOMPARE(rows.at(0).at(3), QStringLiteral("2.5"));
    }

    void exportedCustomersReadBackTheSame_data() { AddEngineRows(); }
    void exportedCustomersReadBackTheSame() {
        QFETCH_ENGINE();
        TestAppFolder app(engine);
        // The names are chosen to cause trouble: apostrophes for SQL, and three characters whose
        // second byte in code page 950 is 0x5C, the backslash, which byte-wise handling could take
        // for an escape.
        const QList<CustomerRecord> customers{
            {"12345678", "大同行"}, {"87654321", "O'Neil 'x'"}, {"11112222", "許功蓋"}};
        WriteCustomers(app.context().books(), customers);
        QList<QStringList> listed = DatabaseCustomers(app.context().books());
        // Only the number and the name are kept, because the customer reader refuses lines with
        // more than two fields.
        for (QStringList& row : listed) row = row.mid(0, 2);
        // In the lists' name order: Chinese by strokes, then Latin letters.
        QCOMPARE(listed,
                 (QList<QStringList>{
                     {"12345678", "大同行"}, {"11112222", "許功蓋"}, {"87654321", "O'Neil 'x'"}}));
        const QString path = app.file(QStringLiteral("output.TXT"));
        QVERIFY(WriteFileWhole(path, ExportFileBytes(listed)).isEmpty());
        const std::optional<QByteArray> bytes = ReadFileStart(path, 1 << 20);
        QVERIFY(bytes);
        QVERIFY(bytes->endsWith("\r\n"));
        QList<QStringList> readBack;
        for (const CustomerRecord& r : ReadCustomerFile(*bytes).records)
            readBack << QStringList{r.businessNumber, r.name};
        QCOMPARE(readBack, listed);
        QCOMPARE(readBack.size(), 3);
    }

    // WriteFileWhole returns an empty text on success and a non-empty one on failure, hence the
    // negated checks for the writes that must fail. A missing parent folder is a failure; it is
    // not created.
    void exportFileFailureKeepsTheOldFile() {
        TestAppFolder app;
        const QString path = app.file(QStringLiteral("output.txt"));
        QVERIFY(WriteFileWhole(path, "old\r\n").isEmpty());
        // A folder where the file should be: the write cannot replace it.
        QVERIFY(!WriteFileWhole(app.file(QStringLiteral("log")), "new").isEmpty());
        QVERIFY(!WriteFileWhole(app.file(QStringLiteral("missing/output.txt")), "new").isEmpty());
        QCOMPARE(*ReadFileStart(path, 100), QByteArray("old\r\n"));
    }

    // Two checks work in sequence. The first wants a dot and "txt" in either case, but not next to
    // each other, so txtlist.dat passes and outputtxt does not. The second gives the reason for
    // refusing a name that passed the first, such as one with a folder in it.
    void exportNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("output.txt") << QStringLiteral("output.txt") << true << QString();
        QTest::newRow("output.TXT") << QStringLiteral("output.TXT") << true << QString();
        QTest::newRow("txt anywhere") << QStringLiteral("txtlist.dat") << true << QString();
        QTest::newRow("data.csv") << QStringLiteral("data.csv") << false << QString();
        QTest::newRow("no dot") << QStringLiteral("outputtxt") << false << QString();
        const QString folder = QStringLiteral("匯出檔名不能含有資料夾的分隔字元 / 或 \\");
        QTest::newRow("a folder") << QStringLiteral("../output.txt") << true << folder;
        QTest::newRow("a Windows folder") << QStringLiteral("sub\\output.txt") << true << folder;
        QTest::newRow("outside code page 950")
            << QStringLiteral("客戶😀.txt") << true << QStringLiteral("匯出檔名有無法列印的字: 😀");
    }
    void exportNames() {
        QFETCH(QString, name);
        QFETCH(bool, accepted);
        QFETCH(QString, refusal);
        QCOMPARE(ExportNameIsAccepted(name), accepted);
        // The refusal text is compared only for names that pass the first check, so the empty text
        // in the other rows is not tested.
        if (accepted) QCOMPARE(ExportNameRefusal(name), refusal);
    }

    void textFilesOfAFolder() {
        QTemporaryDir dir;
        for (const char* name : {"a.txt", "B.TXT", "c.Txt", "d.csv", "etxt", "f.txt.bak"}) {
            QFile file(dir.filePath(QLatin1String(name)));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        // A folder whose name ends in .txt must not appear in the list. The expected order also
        // ignores case: B.TXT stands between a.txt and c.Txt.
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub.txt")));
        QCOMPARE(ListTextFiles(dir.path() + u'/'), (QStringList{"a.txt", "B.TXT", "c.Txt"}));
        QCOMPARE(ListTextFiles(dir.path() + QStringLiteral("/missing/")), QStringList());
        QCOMPARE(ListTextFiles(QString()), QStringList());
    }

    void previewShowsThirtyLines() {
        QStringList lines;
        for (int i = 1; i <= 50; ++i) lines << QStringLiteral("第%1行").arg(i);
        const QStringList shown = PreviewLines(Big5Lines(lines), 30);
        QCOMPARE(shown.size(), 30);
        QCOMPARE(shown.last(), QStringLiteral("第30行"));
    }

    // Thousands of broken inputs: no reader crashes, and what they accept, once stored, is
    // well-formed text and numbers only.
    void malformedInputsStoreOnlyWellFormedRecords() {
        TestAppFolder app;
        // The fixed seed gives the same 4000 inputs on every run, so a failure can be repeated.
        QRandomGenerator random(20261215);
        QList<PendingRow> invoices;
        QList<CustomerRecord> customers;
        QList<StockRecord> stock;
        for (int i = 0; i < 4000; ++i) {
            const QByteArray bytes = MalformedInput(random);
            if (const InvoiceFileRead read = ReadInvoiceFile(bytes); read.row)
                invoices << *read.row;
            customers += ReadCustomerFile(bytes).records;
            stock += ReadStockFile(bytes).records;
        }
        // Without these three checks the loops below could pass by looking at no rows at all, for
        // instance if a change made a reader refuse everything.
        QVERIFY(!invoices.isEmpty());
        QVERIFY(!customers.isEmpty());
        QVERIFY(!stock.isEmpty());
        InsertPendingRows(app.context().books(), invoices);
        WriteCustomers(app.context().books(), customers);
        WriteStock(app.context().books(), stock);

        // Columns 0 and 1 are the buyer's texts. Slots start at column 3 and take five columns
        // each, a name and four numbers, so the sixth slot covers columns 28 to 32. Names may be
        // empty here, since unused slots are stored too.
        for (const QStringList& row : ListPending(app.context().books())) {
            QVERIFY(HasOnlyPrintableText(row.at(0) + row.at(1)));
            for (int slot = 0; slot < 6; ++slot) {
                QVERIFY(HasOnlyPrintableText(row.at(3 + slot * 5)));
                for (int n = 1; n <= 4; ++n)
                    QVERIFY2(IsNumber(row.at(3 + slot * 5 + n)), qPrintable(row.join(u'|')));
            }
        }
        // Customers have no empty slots, so the name must be present as well as printable, and the
        // number must have exactly eight digits.
        for (const QStringList& row : DatabaseCustomers(app.context().books())) {
            QVERIFY2(IsEightDigitNumber(row.at(0)), qPrintable(row.at(0)));
            QVERIFY(!row.at(1).isEmpty() && HasOnlyPrintableText(row.at(1)));
        }
        for (const QStringList& row : DatabaseStock(app.context().books())) {
            QVERIFY(!row.at(0).isEmpty() && HasOnlyPrintableText(row.at(0)));
            QVERIFY(IsSingleNumber(row.at(1)) && IsSingleNumber(row.at(2)));
        }
    }
};

// Provides a main without a GUI application, so the tests need no display. The moc file is
// included after the class because Q_OBJECT is used in a source file and the generated code needs
// the full definition.
QTEST_GUILESS_MAIN(TransferFilesTest)
#include "test_transferfiles.moc"
