/*
 * Turns customer and stock text files into checked records, writes those into the database, and
 * reads the tables back as rows of text for display and export. Both readers share ReadRecords and
 * SplitRecordFields and differ only in the rule that accepts a line. Numbers stay text until they
 * are written, where Val converts them. The functions that judge export names and records answer
 * with text, and an empty answer means there is no objection.
 */
#include "transfer/recordfiles.h"

#include <QDir>
#include <optional>

#include "common/collation.h"
#include "common/cp950.h"
#include "common/numbers.h"
#include "common/roc.h"
#include "common/textfile.h"
#include "core/context.h"
#include "core/program.h"
#include "db/database.h"
#include "db/dialect.h"
#include "db/schema.h"
#include "db/tills.h"
#include "transfer/textfiles.h"

namespace {

bool IsBlank(QChar c) {
    return c == u' ' || c == u'\t';
}

// Reads every line that is not empty through make, which gives a record or nothing when the
// fields break the rules; a line that is not valid text is refused too.
template <typename Record, typename Make>
RecordFileRead<Record> ReadRecords(const QByteArray& bytes, Make make) {
    RecordFileRead<Record> read;
    const QList<TextLine> lines = ReadTextLines(bytes);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const TextLine& line = lines.at(i);
        if (line.readable && line.text.trimmed().isEmpty()) continue;
        const std::optional<Record> record =
            line.readable ? make(SplitRecordFields(line.text)) : std::optional<Record>();
        if (record) {
            read.records << *record;
        } else {
            read.refusedLines << static_cast<int>(i + 1);
        }
    }
    return read;
}

// The rows of a SELECT as texts; a name column ordered by NameOrderBy is sorted here where the
// server cannot sort in the program's name order.
QList<QStringList> ReadTexts(const Books& books, const QString& sql, int columns,
                             int nameColumn = -1) {
    Db db(books);
    QList<QStringList> rows = TextRows(db, sql, {}, columns);
    // nameColumn counts from 0 in the SELECT's column order; -1 leaves the rows as the server gave
    // them.
    if (nameColumn >= 0 && NamesSortedByProgram(db.engine())) SortByName(rows, nameColumn);
    return rows;
}

}  // namespace

QStringList SplitRecordFields(const QString& line) {
    QStringList fields;
    qsizetype i = 0;
    const qsizetype size = line.size();
    while (true) {
        while (i < size && IsBlank(line.at(i))) ++i;
        if (i < size && line.at(i) == u'"') {
            const qsizetype close = line.indexOf(u'"', i + 1);
            // A quote that is never closed takes the rest of the line, commas included.
            const qsizetype end = close < 0 ? size : close;
            fields << line.mid(i + 1, end - i - 1);
            i = end;
            while (i < size && line.at(i) != u',') ++i;
        } else {
            const qsizetype comma = line.indexOf(u',', i);
            const qsizetype end = comma < 0 ? size : comma;
            fields << line.mid(i, end - i);
            i = end;
        }
        if (i >= size) break;
        // The loop runs again even when the comma was the last character, so "A," gives "A" and an
        // empty field.
        ++i;  // past the comma
    }
    return fields;
}

RecordFileRead<CustomerRecord> ReadCustomerFile(const QByteArray& bytes) {
    return ReadRecords<CustomerRecord>(
        bytes, [](const QStringList& f) -> std::optional<CustomerRecord> {
            // The size is tested first because at() needs an existing index. It must be exactly 2,
            // so an unquoted comma inside a name refuses the line.
            if (f.size() != 2 || !IsEightDigitNumber(f.at(0)) || f.at(1).isEmpty()) return {};
            return CustomerRecord{f.at(0), f.at(1)};
        });
}

RecordFileRead<StockRecord> ReadStockFile(const QByteArray& bytes) {
    return ReadRecords<StockRecord>(bytes, [](const QStringList& f) -> std::optional<StockRecord> {
        if (f.size() != 3 || f.at(0).isEmpty() || !IsSingleNumber(f.at(1)) ||
            !IsSingleNumber(f.at(2))) {
            return {};
        }
        return StockRecord{f.at(0), f.at(1), f.at(2)};
    });
}

QList<CustomerRecord> DropKnownCustomers(QList<CustomerRecord> entries,
                                         const QStringList& knownNumbers) {
    // Each known number removes at most one entry, searched from the end: entries 1, 2, 1 with 1
    // known leave 1, 2.
    for (const QString& known : knownNumbers) {
        for (qsizetype i = entries.size() - 1; i >= 0; --i) {
            if (entries.at(i).businessNumber == known) {
                entries.removeAt(i);
                break;
            }
        }
    }
    return entries;
}

int WriteCustomers(const Books& books, const QList<CustomerRecord>& entries) {
    Db db(books);
    Transaction transaction(db);
    // Two tills importing at once: the second reads the customers the first added.
    OneTillAtATime(db, QStringLiteral("客戶匯入"));
    // The known numbers are read inside the transaction and after the till's turn is taken; read
    // earlier, they could miss customers another till has just added.
    QStringList known;
    RowReader stored(db, QStringLiteral("SELECT 客戶統編 FROM 客戶 ORDER BY 客戶統編"));
    while (stored.next()) known << stored.text(0);
    const QList<CustomerRecord> fresh = DropKnownCustomers(entries, known);
    RowInserter insert(db, QStringLiteral("客戶"), CustomerColumns());
    for (const CustomerRecord& entry : fresh) {
        // The values must stand in the order of CustomerColumns().
        insert.add({BoundText(entry.name), BoundText(entry.businessNumber), 0.0, TodayRoc()});
    }
    insert.finish();
    transaction.commit();
    return static_cast<int>(fresh.size());
}

// Nothing is compared with the rows already stored, so importing the same file twice adds its
// stock twice.
int WriteStock(const Books& books, const QList<StockRecord>& entries) {
    Db db(books);
    Transaction transaction(db);
    RowInserter insert(db, QStringLiteral("留抵"), StockColumns());
    for (const StockRecord& entry : entries) {
        insert.add({TodayRoc(), BoundText(entry.name), Val(entry.quantity), Val(entry.price),
                    QStringLiteral("文字檔匯入"), QStringLiteral("XX"), QStringLiteral("00000000"),
                    TodayRoc()});
    }
    insert.finish();
    transaction.commit();
    return static_cast<int>(entries.size());
}

QList<QStringList> DatabaseCustomers(const Books& books) {
    // The 4 is the number of selected columns and the 1 the index of the name; both must follow
    // any change to the SELECT.
    return ReadTexts(books,
                     QStringLiteral("SELECT 客戶統編,客戶名稱,交易統計,交易日期 FROM 客戶") +
                         NameOrderBy(books.engine, QStringLiteral("客戶名稱")),
                     4, 1);
}

QList<QStringList> DatabaseStock(const Books& books) {
    return ReadTexts(books,
                     QStringLiteral("SELECT 品名,數量,單價 FROM 留抵") +
                         NameOrderBy(books.engine, QStringLiteral("品名")),
                     3, 0);
}

bool ExportNameIsAccepted(const QString& name) {
    // The two tests are independent: "list.Txt" and "txt.dat" pass, "listTXT" fails for want of a
    // dot.
    return name.contains(u'.') && name.toUpper().contains(QLatin1String("TXT"));
}

QString ExportNameRefusal(const QString& name) {
    if (name.contains(u'/') || name.contains(u'\\')) {
        return QStringLiteral("匯出檔名不能含有資料夾的分隔字元 / 或 \\");
    }
    return UnprintableRefusal(QStringLiteral("匯出檔名"), name);
}

QString UnexportableCharacters(const QList<QStringList>& records) {
    QString all;
    // Fields are joined without separators, since the commas and line ends added on export are
    // ASCII and need no check.
    for (const QStringList& record : records) all += record.join(QString());
    return Cp950Unencodable(all);
}

QByteArray ExportFileBytes(const QList<QStringList>& records) {
    QString text;
    // The last record ends in CR LF too, and an empty list gives no bytes.
    for (const QStringList& record : records) text += record.join(u',') + QStringLiteral("\r\n");
    return Cp950Encode(text);
}

QString WriteFileWhole(const QString& path, const QByteArray& bytes) {
    QString error;
    if (ReplaceFile(path, bytes, &error)) return {};
    return QStringLiteral("無法寫入檔案 %1: %2").arg(QDir::toNativeSeparators(path), error);
}
