/*
 * Works out which allocated numbers of a period carry no issued invoice, writes the messages that
 * report them, and tells when such a report is due. PeriodBlankTracks takes the used numbers in 銷項
 * away from the allocations, and WriteBlankMessages turns tracks of that form into files and rows
 * of 空白申報. Those rows are the shared state: BlankReportMade reads them to end the reminders, and
 * ReportedBlankRefusal reads them to refuse a number already reported.
 */
#include "einvoice/blanknumbers.h"

#include <QMap>
#include <QSet>

#include "common/numbers.h"
#include "common/roc.h"
#include "db/database.h"
#include "db/schema.h"
#include "einvoice/allocations.h"
#include "einvoice/migfields.h"
#include "einvoice/uploadfolder.h"

bool IsUnusedEInvoiceNumber(const QString& status, const QString& randomCode) {
    return status == u"空白" || (status == u"作廢" && randomCode.isEmpty());
}

QList<BlankTrack> PeriodBlankTracks(Db& db, const QString& sellerBan, const QString& year,
                                    const QString& period) {
    QMap<QString, QSet<QString>> usedByTrack;
    for (const QStringList& row :
         TextRows(db,
                  QStringLiteral("SELECT 字軌, 發票八碼, 狀態, 隨機碼 FROM 銷項 WHERE 年度=? AND "
                                 "月份=?"),
                  {year, period}, 4)) {
        // Used numbers are keyed by the track in capitals, while an allocation's track is looked
        // up below as it stands.
        if (!IsUnusedEInvoiceNumber(row.at(2), row.at(3)))
            usedByTrack[row.at(0).toUpper()] << row.at(1);
    }
    // Every allocated number the books show no issue of: blank rows, and booklets never opened.
    QMap<QString, QStringList> blankByTrack;
    for (const Allocation& a : PeriodAllocations(db, year, period)) {
        const QSet<QString>& used = usedByTrack[a.track];
        // Several allocations of one track gather in one list, by first number as
        // PeriodAllocations orders them, so the track gets a single entry.
        QStringList& blanks = blankByTrack[a.track];
        // The last number is included: 100 to 149 tests 50 numbers, one whole booklet.
        for (long long n = WholeVal(a.first); n <= WholeVal(a.last); ++n) {
            const QString number = EightDigit(n);
            if (!used.contains(number)) blanks << number;
        }
    }
    QList<BlankTrack> tracks;
    for (auto it = blankByTrack.cbegin(); it != blankByTrack.cend(); ++it) {
        if (!it.value().isEmpty()) {
            tracks.append({sellerBan, year, period, it.key(), CollapseRanges(it.value())});
        }
    }
    return tracks;
}

QList<DueBlankReport> DueBlankReports(Db& db, const QDate& today) {
    QList<DueBlankReport> due;
    for (const auto& [year, period] : AllocatedPeriods(db)) {
        const QDate lastDay = PeriodLastDay(year, period);
        // The last day still belongs to the period, so a report falls due only on the day after
        // it.
        if (!lastDay.isValid() || today <= lastDay ||
            !BlankReportMade(db, year, period).isEmpty()) {
            continue;
        }
        // For period 01-02 of year 116 the last day is 28 February 2027 and the deadline 10 March;
        // the report is late from 11 March.
        const QDate deadline = lastDay.addDays(kBlankReportDays);
        due.append({year, period, deadline, today > deadline});
    }
    return due;
}

QString DueBlankReportText(const DueBlankReport& due) {
    return QStringLiteral("%1年%2期空白號碼未上傳, %3%4")
        .arg(due.year, due.period, due.late ? QStringLiteral("已過期限") : QStringLiteral("期限"),
             RocDate(due.deadline));
}

QString BlankReportState(Db& db, const QString& year, const QString& period, const QDate& today) {
    // A report already made is answered first, even when the period still runs or has no
    // allocations.
    if (const QString made = BlankReportMade(db, year, period); !made.isEmpty()) {
        return QStringLiteral("已於 %1 產生空白號碼上傳檔").arg(made);
    }
    const QDate lastDay = PeriodLastDay(year, period);
    if (!lastDay.isValid()) return {};
    if (PeriodAllocations(db, year, period).isEmpty()) {
        return QStringLiteral("這一期沒有匯入的配號");
    }
    if (today <= lastDay) return QStringLiteral("這一期到 %1 才結束").arg(RocDate(lastDay));
    const QDate deadline = lastDay.addDays(kBlankReportDays);
    return DueBlankReportText({year, period, deadline, today > deadline});
}

QDate PeriodLastDay(const QString& rocYear, const QString& period) {
    bool ok = false;
    const int year = rocYear.toInt(&ok);
    const qsizetype index = Periods().indexOf(period);
    if (!ok || index < 0) return {};
    // Index 0 gives month 2 and index 1 month 4, the second month of each pair. Going one month on
    // from its first day and one day back finds the last day whatever the month's length, leap
    // years included.
    return QDate(year + 1911, 2 * static_cast<int>(index) + 2, 1).addMonths(1).addDays(-1);
}

QStringList WriteBlankMessages(Db& db, const QList<BlankTrack>& tracks,
                               const UploadHome& uploadHome, const QString& till,
                               const QDateTime& made, QString* error) {
    QStringList paths;
    const QString day = RocDate(made.date());
    const QString time = made.time().toString(QStringLiteral("HH:mm:ss"));
    for (const BlankTrack& track : tracks) {
        try {
            // One transaction per track, so a failure leaves the tracks finished before it
            // standing.
            Transaction transaction(db);
            // A report made again replaces the one before: it names every number still unused.
            db.change(QStringLiteral("DELETE FROM 空白申報 WHERE 年度=? AND 月份=? AND 字軌=?"),
                      {track.rocYear, track.period, track.track});
            RowInserter insert(db, QStringLiteral("空白申報"), ReportedBlankColumns());
            for (const NumberRange& range : track.ranges) {
                insert.add(
                    {track.rocYear, track.period, track.track, range.first, range.last, day, time});
            }
            insert.finish();
            const QString path = WriteMessageFile(
                uploadHome, till, QString::fromUtf16(Mig::kBlankMessage),
                track.track + PeriodYearMonth(track.rocYear, track.period), E0402Xml(track), error);
            // The file is written after the rows but before the commit: without a path the loop
            // ends here, this track's rows are not committed, and the tracks after it are not
            // tried.
            if (path.isEmpty()) break;
            transaction.commit();
            paths << path;
        } catch (const DbError& fault) {
            *error = fault.message();
            break;
        }
    }
    return paths;
}

QString BlankReportMade(Db& db, const QString& year, const QString& period) {
    // Looks at the rows of all the period's tracks together and takes the newest.
    RowReader made(db,
                   QStringLiteral("SELECT 產生日期, 產生時間 FROM 空白申報 WHERE 年度=? AND 月份=? "
                                  "ORDER BY 產生日期 DESC, 產生時間 DESC"),
                   {year, period});
    return made.next() ? made.text(0) + u' ' + made.text(1) : QString();
}

QString ReportedBlankRefusal(Db& db, const QString& year, const QString& period,
                             const QString& track, const QString& number) {
    // Both ends of a range count as reported: 00000100 to 00000149 refuses each of those two
    // numbers as well as those between.
    RowReader reported(
        db,
        QStringLiteral("SELECT 產生日期 FROM 空白申報 WHERE 年度=? AND 月份=? AND 字軌=? AND "
                       "起號<=? AND 迄號>=?"),
        {year, period, track.toUpper(), number, number});
    if (!reported.next()) return {};
    return QStringLiteral(
               "電子發票--這個號碼已在 %1 以期末空白號碼上傳, 不能再開立, "
               "請改用下一個號碼")
        .arg(reported.text(0));
}
