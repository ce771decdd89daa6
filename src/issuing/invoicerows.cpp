/*
 * Reads rows of the 銷項 table and turns them into the texts that the invoice screen and its
 * snapshot hold. The statement and its reader depend on one column order: kInvoiceColumns, which
 * ends with the keeping columns, then six item slots of six columns, so a change on one side needs
 * the same change on the other. StoredSnapshot takes a row that ReadInvoiceRow has already read
 * and goes back to the table just for the three totals. No transaction is opened here, so a caller
 * that needs several reads to agree holds its own.
 */
#include "issuing/invoicerows.h"

#include "db/database.h"
#include "db/schema.h"
#include "issuing/consumersale.h"

namespace {

// The columns the screen shows, in the order ReadInvoiceRow takes them: the invoice's own, then
// the six item slots.
const QStringList kInvoiceColumns =
    QStringList{QStringLiteral("狀態"),     QStringLiteral("字軌"),     QStringLiteral("發票八碼"),
                QStringLiteral("發票日期"), QStringLiteral("稅率"),     QStringLiteral("抬頭1"),
                QStringLiteral("抬頭2"),    QStringLiteral("抬頭3"),    QStringLiteral("備註1"),
                QStringLiteral("備註2"),    QStringLiteral("客戶名稱"), QStringLiteral("客戶統編"),
                QStringLiteral("客戶編號"), QStringLiteral("電子發票"), QStringLiteral("隨機碼"),
                QStringLiteral("開立時間")} +
    KeepingColumns();
// Counts the words InvoiceRowStatement lists for a slot. ReadInvoiceRow steps by it, so a seventh
// word there needs a 7 here.
constexpr int kSlotColumns = 6;

}  // namespace

const QString& InvoiceRowStatement() {
    // Built at the first call and kept, so the returned reference stays valid. It reads
    // kInvoiceColumns, which must be initialised by then, so static initialisers elsewhere must
    // not call this.
    static const QString sql = [] {
        QStringList columns = kInvoiceColumns;
        for (int n = 1; n <= 6; ++n) {
            // The columns go slot by slot, 品名1 to 編號1 and then 品名2 to 編號2, because the reader
            // takes a whole slot at a time.
            for (const char16_t* word : {u"品名", u"數量", u"單價", u"成本", u"小計", u"編號"}) {
                columns << QString::fromUtf16(word) + QString::number(n);
            }
        }
        return QStringLiteral("SELECT ") + ColumnList(columns) +
               QStringLiteral(" FROM 銷項 WHERE 年度=? AND 月份=? AND 字軌=? AND 發票八碼=?");
    }();
    return sql;
}

std::optional<StoredInvoice> ReadInvoiceRow(Db& db, const InvoiceKey& key) {
    RowReader rows(db, InvoiceRowStatement(), {key.year, key.period, key.track, key.number});
    if (!rows.next()) return std::nullopt;
    StoredInvoice row;
    int c = 0;
    // The column index moves on with each field, so this list must keep the order of
    // kInvoiceColumns: thirteen texts, from 狀態 to 客戶編號.
    for (QString* field : {&row.status, &row.track, &row.number, &row.date, &row.rate, &row.header1,
                           &row.header2, &row.header3, &row.remark1, &row.remark2,
                           &row.customerName, &row.businessNumber, &row.customerCode}) {
        *field = rows.text(c++);
    }
    row.eInvoice = rows.text(c++) == u"1";
    row.randomCode = rows.text(c++);
    row.issueTime = rows.text(c++);
    QStringList keeping;
    for (qsizetype k = 0; k < KeepingColumns().size(); ++k) keeping << rows.text(c++);
    row.keeping = KeepingOfTexts(keeping);
    // The reads above have used up kInvoiceColumns, so the index stands at 品名1 and the loop ends
    // 36 columns later. The step is in the loop header so that a skipped empty slot still moves on
    // by six.
    for (; c < kInvoiceColumns.size() + 6 * kSlotColumns; c += kSlotColumns) {
        const QString name = rows.text(c);
        if (name.isEmpty()) continue;
        row.items << InvoiceItemRow{name,
                                    rows.text(c + 1),
                                    rows.text(c + 2),
                                    rows.text(c + 3),
                                    rows.text(c + 4),
                                    rows.text(c + 5)};
    }
    return row;
}

InvoiceSnapshot StoredSnapshot(Db& db, const InvoiceKey& key, const StoredInvoice& row) {
    InvoiceSnapshot snapshot;
    snapshot.year = key.year;
    snapshot.period = key.period;
    snapshot.track = row.track;
    snapshot.number = row.number;
    snapshot.date = row.date;
    snapshot.header1 = row.header1;
    snapshot.header2 = row.header2;
    snapshot.header3 = row.header3;
    snapshot.customerName = row.customerName;
    snapshot.businessNumber = row.businessNumber;
    snapshot.customerCode = row.customerCode;
    snapshot.items = row.items;
    snapshot.remark1 = row.remark1;
    snapshot.remark2 = row.remark2;
    snapshot.rate = row.rate;
    // The tax kind comes from the status, which for an issued invoice is 應稅, 免稅 or 零稅. A voided
    // row gives 作廢 here, so a caller that needs its tax kind has to set it afterwards.
    snapshot.taxType = row.status;
    snapshot.status = row.status;
    snapshot.randomCode = row.randomCode;
    snapshot.keeping = row.keeping;
    snapshot.issueTime = row.issueTime;
    RowReader totals(db,
                     QStringLiteral("SELECT 未稅,稅金,含稅 FROM 銷項 WHERE 年度=? AND 月份=? AND "
                                    "字軌=? AND 發票八碼=?"),
                     {key.year, key.period, key.track.toUpper(), key.number});
    // Without a row the three totals stay empty texts rather than zeros.
    if (totals.next()) {
        snapshot.untaxed = totals.text(0);
        snapshot.tax = totals.text(1);
        snapshot.total = totals.text(2);
    }
    return snapshot;
}

// Compares the whole text exactly, so 空白 and 作廢 both count as not issued.
bool IsIssuedStatus(const QString& status) {
    return status == u"應稅" || status == u"免稅" || status == u"零稅";
}

QString InvoiceKindText(bool eInvoice) {
    return eInvoice ? QStringLiteral("電子發票") : QStringLiteral("紙本");
}

// Only looks the number up and does not reserve it: until the row's status changes, another call
// gets the same number.
std::optional<QString> LowestBlankNumber(Db& db, const QString& year, const QString& period,
                                         const QString& track) {
    // The index on year, period, track and number hands the numbers over in order; the first
    // blank one ends the read.
    RowReader rows(db,
                   QStringLiteral("SELECT 發票八碼 FROM 銷項 WHERE 年度=? AND 月份=? AND "
                                  "字軌=? AND 狀態=? ORDER BY 發票八碼 LIMIT 1"),
                   {year, period, track.toUpper(), QStringLiteral("空白")});
    if (!rows.next()) return std::nullopt;
    return rows.text(0);
}
