#pragma once

#include <QString>

struct UploadReading;

// What the operator must deal with about the e-invoices, as one line for the invoice screen:
// how many messages failed or are late, and the reports that are due; empty when nothing is.
QString AttentionLine(const UploadReading& reading);
