#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <optional>

class QSqlDatabase;

// What keeps the books right while several tills write to them at the same time.

// The unique key on 銷項 (年度, 月份, 字軌, 發票八碼): a number exists once, whichever till made
// its box. Books that already hold a number twice cannot take the key; they keep the plain index
// of the lookups, the start goes on, and the log names the numbers to correct (the key is tried
// again at the next start): the log line that names them is returned, empty when the key is
// made. Throws DbError on any other fault.
QString EnsureInvoiceNumberKey(QSqlDatabase& db);
// The name of that key's index.
QString InvoiceNumberKeyName();

// The unique key on an allowance's number: its first row (單號首筆 '1') exists once per number,
// so a second allowance can never take a number already given. Books made before the key get
// the first row of each number marked, by construction one per number, so the key always holds
// on them; an allowance that an older version gave a number twice keeps its rows. Throws DbError.
void EnsureAllowanceNumberKey(QSqlDatabase& db);
QString AllowanceNumberKeyName();

class Db;

// The row locks a transaction that changes several rows takes before it changes any, on the
// server (on the SQLite file the writer holds the whole file): the rows of one table in the order
// of their keys, and the tables in one order, 銷項, 折讓, 進項, 進項折讓, 客戶, 留抵. Two tills
// then never wait for each other's rows in a circle, whatever order an invoice lists its items
// in. Keys of no row (0, a row deleted meanwhile) are passed over. Throws DbError.
void LockRowsInOrder(Db& db, const QString& table, const QList<qint64>& keys);

// Takes the lock that makes one till at a time do a numbered or checked step (the next
// allowance number, a customer import) until its transaction ends; the others wait for it and
// then see what it wrote. The name says which step. Nothing on the SQLite file. Throws DbError.
void OneTillAtATime(Db& db, const QString& step);

class Transaction;
// Commits. When the connection is lost on the way, the server may have committed and only its
// answer gone: committed() asks the books on a new connection, true when they hold what the
// transaction wrote, false when they do not, none when they cannot be asked. A commit found
// done returns; one found not done throws the fault; one not known throws DbError with
// commitUnknown(). Any other fault of the commit throws as it came.
void CommitOrFindOut(Transaction& transaction,
                     const std::function<std::optional<bool>()>& committed);
// What the operator is told when it is not known whether a commit went through.
QString CommitUnknownText();
