/*
 * Fills a test's books with a fixed set of rows whose totals can be worked out by hand. SalesBooks
 * does the work in one pass: blank numbers first, then sales, then allowances on the first sale,
 * then purchases and the allowance on one of them. The two insert helpers open the books
 * themselves and write one row per call, so an allowance of two lines takes two calls with the
 * same id. Later rows refer to earlier ones by invoice number, so the order of the calls matters.
 */
#pragma once

// A small period of books for the sales charts and the accountant's exports: the issued sales of
// each tax type with items in several slots, a void, an allowance with two lines and a voided
// one, a sale of the period before, purchases and an allowance received on one.
#include "reportkit.h"

// Quantity is fixed at 1, so the unit price equals the amount. A caller chooses the line number
// and the status; the dates, track WW and buyer are the same for each row, and the invoice number
// is not looked up among the sales.
inline void InsertSalesAllowance(const Books& books, const QString& id, int line,
                                 const QString& number, const QString& item, double amount,
                                 double tax, const QString& status = {}) {
    Db db(books);
    db.exec(QStringLiteral("INSERT INTO 折讓 (折讓單號, 折讓日期, 年度, 月份, 字軌, 發票八碼, "
                           "發票日期, 客戶統編, 客戶名稱, 序號, 品名, 數量, 單價, 金額, 稅金, "
                           "狀態) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
            {id, QStringLiteral("115-12-02"), QStringLiteral("115"), QStringLiteral("11-12"),
             QStringLiteral("WW"), number, QStringLiteral("115-11-20"), QStringLiteral("12345676"),
             QStringLiteral("大華"), line, item, 1, amount, amount, tax, status});
}

// The rate follows from the tax: 2000 with 100 is stored at 0.05 and 2100 in all, while 10 with no
// tax is stored at rate 0 and 10 in all.
inline void InsertPurchaseRow(const Books& books, const QString& number, const QString& date,
                              const QString& kind, double untaxed, double tax) {
    Db db(books);
    db.exec(
        QStringLiteral("INSERT INTO 進項 (廠商, 廠商統編, 發票日期, 字軌, 發票八碼, 年度, 月份, "
                       "稅別, 未稅, 稅率, 稅金, 含稅) VALUES (?,?,?,?,?,?,?,?,?,?,?,?)"),
        {QStringLiteral("大同行"), QStringLiteral("04595257"), date, QStringLiteral("QA"), number,
         QStringLiteral("115"), QStringLiteral("11-12"), kind, untaxed, tax > 0 ? 0.05 : 0.0, tax,
         untaxed + tax});
}

inline void SalesBooks(const Context& context) {
    const Books& books = context.books();
    Db db(books);
    const QString name = QStringLiteral("客戶名稱"), number = QStringLiteral("客戶統編");
    const QString date = QStringLiteral("發票日期");
    InsertBlankBox(context, 1, 8);
    // Slots 1 and 6 are filled with a gap between them: 600 + 400 make the untaxed 1000, so a
    // reader that stops at the first empty slot comes out 400 short.
    Issue(books, "00000001", QStringLiteral("應稅"), 1000, 50,
          {{number, QStringLiteral("12345676")},
           {name, QStringLiteral("大華")},
           {QStringLiteral("稅率"), 0.05},
           {QStringLiteral("品名1"), QStringLiteral("保溫杯")},
           {QStringLiteral("數量1"), 2},
           {QStringLiteral("單價1"), 300},
           {QStringLiteral("小計1"), 600},
           {QStringLiteral("品名6"), QStringLiteral("茶壺")},
           {QStringLiteral("數量6"), 1},
           {QStringLiteral("單價6"), 400},
           {QStringLiteral("小計6"), 400}});
    Issue(books, "00000002", QStringLiteral("零稅"), 300, 0,
          {{QStringLiteral("品名1"), QStringLiteral("茶壺")},
           {QStringLiteral("數量1"), 1},
           {QStringLiteral("小計1"), 300}});
    Issue(books, "00000003", QStringLiteral("免稅"), 200, 0,
          {{number, QStringLiteral("12345676")},
           {name, QStringLiteral("大華")},
           {date, QStringLiteral("115-12-02")},
           {QStringLiteral("品名1"), QStringLiteral("保溫杯")},
           {QStringLiteral("數量1"), 1},
           {QStringLiteral("小計1"), 200}});
    // A void keeps its amounts, so a sum that wrongly counts it is off by 999 and 49.
    Issue(books, "00000004", QStringLiteral("作廢"), 999, 49,
          {{date, QStringLiteral("115-11-21")},
           {QStringLiteral("品名1"), QStringLiteral("保溫杯")},
           {QStringLiteral("小計1"), 999}});
    // Dated on the period's last day. The item sits in slot 2 with no slot 1 given, and its name
    // holds a comma and double quotes, which a comma-separated export must quote.
    Issue(books, "00000005", QStringLiteral("應稅"), 100, 5,
          {{name, QStringLiteral("小明")},
           {date, QStringLiteral("115-12-31")},
           {QStringLiteral("品名2"), QStringLiteral("筆, 紅\"色\"")},
           {QStringLiteral("數量2"), 10},
           {QStringLiteral("單價2"), 10},
           {QStringLiteral("小計2"), 100}});
    InsertSale(context, QStringLiteral("00000009"), QStringLiteral("應稅"),
               {{QStringLiteral("月份"), QStringLiteral("09-10")},
                {date, QStringLiteral("115-10-31")},
                {QStringLiteral("未稅"), 500},
                {QStringLiteral("稅金"), 25},
                {QStringLiteral("品名1"), QStringLiteral("保溫杯")},
                {QStringLiteral("小計1"), 500}},
               &db);
    // Two lines of one allowance take 120 and 6 off the first sale's 1000 and 50; the voided A2
    // must not lower them further.
    InsertSalesAllowance(books, QStringLiteral("A1"), 1, QStringLiteral("00000001"),
                         QStringLiteral("保溫杯"), 100, 5);
    InsertSalesAllowance(books, QStringLiteral("A1"), 2, QStringLiteral("00000001"),
                         QStringLiteral("茶壺"), 20, 1);
    InsertSalesAllowance(books, QStringLiteral("A2"), 1, QStringLiteral("00000001"),
                         QStringLiteral("茶壺"), 50, 2, QStringLiteral("作廢"));
    InsertPurchaseRow(books, QStringLiteral("00000011"), QStringLiteral("115-11-03"),
                      QStringLiteral("應稅"), 2000, 100);
    InsertPurchaseRow(books, QStringLiteral("00000012"), QStringLiteral("115-12-05"),
                      QStringLiteral("免稅"), 10, 0);
    // The vendor, track and serial number are copied from the purchase found by its number, so
    // that purchase must be inserted first: without a match the statement adds no row and reports
    // no error.
    db.exec(
        QStringLiteral("INSERT INTO 進項折讓 (折讓日期, 年度, 月份, 進項流水號, 字軌, 發票八碼, "
                       "廠商, 廠商統編, 未稅, 稅金) SELECT ?, ?, ?, 流水號, 字軌, 發票八碼, 廠商, "
                       "廠商統編, ?, ? FROM 進項 WHERE 發票八碼 = ?"),
        {QStringLiteral("115-12-06"), QStringLiteral("115"), QStringLiteral("11-12"), 200, 10,
         QStringLiteral("00000011")});
}
