/*
 * Turns a range of sales and purchase records into tables of typed cells and writes them as CSV
 * bytes or as one Excel workbook. Each table is described by a field list and an SQL text whose
 * columns must stand in the same order; AddCells walks a result row by that list, and Titles makes
 * the headings from it, so headings and cells line up. Cells are held as QVariant, and their type
 * (double, QDate or text) is what CellText and WriteWorkbook later go by. The readers share one
 * open Db passed in by ReadExportSheet or ReadExportSheets.
 */
#include "reports/accountantexport.h"

#include <xlsxwriter.h>

#include <QDate>
#include <QFile>
#include <QTemporaryDir>

#include "common/csv.h"
#include "common/numbers.h"
#include "common/roc.h"
#include "common/textfile.h"
#include "db/database.h"
#include "db/dialect.h"
#include "reports/salesrange.h"

namespace {

// How a selected column becomes cells.
enum class Kind {
    Text,
    // Becomes a double, the type by which the writers tell a number from text.
    Number,
    Date,           // two cells: the ROC text and the day
    InvoiceNumber,  // this column's track and the next one's eight digits, as one text
    EInvoice,       // "1" on an e-invoice: 是
    Voucher,        // a purchase's voucher kind; older rows without one are 三聯式
};
// A list of these must follow the order of the SELECT it is read with, since columns are found by
// position and not by title.
struct Field {
    const char16_t* title;
    Kind kind;
};

// A date gets two headings because AddCells gives it two cells, while an invoice number gets one
// although it takes two columns. The four invoice fields of ReadSaleItems thus give five headings.
QStringList Titles(const QList<Field>& fields) {
    QStringList titles;
    for (const Field& f : fields) {
        titles << QString::fromUtf16(f.title);
        if (f.kind == Kind::Date) titles << QString::fromUtf16(f.title) + QStringLiteral("(西元)");
    }
    return titles;
}

// The cells of fields read from the row's columns from `first` on; a field takes one column,
// an invoice number two.
void AddCells(const RowReader& row, const QList<Field>& fields, int first, QVariantList* cells) {
    // c counts columns of the row, not cells written: a date adds two cells from one column, an
    // invoice number one cell from two.
    int c = first;
    for (const Field& f : fields) {
        switch (f.kind) {
            case Kind::Text:
                *cells << row.text(c);
                break;
            case Kind::Number:
                *cells << row.number(c);
                break;
            // The second cell is added even when the text is no real date, then as an invalid
            // QDate. Leaving it out would move every later cell of the row one heading to the
            // left.
            case Kind::Date:
                *cells << row.text(c) << RealRocDate(row.text(c)).value_or(QDate());
                break;
            case Kind::InvoiceNumber:
                *cells << row.text(c).toUpper() + row.text(c + 1);
                // Steps past the column of the digits; the ++c after the switch accounts for the
                // track. With the track in column 3, the next field is read from column 5.
                ++c;
                break;
            case Kind::EInvoice:
                *cells << (row.text(c) == u"1" ? QStringLiteral("是") : QString());
                break;
            case Kind::Voucher:
                *cells << (row.text(c).isEmpty() ? QStringLiteral("三聯式") : row.text(c));
                break;
        }
        ++c;
    }
}

// The values bind to the question marks of sql by position, so both must be in the same order.
struct Query {
    QString sql;
    QVariantList values;
};

// SELECT columns FROM table WHERE the range, the further condition ORDER BY.
Query Select(const QString& columns, const QString& from, const RangeCondition& range,
             const QString& further, const QVariantList& furtherValues, const QString& order) {
    // The range condition stands before the further one, so its values go first as well. AND is
    // written in every case, so further must hold a condition even when there is nothing to narrow
    // down.
    return {QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM ") + from +
                QStringLiteral(" WHERE ") + range.sql + QStringLiteral(" AND ") + further +
                QStringLiteral(" ORDER BY ") + order,
            range.values + furtherValues};
}

// The 狀態 words of invoices that count as issued. There must be as many as question marks in the IN
// (?, ?, ?) of ReadSales and ReadSaleItems; a voided invoice has 作廢 in the same column and so
// drops out of both.
QVariantList IssuedValues() {
    return {QStringLiteral("應稅"), QStringLiteral("零稅"), QStringLiteral("免稅")};
}

// Shared by the invoice sheet and the item sheet, so that both list the invoices in the same
// order.
QString SalesOrder(Engine engine) {
    return DigitOrder(engine, QStringLiteral("發票日期")) + QStringLiteral(", 字軌, ") +
           DigitOrder(engine, QStringLiteral("發票八碼"));
}

// Reads a sheet with one output row per database row. Column 0 of the query must belong to the
// first field; ReadSaleItems, which makes several rows from one, has its own loop.
ExportSheet ReadFields(Db& db, const QString& name, const QList<Field>& fields, const Query& q) {
    ExportSheet sheet{name, Titles(fields), {}};
    RowReader rows(db, q.sql, q.values);
    while (rows.next()) {
        QVariantList cells;
        AddCells(rows, fields, 0, &cells);
        sheet.rows << cells;
    }
    return sheet;
}

ExportSheet ReadSales(Db& db, const SalesRange& range) {
    // Seventeen fields stand for eighteen columns, because 發票號碼 takes both 字軌 and 發票八碼. 課稅別 is
    // filled from 狀態, which holds the tax type of an issued invoice.
    static const QList<Field> fields{{u"發票日期", Kind::Date}, {u"年度", Kind::Text},
                                     {u"月份", Kind::Text},     {u"發票號碼", Kind::InvoiceNumber},
                                     {u"客戶名稱", Kind::Text}, {u"客戶統編", Kind::Text},
                                     {u"課稅別", Kind::Text},   {u"銷售額", Kind::Number},
                                     {u"稅率", Kind::Number},   {u"稅額", Kind::Number},
                                     {u"總計", Kind::Number},   {u"備註1", Kind::Text},
                                     {u"備註2", Kind::Text},    {u"電子發票", Kind::EInvoice},
                                     {u"載具類別", Kind::Text}, {u"載具號碼", Kind::Text},
                                     {u"愛心碼", Kind::Text}};
    return ReadFields(
        db, ExportTableName(ExportTable::Sales), fields,
        Select(QStringLiteral("發票日期, 年度, 月份, 字軌, 發票八碼, 客戶名稱, 客戶統編, 狀態, "
                              "未稅, 稅率, 稅金, 含稅, 備註1, 備註2, 電子發票, 載具類別, "
                              "載具號碼, 愛心碼"),
               QStringLiteral("銷項"), RangeRows(range, QStringLiteral("發票日期")),
               QStringLiteral("狀態 IN (?, ?, ?)"), IssuedValues(), SalesOrder(db.engine())));
}

// A sales row keeps up to six items side by side in numbered columns. Each named one becomes a row
// of its own here, with the invoice's cells repeated in front.
ExportSheet ReadSaleItems(Db& db, const SalesRange& range) {
    static const QList<Field> invoice{{u"發票日期", Kind::Date},
                                      {u"發票號碼", Kind::InvoiceNumber},
                                      {u"客戶統編", Kind::Text},
                                      {u"課稅別", Kind::Text}};
    static const QList<Field> item{{u"品名", Kind::Text},
                                   {u"數量", Kind::Number},
                                   {u"單價", Kind::Number},
                                   {u"成本", Kind::Number},
                                   {u"小計", Kind::Number}};
    // Must equal the number of columns selected before 品名1: 發票日期, 字軌, 發票八碼, 客戶統編, 狀態 and 流水號. A
    // column added there moves this number too.
    constexpr int kFirstItemColumn = 6;
    ExportSheet sheet{ExportTableName(ExportTable::SaleItems),
                      Titles(invoice) + QStringList{QStringLiteral("序號")} + Titles(item),
                      {}};
    QString columns = QStringLiteral("發票日期, 字軌, 發票八碼, 客戶統編, 狀態, 流水號");
    // arg replaces each %1, so n = 2 adds 品名2, 數量2, 單價2, 成本2 and 小計2. The five must keep the order
    // of the item fields.
    for (int n = 1; n <= 6; ++n)
        columns += QStringLiteral(", 品名%1, 數量%1, 單價%1, 成本%1, 小計%1").arg(n);
    const Query q =
        Select(columns, QStringLiteral("銷項"), RangeRows(range, QStringLiteral("發票日期")),
               QStringLiteral("狀態 IN (?, ?, ?)"), IssuedValues(), SalesOrder(db.engine()));
    RowReader rows(db, q.sql, q.values);
    while (rows.next()) {
        QVariantList head;
        AddCells(rows, invoice, 0, &head);
        for (int slot = 0; slot < 6; ++slot) {
            // Each item field takes one column, so the list's size is also the width of a slot:
            // the third slot (slot = 2) starts at 6 + 2 * 5 = 16. A field kind that takes two
            // columns would break this.
            const int first = kFirstItemColumn + slot * static_cast<int>(item.size());
            // A slot without a name gives no row, but the numbering still follows the slots: names
            // in slots 1 and 3 give 序號 1 and 3. An invoice with no named item does not appear in
            // this sheet.
            if (rows.text(first).isEmpty()) continue;
            QVariantList cells = head;
            // Made a double on purpose of the cell type: as an int it would fail the writer's test
            // for Double and land in the workbook as text.
            cells << double(slot + 1);
            AddCells(rows, item, first, &cells);
            sheet.rows << cells;
        }
    }
    return sheet;
}

// Takes the rows that IssuedValues leaves out, ordered by track and number without regard to the
// date.
ExportSheet ReadVoids(Db& db, const SalesRange& range) {
    static const QList<Field> fields{
        {u"發票日期", Kind::Date},          {u"年度", Kind::Text},     {u"月份", Kind::Text},
        {u"發票號碼", Kind::InvoiceNumber}, {u"客戶名稱", Kind::Text}, {u"客戶統編", Kind::Text},
        {u"銷售額", Kind::Number},          {u"稅額", Kind::Number},   {u"總計", Kind::Number}};
    return ReadFields(
        db, ExportTableName(ExportTable::Voids), fields,
        Select(QStringLiteral("發票日期, 年度, 月份, 字軌, 發票八碼, 客戶名稱, 客戶統編, 未稅, "
                              "稅金, 含稅"),
               QStringLiteral("銷項"), RangeRows(range, QStringLiteral("發票日期")),
               QStringLiteral("狀態 = ?"), {QStringLiteral("作廢")},
               QStringLiteral("字軌, ") + DigitOrder(db.engine(), QStringLiteral("發票八碼"))));
}

// Leaves out voided allowances. The IS NULL test is needed because in SQL a comparison with NULL
// is not true, so <> alone would also drop allowances that have no 狀態. The LEFT JOIN keeps an
// allowance whose sales row is not found. Columns carry a prefix because both tables have names
// such as 年度 and 月份.
ExportSheet ReadAllowances(Db& db, const SalesRange& range) {
    static const QList<Field> fields{{u"折讓單號", Kind::Text},
                                     {u"折讓日期", Kind::Date},
                                     {u"年度", Kind::Text},
                                     {u"月份", Kind::Text},
                                     {u"原發票號碼", Kind::InvoiceNumber},
                                     {u"原發票日期", Kind::Date},
                                     {u"客戶統編", Kind::Text},
                                     {u"客戶名稱", Kind::Text},
                                     {u"課稅別", Kind::Text},
                                     {u"序號", Kind::Number},
                                     {u"品名", Kind::Text},
                                     {u"數量", Kind::Number},
                                     {u"單價", Kind::Number},
                                     {u"折讓金額", Kind::Number},
                                     {u"折讓稅額", Kind::Number}};
    // The original invoice's tax type, from its sales row, as the period's figures take it.
    return ReadFields(
        db, ExportTableName(ExportTable::Allowances), fields,
        Select(QStringLiteral("a.折讓單號, a.折讓日期, a.年度, a.月份, a.字軌, a.發票八碼, "
                              "a.發票日期, a.客戶統編, a.客戶名稱, s.狀態, a.序號, a.品名, "
                              "a.數量, a.單價, a.金額, a.稅金"),
               QStringLiteral("折讓 a LEFT JOIN 銷項 s ON s.字軌 = a.字軌 AND s.發票八碼 = "
                              "a.發票八碼 AND s.發票日期 = a.發票日期"),
               RangeRows(range, QStringLiteral("折讓日期"), QStringLiteral("a.")),
               QStringLiteral("(a.狀態 IS NULL OR a.狀態 <> ?)"), {QStringLiteral("作廢")},
               QStringLiteral("a.折讓日期, a.折讓單號, a.序號")));
}

ExportSheet ReadPurchases(Db& db, const SalesRange& range) {
    static const QList<Field> fields{
        {u"發票日期", Kind::Date},    {u"年度", Kind::Text},     {u"月份", Kind::Text},
        {u"廠商", Kind::Text},        {u"廠商統編", Kind::Text}, {u"發票號碼", Kind::InvoiceNumber},
        {u"憑證種類", Kind::Voucher}, {u"課稅別", Kind::Text},   {u"未稅", Kind::Number},
        {u"稅率", Kind::Number},      {u"稅額", Kind::Number},   {u"總計", Kind::Number}};
    // 流水號 > 0 needs no bound value, hence the empty list; it supplies the condition that Select
    // expects after its AND.
    return ReadFields(
        db, ExportTableName(ExportTable::Purchases), fields,
        Select(QStringLiteral("發票日期, 年度, 月份, 廠商, 廠商統編, 字軌, 發票八碼, 憑證種類, "
                              "稅別, 未稅, 稅率, 稅金, 含稅"),
               QStringLiteral("進項"), RangeRows(range, QStringLiteral("發票日期")),
               QStringLiteral("流水號 > 0"), {},
               DigitOrder(db.engine(), QStringLiteral("發票日期")) + QStringLiteral(", 流水號")));
}

ExportSheet ReadPurchaseAllowances(Db& db, const SalesRange& range) {
    static const QList<Field> fields{
        {u"折讓日期", Kind::Date},  {u"年度", Kind::Text},
        {u"月份", Kind::Text},      {u"廠商", Kind::Text},
        {u"廠商統編", Kind::Text},  {u"原發票號碼", Kind::InvoiceNumber},
        {u"課稅別", Kind::Text},    {u"折讓金額", Kind::Number},
        {u"折讓稅額", Kind::Number}};
    // The tax type comes from the purchase the allowance points to by serial number. With the LEFT
    // JOIN, an allowance still shows when that purchase no longer exists, with 稅別 then NULL.
    return ReadFields(
        db, ExportTableName(ExportTable::PurchaseAllowances), fields,
        Select(QStringLiteral("a.折讓日期, a.年度, a.月份, a.廠商, a.廠商統編, a.字軌, "
                              "a.發票八碼, p.稅別, a.未稅, a.稅金"),
               QStringLiteral("進項折讓 a LEFT JOIN 進項 p ON p.流水號 = a.進項流水號"),
               RangeRows(range, QStringLiteral("折讓日期"), QStringLiteral("a.")),
               QStringLiteral("(a.狀態 IS NULL OR a.狀態 <> ?)"), {QStringLiteral("作廢")},
               QStringLiteral("a.折讓日期, a.流水號")));
}

// A new table needs a case here and in ExportTableName, and an entry in ExportTables to be part of
// the full export.
ExportSheet ReadSheet(Db& db, ExportTable table, const SalesRange& range) {
    switch (table) {
        case ExportTable::Sales:
            return ReadSales(db, range);
        case ExportTable::SaleItems:
            return ReadSaleItems(db, range);
        case ExportTable::Voids:
            return ReadVoids(db, range);
        case ExportTable::Allowances:
            return ReadAllowances(db, range);
        case ExportTable::Purchases:
            return ReadPurchases(db, range);
        case ExportTable::PurchaseAllowances:
            return ReadPurchaseAllowances(db, range);
    }
    return {};
}

// The CSV form of a cell. An invalid date gives an empty text, as QDate::toString does, so the
// field stays in place but blank.
QString CellText(const QVariant& cell) {
    if (cell.typeId() == QMetaType::Double) return PlainDecimal(cell.toDouble());
    if (cell.typeId() == QMetaType::QDate) return cell.toDate().toString(Qt::ISODate);
    return cell.toString();
}

// The result has to live as long as the pointer taken from it; the callers use c_str within a
// single call, where the temporary still exists.
std::string Utf8(const QString& text) {
    return text.toStdString();
}

}  // namespace

// The order here is the order of the sheets from ReadExportSheets, and so of the tabs when that
// list is passed to WriteWorkbook.
const QList<ExportTable>& ExportTables() {
    static const QList<ExportTable> tables{ExportTable::Sales,     ExportTable::SaleItems,
                                           ExportTable::Voids,     ExportTable::Allowances,
                                           ExportTable::Purchases, ExportTable::PurchaseAllowances};
    return tables;
}

// Also serves as the worksheet name, so names must differ from one another and keep to Excel's
// rules: at most 31 characters, and none of the characters it forbids, such as a slash.
QString ExportTableName(ExportTable table) {
    switch (table) {
        case ExportTable::Sales:
            return QStringLiteral("銷項發票");
        case ExportTable::SaleItems:
            return QStringLiteral("銷項明細");
        case ExportTable::Voids:
            return QStringLiteral("作廢發票");
        case ExportTable::Allowances:
            return QStringLiteral("銷項折讓");
        case ExportTable::Purchases:
            return QStringLiteral("進項發票");
        case ExportTable::PurchaseAllowances:
            return QStringLiteral("進項折讓");
    }
    return {};
}

ExportSheet ReadExportSheet(const Books& books, ExportTable table, const SalesRange& range) {
    Db db(books);
    return ReadSheet(db, table, range);
}

// Reads the tables one after another over a single connection, where calling ReadExportSheet for
// each would open one every time.
QList<ExportSheet> ReadExportSheets(const Books& books, const SalesRange& range) {
    Db db(books);
    QList<ExportSheet> sheets;
    for (ExportTable table : ExportTables()) sheets << ReadSheet(db, table, range);
    return sheets;
}

QByteArray SheetCsvBytes(const ExportSheet& sheet) {
    QList<QStringList> records{sheet.titles};
    for (const QVariantList& row : sheet.rows) {
        // The reference points into records and holds only until the next emplace_back, so it is
        // taken afresh for each row.
        QStringList& fields = records.emplace_back();
        for (const QVariant& cell : row) fields << CellText(cell);
    }
    return CsvFileBytes(records);
}

// Builds the workbook in a temporary folder and hands its bytes to ReplaceFile at the end, so a
// failure before that leaves path untouched. Returns the reason for a failure, or an empty text
// when the file was written. The folder goes away with work on every return.
QString WriteWorkbook(const QString& path, const QList<ExportSheet>& sheets) {
    QTemporaryDir work;
    if (!work.isValid()) return QStringLiteral("暫存資料夾無法建立: ") + work.errorString();
    const QByteArray file = QFile::encodeName(work.filePath(QStringLiteral("book.xlsx")));
    QByteArray folder = QFile::encodeName(work.path());
    // Rows go out as they are written, so a large period does not sit in memory twice.
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    // The option takes a bare pointer, so folder is a named variable that outlives the call below.
    // The library's own temporary files then also lie in the folder that work removes.
    options.tmpdir = folder.data();
    lxw_workbook* book = workbook_new_opt(file.constData(), &options);
    if (!book) return QStringLiteral("Excel 檔無法建立");
    lxw_format* title = workbook_add_format(book);
    format_set_bold(title);
    lxw_format* day = workbook_add_format(book);
    format_set_num_format(day, "yyyy-mm-dd");
    for (const ExportSheet& sheet : sheets) {
        lxw_worksheet* ws = workbook_add_worksheet(book, Utf8(sheet.name).c_str());
        for (qsizetype c = 0; c < sheet.titles.size(); ++c) {
            const auto col = static_cast<lxw_col_t>(c);
            worksheet_set_column(ws, col, col, 12, nullptr);
            worksheet_write_string(ws, 0, col, Utf8(sheet.titles.at(c)).c_str(), title);
        }
        worksheet_freeze_panes(ws, 1, 0);
        // Rows must be written from top to bottom: in constant memory mode an earlier row is
        // flushed once a later one begins and cannot be filled in any more. Row 0 holds the
        // headings, so sheet row r goes to r + 1.
        for (qsizetype r = 0; r < sheet.rows.size(); ++r) {
            const auto row = static_cast<lxw_row_t>(r + 1);
            const QVariantList& cells = sheet.rows.at(r);
            for (qsizetype c = 0; c < cells.size(); ++c) {
                const QVariant& cell = cells.at(c);
                const auto col = static_cast<lxw_col_t>(c);
                if (cell.typeId() == QMetaType::Double) {
                    worksheet_write_number(ws, row, col, cell.toDouble(), nullptr);
                } else if (cell.typeId() == QMetaType::QDate) {
                    const QDate d = cell.toDate();
                    // Leaves the cell blank. The column comes from c, so the cells after it stay
                    // under their headings.
                    if (!d.isValid()) continue;
                    lxw_datetime when{d.year(), d.month(), d.day(), 0, 0, 0};
                    worksheet_write_datetime(ws, row, col, &when, day);
                } else if (const QString text = cell.toString(); !text.isEmpty()) {
                    worksheet_write_string(ws, row, col, Utf8(text).c_str(), nullptr);
                }
            }
        }
    }
    // Writes out the file and frees the workbook with its sheets and formats, so book, title and
    // day must not be used from here on.
    const lxw_error closed = workbook_close(book);
    if (closed != LXW_NO_ERROR) {
        return QStringLiteral("Excel 檔無法寫入: ") + QString::fromUtf8(lxw_strerror(closed));
    }
    // Declared after work and therefore destroyed before it: the file is closed by the time the
    // folder is removed, which matters on Windows, where an open file cannot be deleted.
    QFile made(QFile::decodeName(file));
    if (!made.open(QIODevice::ReadOnly))
        return QStringLiteral("Excel 檔無法讀回: ") + made.errorString();
    QString error;
    if (!ReplaceFile(path, made.readAll(), &error)) return error;
    return {};
}

// The suffix is appended as it is, so its dot must be part of it.
QString ExportFileName(const QString& what, const SalesRange& range, const QString& suffix) {
    return what + u'_' + range.nameText() + suffix;
}
