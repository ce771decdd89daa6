/*
 * Keeps one invoice screen per context, so that bench actions share it instead of each paying for
 * its making. The settings must be saved before the screen is made, as it is to open on them.
 * Screens are found by the context's address, so close one before its context goes, or a later
 * context at that address would get the old screen.
 */
#include "benchscreen.h"

#include <QHash>
#include <QWidget>

#include "bench.h"
#include "core/context.h"
#include "db/database.h"
#include "issuing/gui/invoicescreen.h"

namespace {

// Those still open are left to the application to tidy up, which outlives any static.
QHash<const Context*, InvoiceScreen*>& Screens() {
    static QHash<const Context*, InvoiceScreen*> screens;
    return screens;
}

}  // namespace

InvoiceScreen& BenchScreen(Context& context) {
    if (InvoiceScreen* screen = Screens().value(&context)) return *screen;
    const LargeDatabaseFacts& facts = LargeDatabase();
    AppSettingsRecord s = context.settings();
    s.CurrentYear = facts.year;
    s.CurrentPeriod = facts.period;
    s.CurrentTrack = facts.track;
    s.CurrentNumber = facts.firstNumber;
    s.CustomerDisplayPort = QStringLiteral("不使用");
    s.HideNonPositiveStock = QStringLiteral("1");
    if (const QString failure = context.saveSettings(s); !failure.isEmpty()) {
        throw DbError(QStringLiteral("bench: ") + failure);
    }
    auto* screen = new InvoiceScreen(context);
    Screens().insert(&context, screen);
    return *screen;
}

void CloseBenchScreen(const Context& context) {
    // take gives null for a context without a screen, and deleting null does nothing.
    delete Screens().take(&context);
}
