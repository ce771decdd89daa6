// The invoice screen's lookups, voiding and queue on the large database, each as its button or
// Enter key runs it, the lists filled.
#include <QAbstractButton>
#include <QCheckBox>
#include <QLineEdit>

#include "bench.h"
#include "benchscreen.h"
#include "common/gui/messagebox.h"
#include "common/gui/reportlist.h"
#include "common/roc.h"
#include "core/context.h"
#include "db/database.h"
#include "db/dialect.h"
#include "db/schema.h"
#include "issuing/gui/invoicescreen.h"
#include "issuing/invoicerows.h"
#include "issuing/voiding.h"
#include "raw.h"

namespace {

QLineEdit* Box(Context& context, const char* name) {
    return BenchScreen(context).findChild<QLineEdit*>(QString::fromLatin1(name));
}

void Click(Context& context, const char* name) {
    BenchScreen(context).findChild<QAbstractButton*>(QString::fromLatin1(name))->click();
}

ReportList* List(Context& context, const char* name) {
    return BenchScreen(context).findChild<ReportList*>(QString::fromLatin1(name));
}

void Expect(bool fact, const char* what) {
    if (!fact) throw DbError(QStringLiteral("bench: ") + QString::fromLatin1(what));
}

// The number after the first, which the bare connection voids.
QString RawVoidNumber() {
    return EightDigit(LargeDatabase().firstNumber.toLongLong() + 1);
}

// The first number, and the one after it, as issued invoices that sold one piece from each of
// six stock rows.
void IssueFirstNumbersAgain(Context& context) {
    const LargeDatabaseFacts& facts = LargeDatabase();
    QString sql = QStringLiteral("UPDATE 銷項 SET 狀態=?");
    QVariantList values{QStringLiteral("應稅")};
    for (int n = 1; n <= 6; ++n) {
        sql += QStringLiteral(",數量%1=1,編號%1=?").arg(n);
        values << facts.stockCodes[n - 1];
    }
    sql += QStringLiteral(" WHERE 年度=? AND 月份=? AND 字軌=? AND 發票八碼 IN (?,?)");
    values << facts.year << facts.period << facts.track << facts.firstNumber << RawVoidNumber();
    Db db(context.books());
    db.exec(sql, values);
    BenchScreen(context).setNumberBox(facts.firstNumber);
    MessageBox::setNextAnswer(MessageBox::Answer::Ok);
}

// What the void button does with the database and the day's log, through the bare connection:
// the row read, the stock given back (in one statement) and the row marked within a savepoint, on
// the server the row and the stock rows locked first, the log line, the row read again for the
// screen.
void RawVoid(Context& context) {
    const LargeDatabaseFacts& f = LargeDatabase();
    const QVariantList key{f.year, f.period, f.track, RawVoidNumber()};
    RawConnection db(context.books());
    const bool server = db.engine() == Engine::Server;
    db.run(InvoiceRowStatement(), key);
    // The program's savepoint outside a transaction is a transaction of its own.
    db.run(QStringLiteral("BEGIN"));
    const QStringList row =
        db.firstRow(VoidRowStatement() + (server ? QStringLiteral(" FOR UPDATE") : QString()), key);
    QVariantList codes, stock;
    QString cases;
    for (int code : f.stockCodes) {
        codes << qint64(code);
        cases += QStringLiteral(" WHEN ? THEN 數量+?");
        stock << double(code) << 1.0;
    }
    for (int code : f.stockCodes) stock << double(code);
    if (server) {
        db.run(QStringLiteral("SELECT 流水號 FROM 留抵 WHERE 流水號 IN (%1) ORDER BY 流水號 FOR "
                              "UPDATE")
                   .arg(Placeholders(codes.size())),
               codes);
    }
    db.run(QStringLiteral("UPDATE 留抵 SET 數量=CASE 流水號%1 END WHERE 流水號 IN (%2)")
               .arg(cases, Placeholders(codes.size())),
           stock);
    db.run(QStringLiteral("UPDATE 銷項 SET 狀態=? WHERE 流水號=? AND 狀態=?"),
           {QStringLiteral("作廢"), row.value(1).toLongLong(), row.value(0)});
    Expect(db.changes() == 1, "raw void");
    db.run(QStringLiteral("COMMIT"));
    RawLogLine(QStringLiteral("115-01-01 10:00 ") + f.track + RawVoidNumber() +
               QStringLiteral(" 作廢--作廢發票"));
    db.run(InvoiceRowStatement(), key);
}

void FillThreeItems(Context& context) {
    InvoiceScreen& screen = BenchScreen(context);
    // A blank number of the open box, so that only the three items are on the screen.
    screen.setNumberBox(EightDigit(LargeDatabase().firstNumber.toLongLong() + 150));
    screen.LoadCurrentInvoice();
    Box(context, "Text15")->setText(QStringLiteral("客戶77"));
    Box(context, "Text16")->setText(QStringLiteral("12345077"));
    for (int n = 1; n <= 3; ++n) {
        Box(context, "Text21")->setText(QStringLiteral("紙杯%1").arg(n));
        Box(context, "Text8")->setText(QString::number(n));
        Box(context, "Text9")->setText(QStringLiteral("12.5"));
        Box(context, "Text28")->setText(QStringLiteral("8"));
        screen.AddInvoiceItem();
    }
}

// The customers whose name holds the text, as the search reads them.
void RawCustomerSearch(Context& context) {
    RawConnection db(context.books());
    const BoundCondition name = Contains(db.engine(), QStringLiteral("客戶名稱"),
                                         QStringLiteral("客戶1234"), Wildcards::AsTyped);
    db.run(QStringLiteral("SELECT 客戶名稱,客戶統編,交易統計,交易日期,流水號 FROM 客戶 WHERE ") +
               name.sql,
           name.values);
}

// The product of the text as a barcode and as a code, then the stock rows left whose name holds
// it. The program sorts the rows by name itself on the server; on the file the bare connection
// lacks the program's name order and leaves them unsorted.
void RawStockLookup(Context& context) {
    const QString text = QStringLiteral("馬克杯3");
    RawConnection db(context.books());
    for (const char* where : {" WHERE 條碼 = ? AND 條碼 <> ''", " WHERE 商品代碼 = ?"}) {
        db.run(QStringLiteral("SELECT 流水號,商品代碼,條碼,品名,售價,稅別,成本 FROM 商品") +
                   QString::fromUtf8(where),
               {text});
    }
    const BoundCondition name =
        Contains(db.engine(), QStringLiteral("品名"), text, Wildcards::AsTyped);
    db.run(QStringLiteral("SELECT s.品名,s.數量,s.單價,s.進貨日期,s.廠商,s.字軌,s.發票八碼,"
                          "s.出貨日期,s.流水號 ") +
               MatchedRows(db.engine(), QStringLiteral("留抵"), QStringLiteral("留抵_品名"),
                           name.sql, QStringLiteral("s.數量 > 0")),
           name.values);
}

const BenchRegistrar customerSearch({
    230,
    QStringLiteral("customer_search_name"),
    [](Context& context) { Box(context, "Text15")->setText(QStringLiteral("客戶1234")); },
    [](Context& context) {
        Q_EMIT Box(context, "Text15")->returnPressed();
        Expect(List(context, "ListView2")->rowCount() == 11, "customers");
    },
    21,
    RawCustomerSearch,
    1.5,
});

const BenchRegistrar stockLookup({
    240,
    QStringLiteral("stock_lookup"),
    [](Context& context) { Box(context, "Text21")->setText(QStringLiteral("馬克杯3")); },
    [](Context& context) {
        Q_EMIT Box(context, "Text21")->returnPressed();
        Expect(List(context, "ListView3")->rowCount() > 100, "stock");
    },
    21,
    RawStockLookup,
    1.5,
});

const BenchRegistrar voidInvoice({
    250,
    QStringLiteral("void_invoice"),
    IssueFirstNumbersAgain,
    [](Context& context) {
        Click(context, "Command9");
        Expect(Box(context, "Text32")->text() == QStringLiteral("作廢"), "void");
    },
    // A write waits on the disk, whose time varies more than the work: more runs.
    61,
    RawVoid,
});

const BenchRegistrar queueStoreFetch({
    260,
    QStringLiteral("queue_store_fetch"),
    FillThreeItems,
    [](Context& context) {
        Click(context, "Command4");
        ReportList* queue = List(context, "ListView4");
        queue->selectRow(queue->rowCount() - 1);
        Click(context, "Command11");
        Expect(
            BenchScreen(context).findChild<ReportList*>(QStringLiteral("ListView1"))->rowCount() ==
                3,
            "queue");
    },
});

}  // namespace
