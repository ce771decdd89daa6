/*
 * Asks the allocation check first and the reported-blank check only when that finds nothing, so a
 * single reason is returned.
 */
#include "einvoice/issuable.h"

#include "einvoice/allocations.h"
#include "einvoice/blanknumbers.h"

QString UnissuableNumberRefusal(Db& db, const QString& year, const QString& period,
                                const QString& track, const QString& number) {
    const QString refusal = UnallocatedNumberRefusal(db, year, period, track, number);
    return !refusal.isEmpty() ? refusal : ReportedBlankRefusal(db, year, period, track, number);
}
