#include "benchscreen.h"

#include <QWidget>

#include "bench.h"
#include "core/context.h"
#include "core/settings.h"
#include "issuing/gui/invoicescreen.h"

InvoiceScreen& BenchScreen() {
    // Left to the application to tidy up, which outlives any static.
    static InvoiceScreen* screen = [] {
        const LargeDatabaseFacts& facts = LargeDatabase();
        AppSettingsRecord& s = AppSettings();
        s.CurrentYear = facts.year;
        s.CurrentPeriod = facts.period;
        s.CurrentTrack = facts.track;
        s.CurrentNumber = facts.firstNumber;
        s.CustomerDisplayPort = QStringLiteral("不使用");
        s.HideNonPositiveStock = QStringLiteral("1");
        SaveSettings();
        return new InvoiceScreen(LegacyContext());
    }();
    return *screen;
}
