#include "issuing/voiding.h"

#include "db/database.h"
#include "db/dialect.h"

namespace {

bool IsIssued(const QString& status) {
    return status == u"應稅" || status == u"免稅" || status == u"零稅";
}

// Each slot's quantity back to the stock row its code names; slots without an item hold 0 and
// 0, and typed items (code 0) name no row. A missing quantity gives nothing back, rather than
// blanking the stock row's count.
void GiveBackStock(Db& db, const QSqlQuery& row) {
    for (int n = 1; n <= 6; ++n) {
        const QVariant quantity = row.value(QStringLiteral("數量") + QString::number(n));
        const QVariant code = row.value(QStringLiteral("編號") + QString::number(n));
        if (quantity.isNull() || code.isNull() || quantity.toDouble() == 0) continue;
        db.exec(QStringLiteral("UPDATE 留抵 SET 數量=數量+? WHERE 流水號=?"),
                {quantity.toDouble(), code.toDouble()});
    }
}

}  // namespace

VoidOutcome VoidInvoice(Db& db, const InvoiceKey& key) {
    Savepoint savepoint(db, QStringLiteral("作廢"));
    QSqlQuery row = db.exec(QStringLiteral("SELECT * FROM 銷項 WHERE 年度=? AND 月份=? AND "
                                           "字軌=? AND 發票八碼=? LIMIT 1") +
                                RowLock(db.engine()),
                            {key.year, key.period, key.track.toUpper(), key.number});
    if (!row.next()) return VoidOutcome::NotFound;
    const QString status = row.value(QStringLiteral("狀態")).toString();
    const QVariant serial = row.value(QStringLiteral("流水號"));
    VoidOutcome outcome = VoidOutcome::VoidedBlank;
    if (IsIssued(status)) {
        GiveBackStock(db, row);
        outcome = VoidOutcome::VoidedIssued;
    } else if (status == u"作廢") {
        outcome = VoidOutcome::AlreadyVoid;
    }
    row.finish();
    // Only the row as it was read is voided: had another till recorded or voided it meanwhile,
    // the stock given back above would be wrong.
    const QSqlQuery update =
        db.exec(QStringLiteral("UPDATE 銷項 SET 狀態=? WHERE 流水號=? AND 狀態=?"),
                {QStringLiteral("作廢"), serial, status});
    if (update.numRowsAffected() != 1) {
        throw DbError(QStringLiteral("發票 ") + key.track.toUpper() + key.number +
                      QStringLiteral(" 剛被另一台收銀機變更, 沒有作廢; 請重新查詢後再作廢"));
    }
    savepoint.release();
    return outcome;
}

QString VoidMessage(VoidOutcome outcome) {
    return QStringLiteral("作廢--") + (outcome == VoidOutcome::NotFound
                                           ? QStringLiteral("找不到發票無法作廢")
                                           : QStringLiteral("作廢發票"));
}
