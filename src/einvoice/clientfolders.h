#pragma once

#include <QString>

struct EInvoiceSettingsRecord;

// The upload client's folder of the files it downloaded and verified (results, allocations,
// purchase invoices): the results setting, else Unpack/BAK below the client's home.
QString ClientVerifiedFolder(const EInvoiceSettingsRecord& settings);
