#pragma once

#include <QString>

struct AppSettingsRecord;

// The defaults every new invoice starts from and the rules of the invoice screen, as the
// defaults dialog shows them.
struct InvoiceDefaults {
    QString header1, header2, header3, remark1, remark2;
    QString taxType, taxRate;
    bool quickEntry = false;
    bool checkBusinessNumber = false;
    bool priceIncludesTax = false;
    bool forceInteger = false;
    bool hideNonPositiveStock = false;
    bool backupAfterPrint = false;
};

// The defaults as the settings hold them; a switch is on when its whole-number value is not 0.
InvoiceDefaults DefaultsFromSettings(const AppSettingsRecord& settings);

// The first reason the defaults cannot be kept, in the operator's words, or empty text when they
// can: the header lines, then the remarks, each within 34 bytes and written only in characters
// the settings file can hold; then the rate, a number above zero. `line` tells which of the five
// lines (0 to 4, headers first) a refusal is about, -1 for the rate.
QString InvoiceDefaultsRefusal(const InvoiceDefaults& defaults, int* line = nullptr);

// Puts the defaults into the settings (switches as "1" or "0"); the file is not written here.
void WriteDefaultsToSettings(const InvoiceDefaults& defaults, AppSettingsRecord& settings);
