#include "einvoice/issuable.h"

#include "einvoice/blanknumbers.h"

QString UnissuableNumberRefusal(Db& db, const QString& year, const QString& period,
                                const QString& track, const QString& number) {
    return ReportedBlankRefusal(db, year, period, track, number);
}
