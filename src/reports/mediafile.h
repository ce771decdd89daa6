#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include "reports/periodallowances.h"

struct AppSettingsRecord;
struct Books;
struct EInvoiceSettingsRecord;

// The period's sales and purchase vouchers as the fixed 81-character records of the bimonthly
// business-tax media file.

// What a record stands for; the kind gives the record's format code.
enum class MediaKind { Sale, Void, Blank, SaleAllowance, Purchase, PurchaseAllowance };

// One stored row, as texts of its columns.
struct MediaSale {
    QString date, track, number, buyer, status, untaxed, tax;
    bool eInvoice = false;    // a row of an e-invoice box
    QString randomCode = {};  // an e-invoice's, given when it is issued
    // A consumer's e-invoice is filed from what the customer paid.
    QString total = {}, rate = {};
};
struct MediaPurchase {
    QString date, track, number, supplierNumber, taxKind, untaxed, tax;
    QString voucher = {};  // the voucher kind's word; empty: a paper triplicate invoice
};
struct MediaPeriod {
    QString taxRegistration, businessNumber;  // the filer's own
    QString year, period;
    QList<MediaSale> sales;
    QList<MediaPurchase> purchases;
    QList<PeriodAllowance> saleAllowances = {}, purchaseAllowances = {};
    // How zero-rated sales left the country: 1 not through customs, 2 through customs.
    QString eInvoiceCustomsMark = {}, paperCustomsMark = {};
};

struct MediaFile {
    QString refusal;  // why nothing can be written; empty when the file was made
    QStringList records;
    int sales = 0, voids = 0, blanks = 0, purchases = 0;
    int saleAllowances = 0, purchaseAllowances = 0;
    QStringList warnings;  // written all the same
    QString fileName;      // <business number>.TXT
    QByteArray bytes() const;
};

// The format code of a record of this kind: sales by paper or e-invoice, purchases and their
// allowances by the purchase's voucher kind word (empty for a paper triplicate invoice).
QString MediaFormatCode(MediaKind kind, bool eInvoice, const QString& voucher = {});

// The records of a period, sales first in track and number order (a run of unused numbers of one
// track and one kind, paper or e-invoice, as one record), then the sales allowances, the
// purchases and the allowances received on purchases. Tracks are written in capitals.
MediaFile MakeMediaFile(const MediaPeriod& period);

// The period's stored rows (allowances by the period of their own date, voided ones left out)
// and the filer's data from the settings, the e-invoices' customs mark
// from the e-invoice settings and the paper sales' as given. Throws DbError.
MediaPeriod ReadMediaPeriod(const Books& books, const AppSettingsRecord& settings,
                            const EInvoiceSettingsRecord& eInvoice, const QString& year,
                            const QString& period, const QString& paperCustomsMark);

// Writes the file into the folder, replacing it whole; the operator's message on failure.
QString WriteMediaFile(const QString& folder, const MediaFile& file);
