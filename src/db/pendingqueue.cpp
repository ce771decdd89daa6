/*
 * Writes, lists and deletes the rows of 待印, taking column names and their order from db/schema.h
 * so that SQL, bound values and list titles agree by position. Each function that touches the
 * table opens its own Db. A change to PendingColumns() must be followed in the bindings, the
 * counts of 34 and the slot widths here.
 */
#include "db/pendingqueue.h"

#include "db/database.h"
#include "db/schema.h"

void InsertPendingRows(const Books& books, const QList<PendingRow>& rows) {
    Db db(books);
    Transaction transaction(db);
    // 33 queue columns and the price source make 34 placeholders; the KeepingColumns() of the
    // table are not named and take their default, empty text.
    QSqlQuery insert = db.prepare(
        QStringLiteral("INSERT INTO 待印 (%1) VALUES (%2)")
            .arg(ColumnList(PendingColumns() << PendingPriceSourceColumn()), Placeholders(34)));
    for (const PendingRow& row : rows) {
        insert.addBindValue(BoundText(row.customerName));
        insert.addBindValue(BoundText(row.businessNumber));
        insert.addBindValue(row.customerCode);
        // Binding is by position: unused slots are bound too, or every later value would shift.
        for (const PendingSlot& slot : row.items) {
            insert.addBindValue(BoundText(slot.name));
            insert.addBindValue(slot.quantity);
            insert.addBindValue(slot.price);
            insert.addBindValue(slot.cost);
            insert.addBindValue(slot.code);
        }
        insert.addBindValue(kTypedPricesMark);
        Db::run(insert);
    }
    transaction.commit();
}

QList<QStringList> ListPending(const Books& books) {
    Db db(books);
    QSqlQuery query =
        db.exec(QStringLiteral("SELECT %1,流水號 FROM 待印").arg(ColumnList(PendingColumns())));
    QList<QStringList> rows;
    while (query.next()) {
        QStringList texts;
        texts.reserve(34);
        // Columns 0 to 32 are the queue's own, 33 is the 流水號.
        for (int c = 0; c < 34; ++c) texts << TextOf(query.value(c));
        rows << texts;
    }
    return rows;
}

QList<ReportColumn> PendingListColumns() {
    QList<ReportColumn> columns{{QStringLiteral("客戶名稱"), 1200},
                                {QStringLiteral("客戶統編"), 1200}};
    const QStringList names = PendingColumns();
    // Per slot: name, quantity and price shown, cost and code hidden.
    constexpr int kSlotWidths[] = {1200, 750, 900, 0, 0};
    for (qsizetype i = 2; i < names.size(); ++i) {
        // Column 2, the customer code, is hidden. Slots start at 3: column 7 is 編號1, (7 - 3) % 5 =
        // 4, width 0; column 8 is 品名2, back at 1200.
        columns << ReportColumn{names.at(i), i == 2 ? 0 : kSlotWidths[(i - 3) % 5]};
    }
    columns << ReportColumn{QStringLiteral("流水號"), 0};
    return columns;
}

void DeletePending(const Books& books, const QString& serial) {
    Db db(books);
    // Text that is no number converts to 0; a serial that no row has deletes nothing and raises no
    // error.
    db.exec(QStringLiteral("DELETE FROM 待印 WHERE 流水號=?"), {serial.trimmed().toLongLong()});
}

void DeleteAllPending(const Books& books) {
    Db db(books);
    db.exec(QStringLiteral("DELETE FROM 待印"));
}
