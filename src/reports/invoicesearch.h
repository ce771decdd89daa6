#pragma once

#include <QList>
#include <QString>
#include <QStringList>

struct Books;
struct UploadReading;

// What the search window looks for: optional year, period, track, invoice dates and total with
// tax, and one text criterion.
struct SearchCriteria {
    enum class By { ItemName, BusinessNumber, Number, CustomerName, KeepingCode };
    bool byYear = false, byPeriod = false, byTrack = false;
    QString year, period, track;
    // ROC dates and amounts, both bounds included; an empty bound leaves that side open. A row
    // without a date (a blank number) has none in any range.
    bool byDates = false, byAmount = false;
    QString dateFrom, dateTo, amountFrom, amountTo;
    By by = By::ItemName;
    QString text;  // matched anywhere in its column(s); a keeping code in the carrier or donation
};

// Which box a refusal of the criteria is about.
enum class SearchBox { None, DateFrom, DateTo, AmountFrom, AmountTo };
struct SearchRefusal {
    QString text;  // empty when the criteria can be searched
    SearchBox box = SearchBox::None;
};
// The first fault of the ticked date and amount bounds, in the operator's words.
SearchRefusal CheckSearchCriteria(const SearchCriteria& criteria);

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

// The matching sales rows in date and number order, of criteria that CheckSearchCriteria lets
// through, an e-invoice's upload status as the reading of the uploads knows it. Throws DbError.
QList<QStringList> SearchInvoices(const Books& books, const SearchCriteria& criteria,
                                  const UploadReading& uploads);
