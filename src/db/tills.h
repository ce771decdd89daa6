#pragma once

#include <QString>

class QSqlDatabase;

// What keeps the books right while several tills write to them at the same time.

// The unique key on 銷項 (年度, 月份, 字軌, 發票八碼): a number exists once, whichever till made
// its box. Books that already hold a number twice cannot take the key; they keep the plain index
// of the lookups, the start goes on, and the log names the numbers to correct (the key is tried
// again at the next start). Throws DbError on any other fault.
void EnsureInvoiceNumberKey(QSqlDatabase& db);
