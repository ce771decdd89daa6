#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <array>

#include "common/reportcolumn.h"

struct Books;

// One item slot of a pending-print row; an unused slot has an empty name and zeros.
struct PendingSlot {
    QString name;
    double quantity = 0, price = 0, cost = 0, code = 0;
};

// One row of the pending-print queue 待印: the buyer and six item slots.
struct PendingRow {
    QString customerName, businessNumber;
    double customerCode = 0;
    std::array<PendingSlot, 6> items;
};

// The marks in 單價來源 of where a queue row's prices come from: net prices kept from the invoice
// screen, or prices as typed (an imported file). A row without a mark counts as typed.
inline const QString kNetPricesMark = QStringLiteral("未稅");
inline const QString kTypedPricesMark = QStringLiteral("輸入");

// Inserts the rows, all or none, marked as holding prices as typed; throws DbError.
void InsertPendingRows(const Books& books, const QList<PendingRow>& rows);
// Every queue row in the table's own order, as the 34 texts of the queue list (the serial
// number last); throws DbError.
QList<QStringList> ListPending(const Books& books);
// The column titles and widths in twips of the queue list: the 33 columns and the serial number.
QList<ReportColumn> PendingListColumns();
// Deletes one queue row by its serial number, or every row; throws DbError.
void DeletePending(const Books& books, const QString& serial);
void DeleteAllPending(const Books& books);
