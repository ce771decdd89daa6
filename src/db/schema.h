#pragma once

#include <QStringList>

#include "core/books.h"

// Column names of the tables without the key 流水號, in the order rows are inserted.
QStringList SalesColumns();     // 銷項: 62 columns
QStringList PurchaseColumns();  // 進項: 37 columns
QStringList StockColumns();     // 留抵: 8 columns
QStringList PendingColumns();   // 待印: 33 columns, and the mark below
// The column of 待印 that marks where a row's prices come from (see db/pendingqueue.h).
QString PendingPriceSourceColumn();
QStringList CustomerColumns();  // 客戶: 4 columns
// 商品: the shop's products; 售價 is the shelf price, 稅別 "應稅", "零稅" or "免稅".
QStringList ProductColumns();
// 付款: how an issued sale was paid, one row per method; 收款 and 找零 on the cash row.
QStringList PaymentColumns();
// 交班: a till's closed shifts, with the drawer's count and the close's printed lines.
QStringList ShiftCloseColumns();
// 折讓: one row per item line of a sales allowance; the allowance's own columns repeat on each.
QStringList AllowanceColumns();
// 進項折讓: allowances received from suppliers, one row each, against the 進項 row named by
// 進項流水號; 狀態 "" or "作廢".
QStringList PurchaseAllowanceColumns();
// How the buyer keeps an e-invoice: carrier type and code, donation code, and "1"/"0" for the
// printed proof (empty on older rows: printed). The last columns of 銷項, and of 待印 beyond
// the 33 of PendingColumns.
QStringList KeepingColumns();
// 空白申報: the ranges a period's blank-number message reported unused, and when it was made;
// those numbers are never issued afterwards.
QStringList ReportedBlankColumns();
// 配號: the e-invoice number ranges the platform allocated, as imported from its E0501 files.
QStringList AllocationColumns();
// 配號領用: the e-invoice boxes made inside allocations, with the till that made them.
QStringList AllocationHolderColumns();
// 上傳結果: the final state of each e-invoice message, kept the first time it is seen, so that the
// upload client's cleaning of old files never changes what the platform answered.
QStringList SettledUploadColumns();

// Whether a column holds a number (REAL); all other columns but the key hold text.
bool IsNumberColumn(const QString& column);

// "a,b,..." and "?,?,..." for an INSERT of the given columns.
QString ColumnList(const QStringList& columns);
QString Placeholders(qsizetype count);

// A table of the database file: its name and its columns without the key. A table added in a
// later version is missing from older books, which are still this program's.
struct TableDefinition {
    QString name;
    QStringList columns;
    bool addedLater = false;
};
// The tables, in the order they are created.
QList<TableDefinition> Tables();

// The statements that create a table, add one column to it, or create the indexes.
QString CreateTableStatement(const TableDefinition& table, Engine engine = Engine::File);
QString AddColumnStatement(const QString& table, const QString& column,
                           Engine engine = Engine::File);
// The indexes but the key on the invoice number, which EnsureInvoiceNumberKey makes.
QStringList IndexStatements();
