#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

#include "issuing/payments.h"

class Db;

// Which sales a close counts: one day (the invoice date), one till or all of them, and for a
// shift only what was issued after the till's last close of that day.
struct CloseScope {
    QString date;   // ROC date
    QString till;   // empty: every till of the books
    QString since;  // "HH:mm:ss": issued later than this; empty for the whole day
};

struct CountAndAmount {
    int count = 0;
    double amount = 0;
    bool operator==(const CountAndAmount&) const = default;
};

// The close's figures. Money is in whole dollars with tax.
struct CloseFigures {
    QMap<QString, CountAndAmount> issued;  // by tax type: 應稅, 免稅, 零稅
    CountAndAmount voided;
    CountAndAmount allowances;
    int eInvoices = 0, paper = 0;            // issued, not voided
    QMap<PayMethod, double> paid;            // what the customers paid for the sales kept
    QMap<PayMethod, double> refunded;        // given back for allowances
    QMap<PayMethod, double> voidedPayments;  // paid for sales voided since: given back
    double unpaid = 0;                       // the sales kept that have no payment recorded
    double cashExpected(double cashFloat) const;
    CountAndAmount issuedTotal() const;
};

// Counts the scope's sales, voids, allowances and payments. Throws DbError.
CloseFigures ComputeClose(Db& db, const CloseScope& scope);

// The end of the till's last closed shift on the date, "HH:mm:ss"; empty when none was closed.
// Throws DbError.
QString LastShiftEnd(Db& db, const QString& date, const QString& till);

// What the operator counts against: the float put in at the start and the cash counted now.
struct DrawerCount {
    QString cashFloat;  // 零用金; empty for none
    QString counted;    // 點算現金; empty while not counted
};
// The first reason the counts cannot be used, in the operator's words; empty when they can.
QString DrawerCountRefusal(const DrawerCount& count);

// The close as printed lines (code page 950 widths, for the invoice printer's paper as well as a
// page): title, scope, figures, expected and counted cash and the difference.
QStringList CloseLines(const QString& title, const CloseScope& scope, const CloseFigures& figures,
                       const DrawerCount& count, const QString& printedAt);

// Records a shift's close of this till with its count and lines; its number is the day's next.
// Returns the number of the shift. Throws DbError.
int StoreShiftClose(Db& db, const CloseScope& scope, const CloseFigures& figures,
                    const DrawerCount& count, const QString& endTime, const QStringList& lines);
