#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// What the search window looks for: optional year, period and track, and one text criterion.
struct SearchCriteria {
    enum class By { ItemName, BusinessNumber, Number };
    bool byYear = false, byPeriod = false, byTrack = false;
    QString year, period, track;
    By by = By::ItemName;
    QString text;  // matched anywhere in its column(s)
};

// Columns of a hit, in the order of the result list.
enum SearchColumn {
    kHitDate,
    kHitYear,
    kHitPeriod,
    kHitTrack,
    kHitNumber,
    kHitCustomer,
    kHitBusinessNumber,
    kHitUntaxed,
    kHitTax,
    kHitTotal,
    kHitStatus,
    kHitSerial,
    kHitUpload,  // an e-invoice's upload status as last read
};

// The matching sales rows in date and number order. Throws DbError.
QList<QStringList> SearchInvoices(const SearchCriteria& criteria);
