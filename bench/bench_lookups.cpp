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
#include "core/settings.h"
#include "db/database.h"
#include "issuing/gui/invoicescreen.h"
#include "issuing/invoicerows.h"
#include "issuing/voiding.h"
#include "raw.h"

namespace {

QLineEdit* Box(const char* name) {
    return BenchScreen().findChild<QLineEdit*>(QString::fromLatin1(name));
}

void Click(const char* name) {
    BenchScreen().findChild<QAbstractButton*>(QString::fromLatin1(name))->click();
}

ReportList* List(const char* name) {
    return BenchScreen().findChild<ReportList*>(QString::fromLatin1(name));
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
void IssueFirstNumbersAgain() {
    const LargeDatabaseFacts& facts = LargeDatabase();
    QString sql = QStringLiteral("UPDATE 銷項 SET 狀態=?");
    QVariantList values{QStringLiteral("應稅")};
    for (int n = 1; n <= 6; ++n) {
        sql += QStringLiteral(",數量%1=1,編號%1=?").arg(n);
        values << facts.stockCodes[n - 1];
    }
    sql += QStringLiteral(" WHERE 年度=? AND 月份=? AND 字軌=? AND 發票八碼 IN (?,?)");
    values << facts.year << facts.period << facts.track << facts.firstNumber << RawVoidNumber();
    Db db;
    db.exec(sql, values);
    BenchScreen().setNumberBox(facts.firstNumber);
    MessageBox::setNextAnswer(MessageBox::Answer::Ok);
}

// What the void button does with the database and the day's log, through the bare connection:
// the row read, the stock given back and the row marked within a savepoint, the log line, the
// row read again for the screen.
void RawVoid() {
    const LargeDatabaseFacts& f = LargeDatabase();
    const QVariantList key{f.year, f.period, f.track, RawVoidNumber()};
    RawConnection db;
    db.run(InvoiceRowStatement(), key);
    // The program's savepoint outside a transaction is a transaction of its own.
    db.run(QStringLiteral("BEGIN"));
    const QStringList row = db.firstRow(VoidRowStatement(), key);
    QList<QVariantList> stock;
    for (int code : f.stockCodes) stock << QVariantList{1.0, double(code)};
    db.runEach(QStringLiteral("UPDATE 留抵 SET 數量=數量+? WHERE 流水號=?"), stock);
    db.run(QStringLiteral("UPDATE 銷項 SET 狀態=? WHERE 流水號=?"),
           {QStringLiteral("作廢"), row.value(1).toLongLong()});
    Expect(db.changes() == 1, "raw void");
    db.run(QStringLiteral("COMMIT"));
    RawLogLine(QStringLiteral("115-01-01 10:00 ") + f.track + RawVoidNumber() +
               QStringLiteral(" 作廢--作廢發票"));
    db.run(InvoiceRowStatement(), key);
}

void FillThreeItems() {
    InvoiceScreen& screen = BenchScreen();
    // A blank number of the open box, so that only the three items are on the screen.
    screen.setNumberBox(EightDigit(LargeDatabase().firstNumber.toLongLong() + 150));
    screen.LoadCurrentInvoice();
    Box("Text15")->setText(QStringLiteral("客戶77"));
    Box("Text16")->setText(QStringLiteral("12345077"));
    for (int n = 1; n <= 3; ++n) {
        Box("Text21")->setText(QStringLiteral("紙杯%1").arg(n));
        Box("Text8")->setText(QString::number(n));
        Box("Text9")->setText(QStringLiteral("12.5"));
        Box("Text28")->setText(QStringLiteral("8"));
        screen.AddInvoiceItem();
    }
}

const BenchRegistrar customerSearch({
    230,
    QStringLiteral("customer_search_name"),
    [] { Box("Text15")->setText(QStringLiteral("客戶1234")); },
    [] {
        Q_EMIT Box("Text15")->returnPressed();
        Expect(List("ListView2")->rowCount() == 11, "customers");
    },
    21,
    {},
    1.5,
});

const BenchRegistrar stockLookup({
    240,
    QStringLiteral("stock_lookup"),
    [] { Box("Text21")->setText(QStringLiteral("馬克杯3")); },
    [] {
        Q_EMIT Box("Text21")->returnPressed();
        Expect(List("ListView3")->rowCount() > 100, "stock");
    },
    21,
    {},
    1.5,
});

const BenchRegistrar voidInvoice({
    250,
    QStringLiteral("void_invoice"),
    IssueFirstNumbersAgain,
    [] {
        Click("Command9");
        Expect(Box("Text32")->text() == QStringLiteral("作廢"), "void");
    },
    // A write waits on the disk, whose time varies more than the work: more runs.
    61,
    RawVoid,
});

const BenchRegistrar queueStoreFetch({
    260,
    QStringLiteral("queue_store_fetch"),
    FillThreeItems,
    [] {
        Click("Command4");
        ReportList* queue = List("ListView4");
        queue->selectRow(queue->rowCount() - 1);
        Click("Command11");
        Expect(BenchScreen().findChild<ReportList*>(QStringLiteral("ListView1"))->rowCount() == 3,
               "queue");
    },
});

}  // namespace
