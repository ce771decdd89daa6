// Recording a printed invoice: the database part on the large database.
#include <QWidget>
#include <algorithm>

#include "bench.h"
#include "common/roc.h"
#include "core/context.h"
#include "db/database.h"
#include "db/schema.h"
#include "issuing/invoicerows.h"
#include "issuing/recording.h"
#include "raw.h"

namespace {

// One invoice shared by the action and the bare connection. Its number is empty until prepare sets
// it, and prepare may change its date too, so neither run may come before prepare.
InvoiceSnapshot& Invoice() {
    static InvoiceSnapshot invoice = [] {
        const LargeDatabaseFacts& facts = LargeDatabase();
        InvoiceSnapshot s;
        s.year = facts.year;
        s.period = facts.period;
        s.track = facts.track;
        s.date = QStringLiteral("110-05-20");
        s.header1 = QStringLiteral("好好商行");
        s.customerName = QStringLiteral("客戶1");
        s.businessNumber = QStringLiteral("12345001");
        s.customerCode = QString::number(facts.customerCode);
        // One item for each of the six stock codes. RawRecord reads items 1 to 6 without checking,
        // so there must not be fewer.
        for (int code : facts.stockCodes) {
            s.items.append({QStringLiteral("紙杯"), QStringLiteral("2"), QStringLiteral("50"),
                            QStringLiteral("40"), QStringLiteral("100"), QString::number(code)});
        }
        // Two pieces at 50 make 100 a row and six rows make 600; 5 percent of that is 30, which
        // gives 630.
        s.untaxed = QStringLiteral("600");
        s.tax = QStringLiteral("30");
        s.total = QStringLiteral("630");
        s.rate = QStringLiteral("0.05");
        s.taxType = QStringLiteral("應稅");
        return s;
    }();
    return invoice;
}

// The blank number the bare connection records next: the one after the program's.
QString& RawNumber() {
    static QString number;
    return number;
}

// The same invoice through the bare connection, statement for statement as the program records it
// on the books in use: the number's row held and the checks of the hold (the date order, another
// till's booklet), on the server the customer's and the stock rows locked in key order; then the
// customer's total, the six stock rows in one statement and the sales row, on the server the date
// order checked again one till of the track at a time; in one transaction.
void RawRecord(Context& context) {
    const InvoiceSnapshot& s = Invoice();
    RawConnection db(context.books());
    const bool server = db.engine() == Engine::Server;
    // The booklet check and the advisory lock use the track in capitals; the sales rows are looked
    // up with the track as it stands.
    const QString track = s.track.toUpper();
    // IMMEDIATE takes SQLite's write lock at the start, so no other writer can get in between the
    // checks and the updates. The server locks single rows instead, with FOR UPDATE.
    db.run(server ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE"));
    db.run(
        QStringLiteral("SELECT 狀態 FROM 銷項 WHERE 年度=? AND 月份=? AND 字軌=? AND 發票八碼=?") +
            (server ? QStringLiteral(" FOR UPDATE") : QString()),
        {s.year, s.period, s.track, RawNumber()});
    // Looks for one issued number that would break the date order. For number 105 dated 110-05-20
    // that is 106 dated 110-05-19, or 104 dated 110-05-21. The dates compare as text, which works
    // because year, month and day have fixed widths. Rows with an empty date do not count.
    const QString dateOrder = QStringLiteral(
        "SELECT 發票八碼, 發票日期 FROM 銷項 WHERE 年度=? AND 月份=? AND 字軌=? AND 發票日期<>'' "
        "AND ((發票八碼>? AND 發票日期<?) OR (發票八碼<? AND 發票日期>?)) ORDER BY 發票八碼 LIMIT "
        "1");
    // Number and date are bound twice, once for each side of the OR.
    const QVariantList dateOrderValues{s.year, s.period,    s.track, RawNumber(),
                                       s.date, RawNumber(), s.date};
    db.run(dateOrder, dateOrderValues);
    // Finds a range that covers the number, is marked 專用 and is taken under a name other than this
    // till's.
    db.run(
        QStringLiteral("SELECT 領用, 起號, 迄號 FROM 配號領用 WHERE 年度=? AND 月份=? AND 字軌=? "
                       "AND 起號<=? AND 迄號>=? AND 專用='1' AND 領用<>? LIMIT 1"),
        {s.year, s.period, track, RawNumber(), RawNumber(), context.till().shownName()});
    QList<qint64> codes;
    for (const InvoiceItemRow& item : s.items) codes << item.code.toLongLong();
    // Two tills that lock shared stock rows in the same ascending order wait for each other
    // instead of deadlocking.
    std::sort(codes.begin(), codes.end());
    if (server) {
        db.run(QStringLiteral(
                   "SELECT 流水號 FROM 客戶 WHERE 流水號 IN (?) ORDER BY 流水號 FOR UPDATE"),
               {s.customerCode.toLongLong()});
        QVariantList keys;
        for (const qint64 code : std::as_const(codes)) keys << code;
        db.run(QStringLiteral("SELECT 流水號 FROM 留抵 WHERE 流水號 IN (%1) ORDER BY 流水號 FOR "
                              "UPDATE")
                   .arg(Placeholders(keys.size())),
               keys);
    }
    // COALESCE starts a missing total at 0, as NULL plus 630 would stay NULL.
    db.run(
        QStringLiteral("UPDATE 客戶 SET 交易統計=COALESCE(交易統計,0)+?, 交易日期=?, 客戶名稱=?, "
                       "客戶統編=? WHERE 流水號=?"),
        {s.total.toDouble(), s.date, s.customerName, s.businessNumber, s.customerCode.toDouble()});
    QString cases;
    QVariantList stock;
    for (const InvoiceItemRow& item : s.items) {
        // Each item adds a branch that takes its own quantity off its own row. The codes must
        // differ: CASE stops at the first match, so a repeated code would be deducted once only.
        cases += QStringLiteral(" WHEN ? THEN 數量-?");
        stock << item.code.toDouble() << item.quantity.toDouble();
    }
    // The values follow the placeholders: six pairs of code and quantity, the date, then the six
    // codes again, 19 in all. The IN list also keeps other rows out, whose quantity the CASE,
    // having no ELSE, would set to NULL.
    stock << s.date;
    for (const InvoiceItemRow& item : s.items) stock << item.code.toDouble();
    db.run(QStringLiteral("UPDATE 留抵 SET 數量=CASE 流水號%1 END, 出貨日期=? WHERE 流水號 IN (%2)")
               .arg(cases, Placeholders(s.items.size())),
           stock);
    // This list fixes the order of the assignments, and the values are matched to it by name. Some
    // columns, such as 抬頭2, have no entry in the values.
    QStringList columns{QStringLiteral("發票日期"), QStringLiteral("抬頭1"),
                        QStringLiteral("抬頭2"),    QStringLiteral("抬頭3"),
                        QStringLiteral("客戶名稱"), QStringLiteral("客戶統編"),
                        QStringLiteral("客戶編號")};
    QHash<QString, QVariant> values{{QStringLiteral("發票日期"), s.date},
                                    {QStringLiteral("抬頭1"), s.header1},
                                    {QStringLiteral("客戶名稱"), s.customerName},
                                    {QStringLiteral("客戶統編"), s.businessNumber},
                                    {QStringLiteral("客戶編號"), s.customerCode.toDouble()}};
    for (int n = 1; n <= 6; ++n) {
        const InvoiceItemRow& item = s.items.at(n - 1);
        const QString slot = QString::number(n);
        columns << QStringLiteral("品名") + slot << QStringLiteral("數量") + slot
                << QStringLiteral("單價") + slot << QStringLiteral("成本") + slot
                << QStringLiteral("小計") + slot << QStringLiteral("編號") + slot;
        values.insert(QStringLiteral("品名") + slot, item.name);
        values.insert(QStringLiteral("數量") + slot, item.quantity.toDouble());
        values.insert(QStringLiteral("單價") + slot, item.unitPrice.toDouble());
        values.insert(QStringLiteral("成本") + slot, item.unitCost.toDouble());
        values.insert(QStringLiteral("小計") + slot, item.subtotal.toDouble());
        values.insert(QStringLiteral("編號") + slot, item.code.toDouble());
    }
    columns << QStringLiteral("未稅") << QStringLiteral("稅率") << QStringLiteral("稅金")
            << QStringLiteral("含稅") << QStringLiteral("備註1") << QStringLiteral("備註2")
            << QStringLiteral("狀態") << QStringLiteral("隨機碼") << QStringLiteral("開立時間")
            << KeepingColumns();
    values.insert(QStringLiteral("未稅"), s.untaxed.toDouble());
    values.insert(QStringLiteral("稅率"), s.rate.toDouble());
    values.insert(QStringLiteral("稅金"), s.tax.toDouble());
    values.insert(QStringLiteral("含稅"), s.total.toDouble());
    // Writing the tax type over 空白 is what uses up the blank number.
    values.insert(QStringLiteral("狀態"), s.taxType);
    QStringList assignments;
    for (const QString& column : columns) assignments << column + QStringLiteral("=?");
    // The row's values come first and the key after them, as SET stands before WHERE. The status
    // condition lets the update touch the row only while it is still blank.
    db.run(QStringLiteral("UPDATE 銷項 SET ") + assignments.join(u',') +
               QStringLiteral(" WHERE 年度=? AND 月份=? AND 字軌=? AND 發票八碼=? "
                              "AND 狀態=?"),
           RawRow(columns, values) +
               QVariantList{s.year, s.period, s.track, RawNumber(), QStringLiteral("空白")});
    // Zero rows means the number is absent or no longer blank. The count belongs to the update
    // just run, so no statement may come between.
    if (db.changes() != 1) throw DbError(QStringLiteral("bench: no raw blank row"));
    if (server) {
        // Tills recording on the same track queue here until the one ahead ends its transaction.
        // Each has locked only its own number's row, so the first check could not see a date
        // another till had not yet committed; the check after the lock can.
        db.run(QStringLiteral("SELECT pg_advisory_xact_lock(hashtext(?))"),
               {QStringLiteral("發票日期順序 ") + s.year + s.period + track});
        db.run(dateOrder, dateOrderValues);
    }
    db.run(QStringLiteral("COMMIT"));
}

const BenchRegistrar recordInvoice({
    300,
    QStringLiteral("record_invoice"),
    [](Context& context) {
        const LargeDatabaseFacts& facts = LargeDatabase();
        Db db(context.books());
        // Looked up afresh before each run, as the run before used its number up.
        Invoice().number = LowestBlankNumber(db, facts.year, facts.period, facts.track).value();
        // Each round uses two neighbouring numbers: if the program records 12345100, the bare
        // connection records 12345101.
        RawNumber() = EightDigit(Invoice().number.toLongLong() + 1);
        // Dated as the track's last issued invoice, so that its numbers stay in date order.
        QSqlQuery last = db.exec(QStringLiteral("SELECT MAX(發票日期) FROM 銷項 WHERE 年度=? AND "
                                                "月份=? AND 字軌=? AND 發票八碼<?"),
                                 {facts.year, facts.period, facts.track, Invoice().number});
        // MAX over no rows still returns one row, holding NULL, so the text is tested as well. The
        // invoice then keeps the date it has.
        if (last.next() && !last.value(0).toString().isEmpty()) {
            Invoice().date = last.value(0).toString();
        }
    },
    [](Context& context) {
        Db db(context.books());
        // The hold is made before recording and handed to it. Declared after db, it is destroyed
        // first, while the connection object still exists.
        HeldNumber held(db, Invoice(), context.till().shownName());
        RecordInDatabase(held, Invoice());
    },
    21,
    RawRecord,
});

}  // namespace
