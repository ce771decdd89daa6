#pragma once

#include <QString>

// A buyer without a business number: the box left empty, or eight zeros.
bool IsConsumerNumber(const QString& businessNumber);
// A buyer who names no one: a name of blanks only and a consumer's number. Such a sale belongs to
// no customer row.
bool NamesNoCustomer(const QString& name, const QString& businessNumber);

// The untaxed amount and the tax inside a tax-included whole-dollar total.
struct TaxSplit {
    long long untaxed = 0;
    long long tax = 0;
};

// The one place the tax inside a consumer's price is worked out: the untaxed amount is the total
// divided by 1 + rate, rounded half up to whole dollars; the tax is the rest, so the two always
// add up to what the customer paid.
TaxSplit SplitTaxIncluded(long long total, double rate);
