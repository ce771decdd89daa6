// The invoice screen's own actions on the large database, through the screen itself.
#include <QAbstractButton>
#include <QLineEdit>

#include "bench.h"
#include "benchscreen.h"
#include "common/gui/reportlist.h"
#include "common/roc.h"
#include "core/context.h"
#include "db/database.h"
#include "issuing/gui/invoicescreen.h"
#include "issuing/invoicerows.h"
#include "issuing/payments.h"
#include "raw.h"

namespace {

// With the open box starting at 10001000, an offset of 100 gives 10001100, its first number that
// starts out blank.
QString NumberAfterFirst(int offset) {
    return EightDigit(LargeDatabase().firstNumber.toLongLong() + offset);
}

void FillSixItems(Context& context) {
    InvoiceScreen& screen = BenchScreen(context);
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
void RawCurrentInvoice(Context& context) {
    const LargeDatabaseFacts& f = LargeDatabase();
    RawConnection db(context.books());
    RawInvoiceRow(db, f.firstNumber);
    db.run(QStringLiteral(
               "SELECT 付款方式,金額,收款,找零 FROM 付款 WHERE 年度=? AND 月份=? AND 字軌=? "
               "AND 發票八碼=?"),
           {f.year, f.period, f.track, f.firstNumber});
}

const BenchRegistrar loadCurrentInvoice({
    200,
    QStringLiteral("load_current_invoice"),
    [](Context& context) { BenchScreen(context).setNumberBox(LargeDatabase().firstNumber); },
    [](Context& context) { BenchScreen(context).LoadCurrentInvoice(); },
    21,
    RawCurrentInvoice,
});

// The same reads without the screen: what of the action is the books' and what is drawing.
const BenchRegistrar currentInvoiceReads({
    201,
    QStringLiteral("load_current_invoice_reads"),
    {},
    [](Context& context) {
        const LargeDatabaseFacts& f = LargeDatabase();
        const InvoiceKey key{f.year, f.period, f.track, f.firstNumber};
        Db db(context.books());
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
    [](Context& context) {
        const LargeDatabaseFacts& f = LargeDatabase();
        Db db(context.books());
        AppSettingsRecord s = context.settings();
        s.CurrentNumber = LowestBlankNumber(db, f.year, f.period, f.track).value();
        if (const QString failure = context.saveSettings(s); !failure.isEmpty()) {
            throw DbError(QStringLiteral("bench: ") + failure);
        }
        ReadInvoiceRow(db, {f.year, f.period, f.track, s.CurrentNumber});
    },
    21,
    [](Context& context) {
        const LargeDatabaseFacts& f = LargeDatabase();
        RawConnection db(context.books());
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
    [](Context& context) { BenchScreen(context).RecalculateTotals(); },
});

}  // namespace
