#include "benchscreen.h"

#include <QWidget>

#include "bench.h"
#include "core/context.h"
#include "db/database.h"
#include "issuing/gui/invoicescreen.h"

InvoiceScreen& BenchScreen(Context& context) {
    // Left to the application to tidy up, which outlives any static.
    static InvoiceScreen* screen = [&context] {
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
        return new InvoiceScreen;
    }();
    return *screen;
}
