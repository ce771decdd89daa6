#include "issuing/voiding.h"

#include <QList>
#include <utility>

#include "db/database.h"
#include "db/dialect.h"
#include "db/tills.h"
#include "issuing/stockchange.h"

namespace {

bool IsIssued(const QString& status) {
    return status == u"應稅" || status == u"免稅" || status == u"零稅";
}

}  // namespace

const QString& VoidRowStatement() {
    static const QString sql = [] {
        QString columns = QStringLiteral("狀態,流水號");
        for (int n = 1; n <= 6; ++n) columns += QStringLiteral(",數量%1,編號%1").arg(n);
        return QStringLiteral("SELECT ") + columns +
               QStringLiteral(
                   " FROM 銷項 WHERE 年度=? AND 月份=? AND 字軌=? AND 發票八碼=? LIMIT 1");
    }();
    return sql;
}

namespace {

// Each slot's quantity back to the stock row its code names; itemSlots without an item hold 0
// and 0, and typed items (code 0) name no row. A missing quantity gives nothing back, rather than
// blanking the stock row's count.
void GiveBackStock(Db& db, const QList<std::pair<double, double>>& itemSlots) {
    QList<qint64> rows;
    for (const auto& [quantity, code] : itemSlots) {
        if (quantity != 0) rows << static_cast<qint64>(code);
    }
    LockRowsInOrder(db, QStringLiteral("留抵"), rows);
    QList<std::pair<double, double>> given;
    for (const auto& [quantity, code] : itemSlots) given.append({code, quantity});
    ChangeStock(db, given);
}

}  // namespace

VoidOutcome VoidInvoice(Db& db, const InvoiceKey& key) {
    Savepoint savepoint(db, QStringLiteral("作廢"));
    QString status;
    qint64 serial = 0;
    QList<std::pair<double, double>> itemSlots;
    {
        RowReader row(db, VoidRowStatement() + RowLock(db.engine()),
                      {key.year, key.period, key.track.toUpper(), key.number});
        if (!row.next()) return VoidOutcome::NotFound;
        status = row.text(0);
        serial = row.text(1).toLongLong();
        for (int n = 0; n < 6; ++n)
            itemSlots.append({row.number(2 + 2 * n), row.number(3 + 2 * n)});
    }
    VoidOutcome outcome = VoidOutcome::VoidedBlank;
    if (IsIssued(status)) {
        GiveBackStock(db, itemSlots);
        outcome = VoidOutcome::VoidedIssued;
    } else if (status == u"作廢") {
        outcome = VoidOutcome::AlreadyVoid;
    }
    // Only the row as it was read is voided: had another till recorded or voided it meanwhile,
    // the stock given back above would be wrong.
    if (db.change(QStringLiteral("UPDATE 銷項 SET 狀態=? WHERE 流水號=? AND 狀態=?"),
                  {QStringLiteral("作廢"), serial, status}) != 1) {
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
