#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

struct Books;

// One item of a purchase invoice, as the texts the entry window lists.
struct PurchaseItem {
    QString name, quantity, price, amount;
};

enum class TaxKind { Taxable, ZeroRated, Exempt };
// The word stored in 稅別: "應稅", "零稅" or "免稅".
QString TaxKindWord(TaxKind kind);

// What kind of voucher a purchase is; the media file files each under its own format.
enum class VoucherKind { Triplicate, CashRegister, EInvoice };
// The word stored in 憑證種類: "三聯式", "收銀機或其他" or "電子發票".
QString VoucherKindWord(VoucherKind kind);
// The kind a stored word names; empty (rows stored before the kind was kept) is a triplicate.
VoucherKind VoucherKindOf(const QString& word);
const QList<VoucherKind>& VoucherKinds();

// quantity × price as a plain decimal, or nothing when either text is empty or not a number.
std::optional<QString> ItemAmountText(const QString& quantity, const QString& price);

enum class ItemCheck { Ok, NameTooLong, Unprintable, Incomplete, TooLarge };
// Whether an item may join the list: a name of at most 34 bytes that code page 950 can hold, and
// three numbers (Incomplete otherwise) that a single-precision value can hold (TooLarge).
ItemCheck CheckPurchaseItem(const PurchaseItem& item);

struct PurchaseTotals {
    QString untaxed = QStringLiteral("0");
    QString tax = QStringLiteral("0");
    QString total = QStringLiteral("0");
    bool tooLarge = false;
};
// Sum, tax and total in single precision, rounded half up to whole units; negative sums give
// zeros, and totals the boxes cannot hold exactly give zeros with tooLarge set.
PurchaseTotals ComputePurchaseTotals(const QStringList& amounts, TaxKind kind, const QString& rate);

// Year and period of a purchase date: "0" for a year without "-", "0" for a month not 01..12.
struct PurchasePeriod {
    QString year, period;
};
PurchasePeriod PeriodOfPurchaseDate(const QString& date);

// A purchase as typed into the entry window.
struct PurchaseInput {
    QString supplier, date, track, number;
    QString supplierNumber;  // the supplier's business number; may be left empty
    QList<PurchaseItem> items;
    TaxKind kind = TaxKind::Taxable;
    VoucherKind voucher = VoucherKind::Triplicate;
    QString rate, untaxed, tax, total;
    bool force = false;  // store even when the track and number are stored already
};

// The first reason the purchase cannot be stored, in the operator's words; empty when it can.
QString PurchaseRefusal(const PurchaseInput& input);

enum class StoreOutcome { NothingToStore, Refused, Repeat, Stored, Failed };
struct StoreResult {
    StoreOutcome outcome = StoreOutcome::NothingToStore;
    QString message;  // what the operator is told
};
// Stores the purchase row and one stock row per item, all or nothing; the track in capitals.
StoreResult StorePurchase(const Books& books, const PurchaseInput& input);

// Query texts; each matches a part of its column, "%" and "_" acting as wildcards.
struct PurchasePatterns {
    QString supplier, date, track, number;
    bool isEmpty() const;
};
// Matching purchases, each as the ten texts of the query list (the serial number eighth, the
// supplier's business number ninth, the voucher kind's word last).
QList<QStringList> QueryPurchases(const Books& books, const PurchasePatterns& patterns);

struct PurchaseDetails {
    QList<QStringList> items;  // name, quantity, price, amount of each named item
    QString untaxed, tax, total, serial;
};
// The purchase with the serial number, or nothing when it is gone.
std::optional<PurchaseDetails> LoadPurchaseDetails(const Books& books, const QString& serial);

// Deletes the purchase with the serial number, the stock rows it brought in (those of its date,
// track and number) and its voided allowances, all or nothing; a purchase already gone deletes
// nothing. A purchase that still carries an allowance is kept: the refusal says so, and is
// empty otherwise. Throws DbError.
QString DeletePurchase(const Books& books, const QString& serial);
