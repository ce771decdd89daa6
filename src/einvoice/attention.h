#pragma once

#include <QString>

struct UploadReading;

// What the operator must deal with about the e-invoices, as one line for the invoice screen:
// reports that are due; empty when there is nothing.
QString AttentionLine(const UploadReading& reading);
