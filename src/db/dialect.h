#pragma once

#include <QString>
#include <QVariant>

#include "core/books.h"

// The few places where SQLite and PostgreSQL need different SQL. Everything else is written
// once: plain names, bound values, COALESCE.

// The key column's definition: an identity that a copy may fill with its own values.
QString KeyColumnDefinition(Engine engine);
// A number column (double precision), or a text column that compares and matches without regard
// to ASCII letter case: SQLite's NOCASE, the citext type on the server.
QString ColumnType(Engine engine, bool number);
// How long a till waits on the server before it gives up and says so: for a row another till
// holds, for one statement, to connect; and how long a till may sit inside a transaction
// without a word (a stopped process) before the server ends its session and frees its rows.
// Each is this program's default; the CONNINFO (connect_timeout, options='-c lock_timeout=…'),
// the role or the server's configuration may set another.
constexpr int kLockWaitSeconds = 20;
constexpr int kStatementSeconds = 120;
constexpr int kIdleInTransactionSeconds = 300;
constexpr int kConnectSeconds = 10;
// The server driver's connect options: the CONNINFO's, with the connect timeout and the till's
// name (which the other tills see when they wait for it) where it names none.
QString ServerConnectOptions(const QString& options, const QString& tillName);
// The till's name as the server shows it to the other tills (application_name), and back.
QString ServerTillName(const QString& tillName);
QString TillNameOnServer(const QString& applicationName);
// Statements run on every new connection: the server keeps its notices ("already exists,
// skipping") to itself, and the timeouts above are set.
QStringList SessionSettings(Engine engine);
// Statements run before the tables are made or completed: on the server the citext type, and a
// lock that keeps two tills starting at once from both creating the tables.
QStringList SchemaPreparation(Engine engine);
// A SELECT of the names of a table's present columns; the table name is its one bound value.
QString ColumnListing(Engine engine);

// The statement after many rows were loaded at once: both engines learn the tables' figures for
// their plans; the server also vacuums, which it would otherwise start by itself in the next
// minutes, in the middle of the first day's work on the new books.
QString AfterLoading(Engine engine);
// After rows were copied with their own keys: the statement that moves the server's identity of
// the table past them (empty for SQLite, whose AUTOINCREMENT follows on its own).
QString KeyAfterCopy(Engine engine, const QString& table);

// The clause after a SELECT whose rows the same transaction then changes: " FOR UPDATE" on the
// server, where another till may change them meanwhile; nothing in SQLite, whose writer holds
// the whole file.
QString RowLock(Engine engine);
// " NOT INDEXED" where SQLite must read a table straight through; nothing on the server.
QString ScanHint(Engine engine);
// "column holds the text somewhere", with the one value bound to it, for the searches: ASCII
// letters match in either case, as SQLite's LIKE and the server's citext do. With wildcards the
// text's "%" and "_" match as LIKE's do (the searches kept that from their first days); without,
// the lookups find the text exactly as typed. A text with no letter and no wildcard is found by
// its position (instr, strpos): the same rows, without LIKE's case folding of every character,
// several times faster on the server's citext. A column that is seldom filled (an invoice's
// later item names) is passed over when empty before SQLite calls instr: the comparison costs
// less than the call, and an empty column never holds a text that is not empty. Nothing typed
// finds every row whose column is not null, without a look at the text of any.
struct BoundCondition {
    QString sql;
    QVariantList values;
};
enum class Wildcards { Match, AsTyped };
enum class Filled { Mostly, Seldom };
BoundCondition Contains(Engine engine, const QString& column, const QString& text,
                        Wildcards wildcards, Filled filled = Filled::Mostly);
// "FROM table AS s WHERE ..." for a search whose text condition (on an indexed column, as
// Contains makes it) narrows the table to a few rows, and, when given, a further condition on s.
// SQLite matches within the index alone, far smaller than the table, and then reads only the
// matching rows; the server reads the table once.
QString MatchedRows(Engine engine, const QString& table, const QString& index, const QString& match,
                    const QString& further = {});
// The ORDER BY clause, with its leading space, for names in the order of the lists
// (CompareNames): SQLite sorts with the program's own collation. No server collation gives that
// order, so the server sends the rows unsorted and the program sorts them (NamesSortedByProgram):
// a sort there would only be thrown away.
QString NameOrderBy(Engine engine, const QString& column);
bool NamesSortedByProgram(Engine engine);
// The name of SQLite's collation behind NameOrderBy.
extern const char kNameCollation[];
// An ORDER BY term for a column of digits and dashes (dates, invoice numbers), which no case
// folding changes: the server compares it as plain text, in the same order, without lowering both
// sides of every comparison as citext does.
QString DigitOrder(Engine engine, const QString& column);
