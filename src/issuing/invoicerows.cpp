#include "issuing/invoicerows.h"

#include "db/database.h"
#include "issuing/consumersale.h"

namespace {

QString Column(const QSqlQuery& query, const QString& name) {
    return TextOf(query.value(name));
}

QString Slot(const QSqlQuery& query, const char16_t* word, int n) {
    return Column(query, QString::fromUtf16(word) + QString::number(n));
}

}  // namespace

std::optional<StoredInvoice> ReadInvoiceRow(const InvoiceKey& key) {
    Db db;
    QSqlQuery query = db.exec(QStringLiteral("SELECT * FROM [銷項] WHERE [年度]=? AND [月份]=? "
                                             "AND [字軌]=? AND [發票八碼]=?"),
                              {key.year, key.period, key.track, key.number});
    if (!query.next()) return std::nullopt;
    StoredInvoice row;
    row.status = Column(query, QStringLiteral("狀態"));
    row.track = Column(query, QStringLiteral("字軌"));
    row.number = Column(query, QStringLiteral("發票八碼"));
    row.date = Column(query, QStringLiteral("發票日期"));
    row.rate = Column(query, QStringLiteral("稅率"));
    row.header1 = Column(query, QStringLiteral("抬頭1"));
    row.header2 = Column(query, QStringLiteral("抬頭2"));
    row.header3 = Column(query, QStringLiteral("抬頭3"));
    row.remark1 = Column(query, QStringLiteral("備註1"));
    row.remark2 = Column(query, QStringLiteral("備註2"));
    row.customerName = Column(query, QStringLiteral("客戶名稱"));
    row.businessNumber = Column(query, QStringLiteral("客戶統編"));
    row.customerCode = Column(query, QStringLiteral("客戶編號"));
    row.eInvoice = Column(query, QStringLiteral("電子發票")) == u"1";
    row.randomCode = Column(query, QStringLiteral("隨機碼"));
    row.keeping = KeepingOf(query);
    row.issueTime = Column(query, QStringLiteral("開立時間"));
    for (int n = 1; n <= 6; ++n) {
        const QString name = Slot(query, u"品名", n);
        if (name.isEmpty()) continue;
        row.items << InvoiceItemRow{name,
                                    Slot(query, u"數量", n),
                                    Slot(query, u"單價", n),
                                    Slot(query, u"成本", n),
                                    Slot(query, u"小計", n),
                                    Slot(query, u"編號", n)};
    }
    return row;
}

QString InvoiceKindText(bool eInvoice) {
    return eInvoice ? QStringLiteral("電子發票") : QStringLiteral("紙本");
}

std::optional<QString> LowestBlankNumber(const QString& year, const QString& period,
                                         const QString& track) {
    Db db;
    // The index on year, period, track and number hands the numbers over in order; the first
    // blank one ends the read.
    QSqlQuery query = db.exec(QStringLiteral("SELECT [發票八碼] FROM [銷項] WHERE [年度]=? AND "
                                             "[月份]=? AND [字軌]=? AND [狀態]=? "
                                             "ORDER BY [發票八碼] LIMIT 1"),
                              {year, period, track.toUpper(), QStringLiteral("空白")});
    if (!query.next()) return std::nullopt;
    return TextOf(query.value(0));
}
