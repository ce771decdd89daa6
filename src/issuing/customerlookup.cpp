#include "issuing/customerlookup.h"

#include "db/database.h"
#include "issuing/lookuppattern.h"

QList<CustomerRow> SearchCustomers(CustomerField field, const QString& text) {
    Db db;
    const QString sql = field == CustomerField::Name
                            ? QStringLiteral(
                                  "SELECT 客戶名稱,客戶統編,交易統計,交易日期,"
                                  "流水號 FROM 客戶 WHERE 客戶名稱 LIKE ? ESCAPE ?")
                            : QStringLiteral(
                                  "SELECT 客戶名稱,客戶統編,交易統計,交易日期,"
                                  "流水號 FROM 客戶 WHERE 客戶統編 LIKE ? ESCAPE ?");
    QSqlQuery query = db.exec(sql, {ContainsPattern(text), QString(kLikeEscape)});
    QList<CustomerRow> rows;
    while (query.next()) {
        rows << CustomerRow{TextOf(query.value(0)), TextOf(query.value(1)), TextOf(query.value(2)),
                            TextOf(query.value(3)), TextOf(query.value(4))};
    }
    return rows;
}

QString CustomerSearchMessage(CustomerField field, const QString& text, qsizetype count) {
    const QString n = QString::number(count);
    if (field == CustomerField::Name) {
        return QStringLiteral("客戶--搜尋名稱[") + text + QStringLiteral("]共") + n +
               QStringLiteral("筆");
    }
    return QStringLiteral("客戶--搜尋統編") + text + QStringLiteral("(共") + n +
           QStringLiteral("筆)");
}

QString CustomerPickedMessage(const CustomerRow& row) {
    return QStringLiteral("客戶--引用") + row.name + u'=' + row.businessNumber +
           QStringLiteral("(代碼") + row.code + u')';
}

void ResetCustomerTotals() {
    Db db;
    db.exec(QStringLiteral("UPDATE 客戶 SET 交易統計=0"));
}
