// The invoice screen's own actions on the large database, through the screen itself.
#include <QAbstractButton>
#include <QLineEdit>

#include "bench.h"
#include "benchscreen.h"
#include "common/gui/reportlist.h"
#include "common/roc.h"
#include "core/context.h"
#include "core/settings.h"
#include "db/database.h"
#include "issuing/gui/invoicescreen.h"
#include "issuing/invoicerows.h"
#include "issuing/payments.h"
#include "raw.h"

namespace {

QString NumberAfterFirst(int offset) {
    return EightDigit(LargeDatabase().firstNumber.toLongLong() + offset);
}

void FillSixItems() {
    InvoiceScreen& screen = BenchScreen();
    if (screen.findChild<ReportList*>(QStringLiteral("ListView1"))->rowCount() == 6) return;
    screen.setNumberBox(NumberAfterFirst(150));
    screen.LoadCurrentInvoice();
    const auto box = [&](const char* name) {
        return screen.findChild<QLineEdit*>(QString::fromLatin1(name));
    };
    for (int n = 1; n <= 6; ++n) {
        box("Text21")->setText(QStringLiteral("紙杯%1").arg(n));
        box("Text8")->setText(QString::number(n));
        box("Text9")->setText(QStringLiteral("12.5"));
        box("Text28")->setText(QStringLiteral("8"));
        screen.AddInvoiceItem();
    }
}

// The row of one invoice, as the screen reads it.
void RawInvoiceRow(RawConnection& db, const QString& number) {
    const LargeDatabaseFacts& f = LargeDatabase();
    db.run(InvoiceRowStatement(), {f.year, f.period, f.track, number});
}

// The invoice's row and the payment the screen shows beside it, through the bare connection.
void RawCurrentInvoice() {
    const LargeDatabaseFacts& f = LargeDatabase();
    RawConnection db;
    RawInvoiceRow(db, f.firstNumber);
    db.run(QStringLiteral(
               "SELECT 付款方式,金額,收款,找零 FROM 付款 WHERE 年度=? AND 月份=? AND 字軌=? "
               "AND 發票八碼=?"),
           {f.year, f.period, f.track, f.firstNumber});
}

const BenchRegistrar loadCurrentInvoice({
    200,
    QStringLiteral("load_current_invoice"),
    [] { BenchScreen().setNumberBox(LargeDatabase().firstNumber); },
    [] { BenchScreen().LoadCurrentInvoice(); },
    21,
    RawCurrentInvoice,
});

// The same reads without the screen: what of the action is the books' and what is drawing.
const BenchRegistrar currentInvoiceReads({
    201,
    QStringLiteral("load_current_invoice_reads"),
    {},
    [] {
        const LargeDatabaseFacts& f = LargeDatabase();
        const InvoiceKey key{f.year, f.period, f.track, f.firstNumber};
        Db db;
        if (!ReadInvoiceRow(db, key)) throw DbError(QStringLiteral("bench: no invoice row"));
        PaymentOfSale(db, key);
    },
    21,
    RawCurrentInvoice,
    // Two rows are two round trips to a server and microseconds in the file: the screen's
    // action keeps the limit of a user's action.
    6,
});

// "最接近的空白": the lowest blank number found, kept in the settings file and its row read; the
// screen's redrawing is not the database's time.
const BenchRegistrar lowestBlank({
    210,
    QStringLiteral("lowest_blank"),
    {},
    [] {
        const LargeDatabaseFacts& f = LargeDatabase();
        {
            Db db(LegacyContext().books());
            AppSettings().CurrentNumber = LowestBlankNumber(db, f.year, f.period, f.track).value();
        }
        SaveSettings();
        Db db(LegacyContext().books());
        ReadInvoiceRow(db, {f.year, f.period, f.track, AppSettings().CurrentNumber});
    },
    21,
    [] {
        const LargeDatabaseFacts& f = LargeDatabase();
        RawConnection db;
        db.run(QStringLiteral("SELECT 發票八碼 FROM 銷項 WHERE 年度=? AND 月份=? AND "
                              "字軌=? AND 狀態=? ORDER BY 發票八碼 LIMIT 1"),
               {f.year, f.period, f.track, QStringLiteral("空白")});
        RawSettingsSave();
        RawInvoiceRow(db, NumberAfterFirst(100));
    },
});

const BenchRegistrar recalculateTotals({
    220,
    QStringLiteral("recalculate_totals"),
    FillSixItems,
    [] { BenchScreen().RecalculateTotals(); },
});

}  // namespace
