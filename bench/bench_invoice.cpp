// The invoice screen's own actions on the large database, through the screen itself.
#include <QAbstractButton>
#include <QLineEdit>

#include "bench.h"
#include "benchscreen.h"
#include "common/reportlist.h"
#include "common/roc.h"
#include "core/settings.h"
#include "issuing/invoicescreen.h"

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

const BenchRegistrar loadCurrentInvoice({
    200,
    QStringLiteral("load_current_invoice"),
    [] { BenchScreen().setNumberBox(LargeDatabase().firstNumber); },
    [] { BenchScreen().LoadCurrentInvoice(); },
});

const BenchRegistrar lowestBlank({
    210,
    QStringLiteral("lowest_blank"),
    [] { BenchScreen().setNumberBox(NumberAfterFirst(150)); },
    [] { BenchScreen().findChild<QAbstractButton*>(QStringLiteral("Command18"))->click(); },
});

const BenchRegistrar recalculateTotals({
    220,
    QStringLiteral("recalculate_totals"),
    FillSixItems,
    [] { BenchScreen().RecalculateTotals(); },
});

}  // namespace
