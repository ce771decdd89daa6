/*
 * Moves a whole set of books into an empty one and then checks the result by counts and sums.
 * CopyBooks reads through a read-only source connection and lets CopyTable write each table inside
 * a single target transaction, turning texts in number columns into doubles on the way. After the
 * commit, Tally puts the same question to both sides. The two tally lists are filled in the same
 * table order and their sums follow NumberColumnsOf, so same() and report() can pair everything by
 * position.
 */
#include "db/copybooks.h"

#include <QDir>
#include <QFileInfo>
#include <cmath>

#include "common/numbers.h"
#include "db/database.h"
#include "db/dialect.h"
#include "db/schema.h"

namespace {

const QString kKey = QStringLiteral("流水號");

// Sums are compared to half a cent: the engines add the same doubles in their own order.
constexpr double kSumTolerance = 0.005;

QString Where(const Books& books) {
    return books.engine == Engine::File ? QDir::toNativeSeparators(books.location)
                                        : BooksLabel(books);
}

// A value of a number column as the server takes it: SQLite keeps any text in such a column and
// counts it by its number, an empty text as nothing.
QVariant NumberValue(const QVariant& value, const QString& table, const QVariant& key,
                     const QString& column) {
    // Nulls and values that are not text pass unchanged. A text such as "12.5" becomes the double
    // 12.5, and blanks become a null double. A text that IsNumber refuses throws, which rolls back
    // every table copied so far.
    if (value.isNull() || value.typeId() != QMetaType::QString) return value;
    const QString text = value.toString();
    if (text.trimmed().isEmpty()) return QVariant(QMetaType::fromType<double>());
    if (IsNumber(text)) return text.trimmed().toDouble();
    throw DbError(QStringLiteral("%1 第 %2 筆的 %3 欄不是數字 (%4), 無法複製; 請先更正這筆資料。")
                      .arg(table, key.toString(), column, text));
}

TableTally Tally(Db& db, const QString& table) {
    const QStringList numbers = NumberColumnsOf(table);
    QStringList terms{QStringLiteral("COUNT(*)")};
    for (const QString& column : numbers) {
        // SUM over no rows is null, so COALESCE makes an empty table total 0 on either engine.
        terms << QStringLiteral("COALESCE(SUM(%1),0)").arg(column);
    }
    QSqlQuery query = db.exec(QStringLiteral("SELECT %1 FROM %2").arg(terms.join(u','), table));
    TableTally tally{table, 0, {}};
    if (query.next()) {
        tally.rows = query.value(0).toLongLong();
        // Result column 0 is the row count, so the sum of number column i sits at i + 1.
        for (int i = 0; i < numbers.size(); ++i) tally.sums << query.value(i + 1).toDouble();
    }
    return tally;
}

void CopyTable(Db& source, Db& target, const TableDefinition& table) {
    const QStringList columns = QStringList{kKey} + table.columns;
    QList<bool> number;
    for (const QString& column : columns) number << IsNumberColumn(column);
    RowInserter insert(target, table.name, columns);
    QSqlQuery rows = source.exec(
        QStringLiteral("SELECT %1 FROM %2 ORDER BY %3").arg(ColumnList(columns), table.name, kKey));
    QVariantList row;
    while (rows.next()) {
        const QVariant key = rows.value(0);
        row.clear();
        // The key at index 0 goes across exactly as read; it also names the row when NumberValue
        // refuses a value.
        for (int c = 0; c < columns.size(); ++c) {
            const QVariant value = rows.value(c);
            row << (number.at(c) && c > 0 ? NumberValue(value, table.name, key, columns.at(c))
                                          : value);
        }
        insert.add(row);
    }
    // On a server target the inserter holds back a partly filled batch, so it must be flushed
    // before the key statement runs.
    insert.finish();
    if (const QString next = KeyAfterCopy(target.engine(), table.name); !next.isEmpty()) {
        target.exec(next);
    }
}

// Sums of 100.000 and 100.004 match, 100.00 and 100.01 do not; a NaN matches nothing.
bool SameSum(double a, double b) {
    return std::abs(a - b) <= kSumTolerance;
}

}  // namespace

QStringList NumberColumnsOf(const QString& table) {
    for (const TableDefinition& definition : Tables()) {
        if (definition.name != table) continue;
        QStringList numbers;
        for (const QString& column : definition.columns) {
            if (IsNumberColumn(column)) numbers << column;
        }
        return numbers;
    }
    // An unknown table has no number columns, so Tally would only count its rows.
    return {};
}

BooksCopy CopyBooks(const Books& from, const Books& to) {
    if (from.engine == to.engine && from.location == to.location) {
        throw DbError(QStringLiteral("來源與目標是同一份帳冊。"));
    }
    // Opening comes before EnsureDatabase, which would create a missing source file; here a
    // missing file throws instead.
    Db source(from, Db::Access::ReadOnly);
    // Books of an older version lack the newer tables and columns, which the program adds
    // whenever it opens them; the copy then reads every column the target has.
    EnsureDatabase(from);
    // Must be asked before EnsureDatabase(to) creates the file, since it decides whether a failure
    // may delete it.
    const bool newFile = to.engine == Engine::File && !QFileInfo::exists(to.location);
    BooksCopy copy;
    try {
        EnsureDatabase(to);
        Db target(to);
        // Every table is checked before the first row is written, so a refusal leaves the target's
        // rows alone.
        for (const TableDefinition& table : Tables()) {
            if (target.exists(QStringLiteral("SELECT 1 FROM %1").arg(table.name))) {
                throw DbError(
                    QStringLiteral("目標帳冊 ") + Where(to) +
                    QStringLiteral(" 的 %1 已經有資料, 不複製; 請指定空的帳冊。").arg(table.name));
            }
        }
        {
            // An exception before commit() makes the destructor roll back all tables together.
            Transaction transaction(target);
            for (const TableDefinition& table : Tables()) CopyTable(source, target, table);
            transaction.commit();
        }
        // The planner knows nothing of rows loaded at once until it is told: without this the
        // server plans the first lookups on the copied books as if the tables were empty.
        target.exec(AfterLoading(target.engine()));
        for (const TableDefinition& table : Tables()) {
            copy.source << Tally(source, table.name);
            copy.target << Tally(target, table.name);
        }
    } catch (const DbError&) {
        if (newFile) {
            // On the main thread the target connection, destroyed as the exception left the try
            // block, stays open as the idle one; it has to be closed before its file is removed.
            CloseIdleConnection();
            QFile::remove(to.location);
        }
        throw;
    }
    return copy;
}

bool BooksCopy::same() const {
    if (source.size() != target.size()) return false;
    for (int t = 0; t < source.size(); ++t) {
        if (source.at(t).rows != target.at(t).rows) return false;
        for (int i = 0; i < source.at(t).sums.size(); ++i) {
            // value(i) gives 0 for a sum the target lacks, where at(i) would be out of range.
            if (!SameSum(source.at(t).sums.at(i), target.at(t).sums.value(i))) return false;
        }
    }
    return true;
}

QStringList BooksCopy::report() const {
    const QString differs = QStringLiteral("  <-- 不符");
    QStringList lines;
    for (int t = 0; t < source.size() && t < target.size(); ++t) {
        const TableTally& a = source.at(t);
        const TableTally& b = target.at(t);
        lines << QStringLiteral("%1: %2 筆 -> %3 筆").arg(a.table).arg(a.rows).arg(b.rows) +
                     (a.rows == b.rows ? QString() : differs);
        const QStringList numbers = NumberColumnsOf(a.table);
        for (int i = 0; i < numbers.size(); ++i) {
            const double x = a.sums.value(i);
            const double y = b.sums.value(i);
            // Two decimals are for display only; the mark follows the full values, so 10.004 and
            // 10.006 print as 10.00 and 10.01 yet count as equal.
            lines << QStringLiteral("    %1 合計 %2 -> %3")
                             .arg(numbers.at(i), QString::number(x, 'f', 2),
                                  QString::number(y, 'f', 2)) +
                         (SameSum(x, y) ? QString() : differs);
        }
    }
    return lines;
}
