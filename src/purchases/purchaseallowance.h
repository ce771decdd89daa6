#pragma once

#include <QList>
#include <QString>
#include <optional>

struct Books;

// Allowances received from a supplier (a return of goods or a price reduction) against one stored
// purchase; the media file files them in the month of the allowance.

// The purchase an allowance is entered against, and what its live allowances already took.
struct AllowedPurchase {
    QString serial, date, track, number, supplier, supplierNumber;
    double untaxed = 0, tax = 0, rate = 0;
    double allowedUntaxed = 0, allowedTax = 0;
};
// The purchase with the serial number, or nothing when it is gone. Throws DbError.
std::optional<AllowedPurchase> LoadAllowedPurchase(const Books& books, const QString& serial);

// An allowance as typed: date (ROC), untaxed amount and tax, whole units.
struct PurchaseAllowanceInput {
    QString date, untaxed, tax;
};

// The first reason the allowance cannot be entered against the purchase, in the operator's
// words; empty when it can.
QString PurchaseAllowanceRefusal(const AllowedPurchase& purchase,
                                 const PurchaseAllowanceInput& input);

// The tax the supplier most likely states for an untaxed amount: the purchase's rate, rounded
// half up; empty for an amount that is not a number.
QString SuggestedAllowanceTax(const AllowedPurchase& purchase, const QString& untaxed);

enum class AllowanceStoreOutcome { Refused, Stored, Failed };
struct AllowanceStoreResult {
    AllowanceStoreOutcome outcome = AllowanceStoreOutcome::Refused;
    QString message;  // what the operator is told
};
// Checks the allowance against the purchase as stored now and stores it, in one transaction.
AllowanceStoreResult StorePurchaseAllowance(const Books& books, const QString& purchaseSerial,
                                            const PurchaseAllowanceInput& input);

// One stored allowance of a purchase: its serial, date, untaxed amount, tax and status.
struct PurchaseAllowanceRow {
    QString serial, date, untaxed, tax, status;
};
// The purchase's allowances, oldest first, voided ones too. Throws DbError.
QList<PurchaseAllowanceRow> PurchaseAllowances(const Books& books, const QString& purchaseSerial);

// Voids a live allowance on the given date; false when it is void or gone already. Throws
// DbError.
bool VoidPurchaseAllowance(const Books& books, const QString& allowanceSerial, const QString& date);
