#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <utility>

class Db;

// One range of e-invoice numbers the platform allocated to the shop for one period.
struct Allocation {
    QString ban;
    QString invoiceType;  // "07" general, "08" special
    QString year;         // ROC year "116"
    QString period;       // "01-02"
    QString track;        // "AB"
    QString first, last;  // eight digits
    int booklets() const;
    friend bool operator==(const Allocation&, const Allocation&) = default;
};

// The allocations of an E0501 file as the upload client downloads it (inside an InvoiceEnvelope,
// or alone), or why the file cannot be taken, in the operator's words: not an allocation, not the
// shop's, or a range that is not whole booklets of 50.
struct AllocationFile {
    QList<Allocation> allocations;
    QString refusal;
};
AllocationFile ReadAllocationFile(const QByteArray& xml, const QString& sellerBan);

// Keeps the allocations in the books, all or none: one already kept is passed over, and one that
// overlaps a kept one without being it refuses them all. Gives the refusal, else empty; `added`
// gets the allocations that were new. Throws DbError.
QString StoreAllocations(Db& db, const QList<Allocation>& allocations, const QString& source,
                         const QString& day, QList<Allocation>* added = nullptr);

// The period's kept allocations (of one track when given), by track and first number. Throws
// DbError.
QList<Allocation> PeriodAllocations(Db& db, const QString& year, const QString& period,
                                    const QString& track = {});
// Every period that has allocations, as ROC year and period, oldest first. Throws DbError.
QList<std::pair<QString, QString>> AllocatedPeriods(Db& db);

// What an import of the client's allocation folder did: one line per new allocation, and per
// file refused its name and why.
struct AllocationImport {
    QStringList added;
    QStringList refused;
};
// Reads every file below <verified>/E0501 (the client files them by date and hour) and keeps
// each whole file's allocations, or none of it. Throws DbError.
AllocationImport ImportAllocations(Db& db, const QString& verifiedFolder, const QString& sellerBan,
                                   const QString& day);

// A run of one allocation's booklets held alike: by the till that made a box of them, or by
// nobody yet (holder empty).
struct AllocationShare {
    QString track, first, last;
    int booklets = 0;
    QString holder;  // the till; "(不明)" for a box made before its holder was kept
    QString day;     // when the box was made
};
// The period's allocations, booklet by booklet, runs held alike joined. Throws DbError.
QList<AllocationShare> PeriodAllocationShares(Db& db, const QString& year, const QString& period);

// Why a typed e-invoice box cannot be made, in the operator's words: not whole booklets of 50,
// or not inside the period's allocations; empty when it can. Throws DbError.
QString AllocatedBoxRefusal(Db& db, const QString& year, const QString& period,
                            const QString& track, long long first, int count);
// Keeps which till made a box inside the allocations; within the box's own transaction.
void RecordBoxHolder(Db& db, const QString& year, const QString& period, const QString& track,
                     const QString& first, const QString& last, const QString& holder,
                     const QString& day);

// Why a number may not be issued because no allocation holds it; empty when one does. Throws
// DbError.
QString UnallocatedNumberRefusal(Db& db, const QString& year, const QString& period,
                                 const QString& track, const QString& number);
