/*
 * Carries the invoice defaults between the text-based settings record and a struct with real
 * switches, and judges them in between. A caller reads the struct, changes it, asks for a refusal
 * and writes it back if there is none. The writing step checks nothing itself, so the refusal must
 * come first.
 */
#include "app/invoicedefaults.h"

#include <QStringList>
#include <iterator>

#include "common/cp950.h"
#include "common/numbers.h"
#include "core/settings.h"

namespace {

QString SwitchText(bool on) {
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

}  // namespace

InvoiceDefaults DefaultsFromSettings(const AppSettingsRecord& s) {
    InvoiceDefaults d;
    d.header1 = s.Header1;
    d.header2 = s.Header2;
    d.header3 = s.Header3;
    d.remark1 = s.Remark1;
    d.remark2 = s.Remark2;
    d.taxType = s.TaxType;
    d.taxRate = s.TaxRate;
    d.quickEntry = SettingIsOn(s.QuickEntry);
    d.checkBusinessNumber = SettingIsOn(s.CheckBusinessNumber);
    d.priceIncludesTax = SettingIsOn(s.PriceIncludesTax);
    d.forceInteger = SettingIsOn(s.ForceInteger);
    d.hideNonPositiveStock = SettingIsOn(s.HideNonPositiveStock);
    d.backupAfterPrint = SettingIsOn(s.BackupAfterPrint);
    return d;
}

// Stops at the first fault and writes `line` only then; a null `line` is allowed.
QString InvoiceDefaultsRefusal(const InvoiceDefaults& d, int* line) {
    const auto at = [line](int index, const QString& refusal) {
        if (line) *line = index;
        return refusal;
    };
    struct Line {
        // A reference into `d`, so the table is valid during this call alone. A row's position is
        // the index reported through `line`.
        const QString& text;
        const char16_t* name;
        const char16_t* lengthMessage;
    };
    const Line lines[] = {
        {d.header1, u"抬頭一", u"抬頭一最大34字元, 畫面上"},
        {d.header2, u"抬頭二", u"抬頭二最大34字元, 畫面上"},
        {d.header3, u"抬頭三", u"抬頭三最大34字元, 畫面上"},
        {d.remark1, u"備註一", u"備註一最大34字元, 畫面上是"},
        {d.remark2, u"備註二", u"備註二最大34字元, 畫面上是"},
    };
    for (int i = 0; i < int(std::size(lines)); ++i) {
        const Line& text = lines[i];
        // The settings file would hold "?" in place of such characters.
        const QString unwritable = Cp950Unencodable(text.text);
        if (!unwritable.isEmpty()) {
            return at(i, QString::fromUtf16(text.name) +
                             QStringLiteral("含有無法存檔及列印的字: ") + unwritable +
                             QStringLiteral(", 請改用其他字"));
        }
        // Counts CP950 bytes, two for a Chinese character: 17 of them make 34 and pass, 18 make 36
        // and are refused with "36" in the message.
        const int bytes = Cp950Length(text.text);
        if (bytes > kPrintedTextBytes) {
            return at(i, QString::fromUtf16(text.lengthMessage) + QString::number(bytes) +
                             QStringLiteral("字元"));
        }
    }
    // The whole text must be a number before Val turns it into one for the comparison; a rate of 0
    // passes here and is refused next.
    if (!IsSingleNumber(d.taxRate)) return at(-1, QStringLiteral("稅率必需是數字"));
    if (Val(d.taxRate) <= 0) return at(-1, QStringLiteral("稅率必需大於零"));
    return {};
}

// Switches are normalised: any nonzero number read as on goes back as "1".
void WriteDefaultsToSettings(const InvoiceDefaults& d, AppSettingsRecord& s) {
    s.Header1 = d.header1;
    s.Header2 = d.header2;
    s.Header3 = d.header3;
    s.TaxRate = d.taxRate;
    s.TaxType = d.taxType;
    s.BackupAfterPrint = SwitchText(d.backupAfterPrint);
    s.CheckBusinessNumber = SwitchText(d.checkBusinessNumber);
    s.ForceInteger = SwitchText(d.forceInteger);
    s.PriceIncludesTax = SwitchText(d.priceIncludesTax);
    s.QuickEntry = SwitchText(d.quickEntry);
    s.HideNonPositiveStock = SwitchText(d.hideNonPositiveStock);
    s.Remark1 = d.remark1;
    s.Remark2 = d.remark2;
}
