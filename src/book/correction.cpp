/*
 * Reads and writes rows of 銷項 as maps from column name to text. Every write first turns its input
 * into bound values or a serial number, so unusable text is refused before the database is opened.
 * Saving and creating then look for another row with the same invoice key in the transaction that
 * writes, and commit only at the end. Reading lets DbError through to the caller, while the three
 * writers turn it into false.
 */
#include "book/correction.h"

#include <QStringBuilder>

#include "common/numbers.h"
#include "db/database.h"
#include "db/schema.h"

namespace {

// The values of a row to write, in the order of the columns, or nothing when a number column
// holds no number.
std::optional<QVariantList> BoundValues(const SalesRowTexts& texts,
                                        const QStringList& columns = SalesColumns()) {
    QVariantList values;
    // A column the map lacks reads as empty text and goes through the same number check as typed
    // text.
    for (const QString& column : columns) {
        const QString text = texts.value(column);
        if (!IsNumberColumn(column)) {
            values << BoundText(text);
        } else if (IsSingleNumber(text)) {
            values << Val(text);
        } else {
            // One bad number gives up the whole row, so no caller gets a list shorter than its
            // columns.
            return std::nullopt;
        }
    }
    return values;
}

// Blanks around the digits are allowed: " 12 " gives 12. Empty text, "12a" or a value beyond 64
// bits gives nothing.
std::optional<qlonglong> SerialNumber(const QString& text) {
    bool ok = false;
    const qlonglong serial = text.trimmed().toLongLong(&ok);
    if (!ok) return std::nullopt;
    return serial;
}

// Whether a row other than the one with the serial number holds the same invoice; the database
// compares the texts without regard to letter case, as the invoice screen finds them.
bool AnotherRowHolds(Db& db, const SalesRowTexts& texts, qlonglong serial) {
    // Leaving out the row's own serial number lets a row be saved with its key unchanged, as it
    // would otherwise clash with itself.
    return db.exists(QStringLiteral("SELECT 1 FROM 銷項 WHERE 年度=? AND 月份=? AND "
                                    "字軌=? AND 發票八碼=? AND 流水號<>?"),
                     {BoundText(texts.value(QStringLiteral("年度"))),
                      BoundText(texts.value(QStringLiteral("月份"))),
                      BoundText(texts.value(QStringLiteral("字軌"))),
                      BoundText(texts.value(QStringLiteral("發票八碼"))), serial});
}

}  // namespace

QString InvoiceKeyText(const QString& year, const QString& period, const QString& track,
                       const QString& number) {
    // The line break keeps the parts apart: without it, "1" and "12" would give the same text as
    // "11" and "2".
    return QStringList{year, period, track, number}.join(u'\n').toUpper();
}

// The order is relied on by position: the correction window takes the status from index 9 and the
// serial number from index 10.
QStringList CorrectionListColumns() {
    return {QStringLiteral("年度"),     QStringLiteral("月份"),     QStringLiteral("發票日期"),
            QStringLiteral("字軌"),     QStringLiteral("發票八碼"), QStringLiteral("客戶名稱"),
            QStringLiteral("客戶統編"), QStringLiteral("未稅"),     QStringLiteral("稅金"),
            QStringLiteral("狀態"),     QStringLiteral("流水號")};
}

QList<QStringList> ListPeriodInvoices(const Books& books, const QString& year,
                                      const QString& period) {
    const QStringList columns = CorrectionListColumns();
    Db db(books);
    return TextRows(db,
                    QStringLiteral("SELECT ") % ColumnList(columns) %
                        QStringLiteral(" FROM 銷項 WHERE 年度=? AND 月份=? "
                                       "ORDER BY 發票八碼, 發票日期"),
                    {BoundText(year), BoundText(period)}, int(columns.size()));
}

std::optional<SalesRowTexts> LoadSalesRow(const Books& books, const QString& serial) {
    const std::optional<qlonglong> key = SerialNumber(serial);
    if (!key) return std::nullopt;
    const QStringList columns = SalesColumns();
    Db db(books);
    RowReader row(db,
                  QStringLiteral("SELECT ") % ColumnList(columns) %
                      QStringLiteral(" FROM 銷項 WHERE 流水號=?"),
                  {*key});
    if (!row.next()) return std::nullopt;
    SalesRowTexts texts;
    // The SELECT was built from the same list, so field i belongs to column i.
    for (int i = 0; i < columns.size(); ++i) texts.insert(columns.at(i), row.text(i));
    return texts;
}

bool SaveSalesRow(const Books& books, const QString& serial, const SalesRowTexts& texts,
                  const QString& loadedStatus) {
    const std::optional<qlonglong> key = SerialNumber(serial);
    // Columns the texts do not name (an e-invoice's mark and random code) keep their values.
    QStringList columns;
    for (const QString& column : SalesColumns()) {
        if (texts.contains(column)) columns << column;
    }
    std::optional<QVariantList> values = BoundValues(texts, columns);
    if (!key || !values) return false;
    QStringList assignments;
    // Placeholders are filled by position: first the assignments in the order of columns, then the
    // serial number and the loaded status for the WHERE clause.
    for (const QString& column : columns) assignments << column + QStringLiteral("=?");
    *values << *key << BoundText(loadedStatus);
    try {
        Db db(books);
        Transaction transaction(db);
        if (AnotherRowHolds(db, texts, *key)) return false;
        // No row changes when the serial number is gone or the status has moved on since loading,
        // and both count as a refusal.
        if (db.change(QStringLiteral("UPDATE 銷項 SET ") % assignments.join(u',') %
                          QStringLiteral(" WHERE 流水號=? AND 狀態=?"),
                      *values) != 1) {
            return false;
        }
        transaction.commit();
        return true;
    } catch (const DbError&) {
        return false;
    }
}

bool CreateSalesRow(const Books& books, const SalesRowTexts& texts) {
    // All columns are bound here, unlike in a save, so the caller has to supply a full row.
    const std::optional<QVariantList> values = BoundValues(texts);
    if (!values) return false;
    const QStringList columns = SalesColumns();
    try {
        Db db(books);
        Transaction transaction(db);
        // No stored row has a serial number below 1, so every row counts.
        if (AnotherRowHolds(db, texts, 0)) return false;
        db.change(QStringLiteral("INSERT INTO 銷項 (") % ColumnList(columns) %
                      QStringLiteral(") VALUES (") % Placeholders(columns.size()) % u')',
                  *values);
        transaction.commit();
        return true;
    } catch (const DbError&) {
        return false;
    }
}

bool DeleteSalesRow(const Books& books, const QString& serial) {
    const std::optional<qlonglong> key = SerialNumber(serial);
    if (!key) return false;
    try {
        Db db(books);
        // A row that was already deleted changes nothing, which gives false.
        return db.change(QStringLiteral("DELETE FROM 銷項 WHERE 流水號=?"), {*key}) == 1;
    } catch (const DbError&) {
        return false;
    }
}
