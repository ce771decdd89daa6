#pragma once

#include <QString>

#include "issuing/invoicerows.h"

class Db;

enum class VoidOutcome {
    NotFound,      // the number has no row: nothing written
    VoidedBlank,   // a spoiled blank form (any status but issued or void): status only
    VoidedIssued,  // an issued invoice: its stock given back, then the status
    AlreadyVoid,   // void before: nothing given back again
};

// Marks the invoice's 銷項 row "作廢" (the track compared upper-cased). An issued invoice
// ("應稅", "免稅", "零稅") first gives each item's quantity back to the 留抵 row its code names.
// All or nothing, in the caller's transaction (whose write lock keeps the row as it is read);
// a row another till changed meanwhile is not voided. Throws DbError.
VoidOutcome VoidInvoice(Db& db, const InvoiceKey& key);

// What VoidInvoice reads of the row: its status and serial, then each slot's quantity and stock
// code; the invoice's key bound in order.
const QString& VoidRowStatement();

// The outcome as the log line "作廢--…" says it.
QString VoidMessage(VoidOutcome outcome);
