/*
 * Defines the tables of the books as lists of column names and builds from them the SQL that
 * creates, completes and indexes the tables. Tables() pairs each table name with its list;
 * CreateTableStatement and AddColumnStatement put each column through ColumnDefinition, which
 * chooses the type from the name alone. The same lists serve code that inserts and reads rows,
 * such as the print queue, so their order matters wherever values are bound or read by position.
 * Nothing here touches a database: the functions only return texts and lists, and the tables must
 * have their columns before the index statements run.
 */
#include "db/schema.h"

#include <QSet>

#include "db/dialect.h"

namespace {

// The slot number runs in the outer loop, so the columns of one slot stand together: {品名, 數量}
// gives 品名1, 數量1, 品名2 and so on to 數量6. Code that binds a row slot by slot relies on this.
QStringList ItemColumns(const QStringList& words) {
    QStringList columns;
    for (int n = 1; n <= 6; ++n) {
        for (const QString& word : words) columns << word + QString::number(n);
    }
    return columns;
}

// Columns holding amounts and codes; everything else is text.
const QSet<QString>& NumberColumns() {
    // Built once, on first use. The set knows names, not tables, so a name has one type wherever
    // it occurs: 金額 is a number in both 折讓 and 付款. A new amount column left out here would become
    // text with an empty default.
    static const QSet<QString> numbers = [] {
        QSet<QString> set{
            QStringLiteral("客戶編號"), QStringLiteral("未稅"),     QStringLiteral("稅率"),
            QStringLiteral("稅金"),     QStringLiteral("含稅"),     QStringLiteral("數量"),
            QStringLiteral("單價"),     QStringLiteral("交易統計"), QStringLiteral("金額"),
            QStringLiteral("序號"),     QStringLiteral("編號"),     QStringLiteral("進項流水號"),
            QStringLiteral("售價"),     QStringLiteral("成本"),     QStringLiteral("收款"),
            QStringLiteral("找零"),     QStringLiteral("零用金"),   QStringLiteral("應有現金"),
            QStringLiteral("點算現金"), QStringLiteral("差額"),     QStringLiteral("班別")};
        // Lookup is by the whole name, so 單價 does not cover 單價3 and the numbered forms need
        // entries of their own.
        for (int n = 1; n <= 6; ++n) {
            for (const char16_t* w : {u"數量", u"單價", u"成本", u"小計", u"編號", u"金額"}) {
                set.insert(QString::fromUtf16(w) + QString::number(n));
            }
        }
        return set;
    }();
    return numbers;
}

QString ColumnDefinition(const QString& column, Engine engine) {
    const bool number = NumberColumns().contains(column);
    // The default fills existing rows when a column is added, and columns an INSERT leaves out:
    // 數量1 then reads 0 and 品名1 empty text, not null.
    return column + u' ' + ColumnType(engine, number) +
           (number ? QStringLiteral(" DEFAULT 0") : QStringLiteral(" DEFAULT ''"));
}

}  // namespace

// One row carries six item slots of six columns each, then the totals. 發票八碼 and 客戶統編 are text, so
// leading zeros survive, while 客戶編號 is a number.
QStringList SalesColumns() {
    return QStringList{
               QStringLiteral("發票日期"), QStringLiteral("年度"),     QStringLiteral("月份"),
               QStringLiteral("字軌"),     QStringLiteral("發票八碼"), QStringLiteral("客戶名稱"),
               QStringLiteral("客戶統編"), QStringLiteral("客戶編號"), QStringLiteral("抬頭1"),
               QStringLiteral("抬頭2"),    QStringLiteral("抬頭3")} +
           ItemColumns({QStringLiteral("品名"), QStringLiteral("數量"), QStringLiteral("單價"),
                        QStringLiteral("成本"), QStringLiteral("小計"), QStringLiteral("編號")}) +
           QStringList{QStringLiteral("未稅"), QStringLiteral("稅率"), QStringLiteral("稅金"),
                       QStringLiteral("含稅"), QStringLiteral("備註1"), QStringLiteral("備註2"),
                       QStringLiteral("狀態"),
                       // "1" on the rows of an e-invoice box; the random code printed with it.
                       QStringLiteral("電子發票"), QStringLiteral("隨機碼"),
                       // "HH:mm:ss" of the print that recorded the row; empty on older rows.
                       QStringLiteral("開立時間")} +
           KeepingColumns() +
           // The till that recorded the row, for its shift's close; empty on older rows.
           QStringList{QStringLiteral("收銀台"),
                       // When and why an e-invoice was voided, as its void message states it
                       // ("115-12-16 09:30:00"); empty on other rows and older voids.
                       QStringLiteral("作廢時間"), QStringLiteral("作廢原因")};
}

// One list for both 銷項 and 待印, so that the two tables hold these columns under the same names.
QStringList KeepingColumns() {
    return {QStringLiteral("載具類別"), QStringLiteral("載具號碼"), QStringLiteral("愛心碼"),
            QStringLiteral("列印證明聯")};
}

// A slot has four columns here, without the 成本 and 編號 of a sale, and its amount is 金額1 where 銷項
// has 小計1.
QStringList PurchaseColumns() {
    return QStringList{QStringLiteral("廠商"), QStringLiteral("發票日期"),
                       QStringLiteral("字軌"), QStringLiteral("發票八碼"),
                       QStringLiteral("年度"), QStringLiteral("月份")} +
           ItemColumns({QStringLiteral("品名"), QStringLiteral("數量"), QStringLiteral("單價"),
                        QStringLiteral("金額")}) +
           QStringList{QStringLiteral("稅別"), QStringLiteral("未稅"), QStringLiteral("稅率"),
                       QStringLiteral("稅金"), QStringLiteral("含稅"), QStringLiteral("廠商統編"),
                       // "三聯式", "收銀機或其他" or "電子發票"; empty on older rows: 三聯式.
                       QStringLiteral("憑證種類")};
}

// The item columns carry no slot number because a row holds a single item.
QStringList StockColumns() {
    return {QStringLiteral("進貨日期"), QStringLiteral("品名"),    QStringLiteral("數量"),
            QStringLiteral("單價"),     QStringLiteral("廠商"),    QStringLiteral("字軌"),
            QStringLiteral("發票八碼"), QStringLiteral("出貨日期")};
}

// Three buyer columns and six slots of five make 33. InsertPendingRows binds by these positions
// and PendingListColumns sets widths by them, so a column added or moved here must be followed
// there.
QStringList PendingColumns() {
    return QStringList{QStringLiteral("客戶名稱"), QStringLiteral("客戶統編"),
                       QStringLiteral("客戶編號")} +
           ItemColumns({QStringLiteral("品名"), QStringLiteral("數量"), QStringLiteral("單價"),
                        QStringLiteral("成本"), QStringLiteral("編號")});
}

// Kept apart from PendingColumns() so that the queue list does not show it; the INSERT and
// Tables() append it themselves.
QString PendingPriceSourceColumn() {
    return QStringLiteral("單價來源");
}

// A row holds one item, so an allowance of three items takes three rows with the same 折讓單號, which
// is why the index 折讓_單號 is not unique.
QStringList AllowanceColumns() {
    return {QStringLiteral("折讓單號"), QStringLiteral("折讓日期"), QStringLiteral("年度"),
            QStringLiteral("月份"), QStringLiteral("開立時間"), QStringLiteral("字軌"),
            QStringLiteral("發票八碼"), QStringLiteral("發票日期"), QStringLiteral("客戶統編"),
            QStringLiteral("客戶名稱"), QStringLiteral("序號"), QStringLiteral("品名"),
            QStringLiteral("編號"), QStringLiteral("數量"), QStringLiteral("單價"),
            QStringLiteral("金額"), QStringLiteral("稅金"), QStringLiteral("退回庫存"),
            QStringLiteral("狀態"), QStringLiteral("作廢日期"), QStringLiteral("作廢時間"),
            QStringLiteral("作廢原因"),
            // Why the allowance was made: the record of what buyer and seller agreed.
            QStringLiteral("折讓原因"),
            // How and when the buyer agreed to it (AllowanceAgreementWays; ROC date and time).
            QStringLiteral("同意方式"), QStringLiteral("同意時間"),
            // "1" on the first row of each allowance, which the key on the number holds once.
            QStringLiteral("單號首筆")};
}

// Holds amounts without items, tied to the purchase by the number in 進項流水號.
QStringList PurchaseAllowanceColumns() {
    return {QStringLiteral("折讓日期"),   QStringLiteral("年度"),     QStringLiteral("月份"),
            QStringLiteral("進項流水號"), QStringLiteral("字軌"),     QStringLiteral("發票八碼"),
            QStringLiteral("廠商"),       QStringLiteral("廠商統編"), QStringLiteral("未稅"),
            QStringLiteral("稅金"),       QStringLiteral("狀態"),     QStringLiteral("作廢日期")};
}

QStringList ReportedBlankColumns() {
    return {QStringLiteral("年度"),    QStringLiteral("月份"), QStringLiteral("字軌"),
            QStringLiteral("起號"),    QStringLiteral("迄號"), QStringLiteral("產生日期"),
            QStringLiteral("產生時間")};
}

// 起號 and 迄號 are text, so their leading zeros stay, and arithmetic on a range needs a conversion
// first.
QStringList AllocationColumns() {
    return {QStringLiteral("年度"),     QStringLiteral("月份"),    QStringLiteral("字軌"),
            QStringLiteral("發票類別"), QStringLiteral("起號"),    QStringLiteral("迄號"),
            QStringLiteral("來源"),     QStringLiteral("匯入日期")};
}

// Repeats the period, 字軌 and range of AllocationColumns() instead of pointing to a row there by
// its key.
QStringList AllocationHolderColumns() {
    return {QStringLiteral("年度"), QStringLiteral("月份"), QStringLiteral("字軌"),
            QStringLiteral("起號"), QStringLiteral("迄號"), QStringLiteral("領用"),
            QStringLiteral("領用日期"),
            // "1" when the booklets are the holder's alone: no other till issues their numbers.
            QStringLiteral("專用")};
}

// The index on 訊息類別 and 號碼 is not unique, so the schema itself does not stop two rows for one
// message.
QStringList SettledUploadColumns() {
    return {QStringLiteral("訊息類別"), QStringLiteral("號碼"), QStringLiteral("日期"),
            QStringLiteral("狀態"),     QStringLiteral("代碼"), QStringLiteral("原因"),
            QStringLiteral("記錄日期")};
}

// 商品代碼 and 條碼 are text, so 00123 keeps its zeros. Products without a barcode may be many, as the
// unique index passes over an empty 條碼; an empty 商品代碼 can occur only once.
QStringList ProductColumns() {
    return {QStringLiteral("商品代碼"), QStringLiteral("條碼"), QStringLiteral("品名"),
            QStringLiteral("售價"),     QStringLiteral("稅別"), QStringLiteral("成本")};
}

// Tied to the invoice by 字軌 and 發票八碼, not by a key; their index is not unique, so the schema
// allows several payments for one invoice.
QStringList PaymentColumns() {
    return {QStringLiteral("年度"),     QStringLiteral("月份"),     QStringLiteral("字軌"),
            QStringLiteral("發票八碼"), QStringLiteral("付款方式"), QStringLiteral("金額"),
            QStringLiteral("收款"),     QStringLiteral("找零"),     QStringLiteral("付款日期"),
            QStringLiteral("付款時間"), QStringLiteral("收銀台")};
}

// 班別 and the four cash columns are numbers that start at 0; 報表 is text.
QStringList ShiftCloseColumns() {
    return {QStringLiteral("日期"),     QStringLiteral("收銀台"),   QStringLiteral("班別"),
            QStringLiteral("開始時間"), QStringLiteral("結束時間"), QStringLiteral("零用金"),
            QStringLiteral("應有現金"), QStringLiteral("點算現金"), QStringLiteral("差額"),
            QStringLiteral("報表")};
}

QStringList CustomerColumns() {
    return {QStringLiteral("客戶名稱"), QStringLiteral("客戶統編"), QStringLiteral("交易統計"),
            QStringLiteral("交易日期")};
}

// Gives the same answer that set the column's type. The name must be exact: with a table prefix,
// as in 銷項.未稅, it counts as text.
bool IsNumberColumn(const QString& column) {
    return NumberColumns().contains(column);
}

// The names go into the SQL unquoted, so only plain identifiers such as those in the lists above
// belong here.
QString ColumnList(const QStringList& columns) {
    return columns.join(u',');
}

// A count of 3 gives "?,?,?" and 0 gives empty text; the count must equal the number of columns
// named beside it.
QString Placeholders(qsizetype count) {
    QStringList marks;
    for (qsizetype i = 0; i < count; ++i) marks << QStringLiteral("?");
    return marks.join(u',');
}

QList<TableDefinition> Tables() {
    // Each call builds the lists anew, so appending to the result of PendingColumns() here leaves
    // other callers their 33 columns.
    return {
        {QStringLiteral("銷項"), SalesColumns()},
        {QStringLiteral("進項"), PurchaseColumns()},
        {QStringLiteral("留抵"), StockColumns()},
        {QStringLiteral("待印"), PendingColumns()
                                     << PendingPriceSourceColumn() << KeepingColumns()},
        {QStringLiteral("客戶"), CustomerColumns()},
        {QStringLiteral("折讓"), AllowanceColumns(), true},
        {QStringLiteral("進項折讓"), PurchaseAllowanceColumns(), true},
        {QStringLiteral("空白申報"), ReportedBlankColumns(), true},
        {QStringLiteral("配號"), AllocationColumns(), true},
        {QStringLiteral("配號領用"), AllocationHolderColumns(), true},
        {QStringLiteral("上傳結果"), SettledUploadColumns(), true},
        {QStringLiteral("商品"), ProductColumns(), true},
        {QStringLiteral("付款"), PaymentColumns(), true},
        {QStringLiteral("交班"), ShiftCloseColumns(), true},
    };
}

// The key column comes first and is in none of the column lists. Without IF NOT EXISTS the
// statement fails on a table already there, so the caller must know it is missing.
QString CreateTableStatement(const TableDefinition& table, Engine engine) {
    QStringList definitions{KeyColumnDefinition(engine)};
    for (const QString& c : table.columns) definitions << ColumnDefinition(c, engine);
    return QStringLiteral("CREATE TABLE %1 (%2)")
        .arg(table.name, definitions.join(QStringLiteral(", ")));
}

// Shares ColumnDefinition with new tables, so type and default agree. The column lands at the
// table's end whatever its place in the list, so queries must name their columns rather than count
// on the table's order.
QString AddColumnStatement(const QString& table, const QString& column, Engine engine) {
    return QStringLiteral("ALTER TABLE %1 ADD COLUMN %2")
        .arg(table, ColumnDefinition(column, engine));
}

// IF NOT EXISTS looks at the name only: the statements can be run again, but an index whose
// columns change here keeps its old form in existing books unless it gets a new name. Column order
// counts too: 配號_期別 serves a search by 年度 and 月份, but not well one by 字軌 alone. The unique ones
// fail to build over rows that already hold duplicates.
QStringList IndexStatements() {
    return {
        QStringLiteral("CREATE INDEX IF NOT EXISTS 銷項_八碼 ON 銷項 (字軌, 發票八碼)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS 進項_號碼 ON 進項 (字軌, 發票八碼)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS 進項_期別 ON 進項 (年度, 月份)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS 留抵_品名 ON 留抵 (品名)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS 留抵_進貨 ON 留抵 (字軌, 發票八碼, 進貨日期)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS 客戶_統編 ON 客戶 (客戶統編)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS 客戶_名稱 ON 客戶 (客戶名稱)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS 折讓_發票 ON 折讓 (字軌, 發票八碼)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS 折讓_單號 ON 折讓 (折讓單號)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS 折讓_期別 ON 折讓 (年度, 月份)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS 進項折讓_進項 ON 進項折讓 (進項流水號)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS 進項折讓_期別 ON 進項折讓 (年度, 月份)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS 空白申報_期別 ON 空白申報 (年度, 月份, 字軌)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS 配號_期別 ON 配號 (年度, 月份, 字軌)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS 配號領用_期別 ON 配號領用 (年度, 月份, 字軌)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS 上傳結果_號碼 ON 上傳結果 (訊息類別, 號碼)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS 付款_發票 ON 付款 (字軌, 發票八碼)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS 銷項_日期 ON 銷項 (發票日期)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS 交班_日期 ON 交班 (日期, 收銀台)"),
        // A scan must find one product: a code and a barcode name one product each.
        QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS 商品_代碼 ON 商品 (商品代碼)"),
        QStringLiteral(
            "CREATE UNIQUE INDEX IF NOT EXISTS 商品_條碼 ON 商品 (條碼) WHERE 條碼 <> ''"),
    };
}
