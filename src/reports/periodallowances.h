#pragma once

#include <QList>
#include <QString>

class Db;
struct SalesRange;

// An allowance on a sale, or one received on a purchase, as the period's figures count it: in the
// period of its own date, against the original voucher's track and number, with the original's
// tax word. Voided allowances are left out.
struct PeriodAllowance {
    QString id;  // the allowance's own number (sales) or serial (purchases)
    QString date, track, number;
    QString party;      // the original's buyer number (sales) or the supplier's number (purchases)
    QString partyName;  // the buyer's or the supplier's name
    QString taxKind;  // the original's 狀態 or 稅別; empty when the original is not in the books
    double untaxed = 0, tax = 0;
    bool eInvoice = false;  // a sale: the original is an e-invoice
    QString voucher = {};   // a purchase: the original's voucher kind word
};

// The period's sales allowances, one per allowance and original invoice, by date. Throws
// DbError.
QList<PeriodAllowance> SaleAllowancesOf(Db& db, const QString& year, const QString& period);
// The same of a period or of days, by the allowances' own dates. Throws DbError.
QList<PeriodAllowance> SaleAllowancesIn(Db& db, const SalesRange& range);
// The period's allowances received on purchases, one each, by date. Throws DbError.
QList<PeriodAllowance> PurchaseAllowancesOf(Db& db, const QString& year, const QString& period);
QList<PeriodAllowance> PurchaseAllowancesIn(Db& db, const SalesRange& range);
