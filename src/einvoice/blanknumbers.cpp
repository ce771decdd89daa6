/*
 * Finds the e-invoice numbers of a period that were never issued and writes them out as messages,
 * one per track. PeriodBlankTracks filters and groups the rows, and its result is what
 * WriteBlankMessages turns into files.
 */
#include "einvoice/blanknumbers.h"

#include <QMap>

#include "db/database.h"
#include "einvoice/migfields.h"
#include "einvoice/uploadfolder.h"

bool IsUnusedEInvoiceNumber(const QString& status, const QString& randomCode) {
    return status == u"空白" || (status == u"作廢" && randomCode.isEmpty());
}

QList<BlankTrack> PeriodBlankTracks(Db& db, const QString& sellerBan, const QString& year,
                                    const QString& period) {
    QSqlQuery query =
        db.exec(QStringLiteral("SELECT 字軌,發票八碼,狀態,隨機碼 FROM 銷項 WHERE 年度=? "
                               "AND 月份=? AND 電子發票=?"),
                {year, period, QStringLiteral("1")});
    QMap<QString, QStringList> numbersByTrack;
    while (query.next()) {
        if (!IsUnusedEInvoiceNumber(TextOf(query.value(2)), TextOf(query.value(3)))) continue;
        // Upper-casing the key puts "ab" and "AB" in one track. The map also sorts its keys, so
        // the tracks come out in alphabetical order whatever order the rows had.
        numbersByTrack[TextOf(query.value(0)).toUpper()] << TextOf(query.value(1));
    }
    QList<BlankTrack> tracks;
    for (auto it = numbersByTrack.cbegin(); it != numbersByTrack.cend(); ++it) {
        tracks.append({sellerBan, year, period, it.key(), CollapseRanges(it.value())});
    }
    return tracks;
}

QStringList WriteBlankMessages(const QList<BlankTrack>& tracks, const QString& uploadHome,
                               QString* error) {
    QStringList paths;
    for (const BlankTrack& track : tracks) {
        const QString path = WriteMessageFile(
            uploadHome, QString::fromUtf16(Mig::kBlankMessage),
            track.track + PeriodYearMonth(track.rocYear, track.period), E0402Xml(track), error);
        // An empty path means the message was not written; the caller gets fewer paths than
        // tracks.
        if (path.isEmpty()) break;
        paths << path;
    }
    return paths;
}
