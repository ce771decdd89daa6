/*
 * Reads and writes the e-invoice settings as "name=value" lines, with one table of keys driving
 * both directions. Reading overlays the file on the defaults and goes on past bad lines, so the
 * caller gets a usable record together with at most one reported problem. Writing puts out the
 * whole table and replaces the file, so lines the table does not know do not survive a save.
 */
#include "core/einvoicesettings.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <array>

#include "common/atomicfile.h"
#include "common/cp950.h"
#include "common/textfile.h"
#include "core/program.h"
#include "core/settings.h"

namespace {

// Pairs a line's key, its "=" included, with the record field that holds the value.
struct Key {
    const char16_t* text;
    QString EInvoiceSettingsRecord::*field;
};

using R = EInvoiceSettingsRecord;
// The order here is the order of lines in the written file. A field missing from the table is
// neither read nor saved, and the array size must grow with a new entry.
const std::array<Key, 19> kKeys{{
    {u"電子發票=", &R::Enabled},
    {u"上傳目錄=", &R::UploadFolder},
    {u"存證上傳目錄=", &R::StorageFolder},
    {u"訊息上傳目錄=", &R::MessageFolder},
    {u"結果目錄=", &R::ResultFolder},
    {u"賣方名稱=", &R::SellerName},
    {u"賣方地址=", &R::SellerAddress},
    {u"QR金鑰=", &R::QrKey},
    {u"證明聯紙張=", &R::ProofPaper},
    {u"證明聯印表機=", &R::ProofPrinter},
    {u"零稅率通關=", &R::ZeroTaxCustoms},
    {u"零稅率原因=", &R::ZeroTaxReason},
    {u"證明聯印表機種類=", &R::ProofPrinterKind},
    {u"證明聯連接埠=", &R::ProofPrinterPort},
    {u"證明聯鮑率=", &R::ProofPrinterBaud},
    {u"證明聯紙寬=", &R::ProofPaperWidth},
    {u"證明聯印表機語言=", &R::ProofPrinterProfile},
    {u"證明聯切紙=", &R::ProofCut},
    {u"錢櫃接證明聯印表機=", &R::DrawerOnPrinter},
}};

}  // namespace

QString EInvoiceSettingsPath() {
    return AppFolder() + ExeBaseName() + QStringLiteral("-einvoice.ini");
}

bool EInvoiceSettingsRecord::enabled() const {
    return SettingIsOn(Enabled);
}

bool EInvoiceSettingsRecord::drawerOnPrinter() const {
    return SettingIsOn(DrawerOnPrinter);
}

// The problem text is cleared first, so a missing file leaves it empty: having no file is no
// fault.
EInvoiceSettingsRecord ReadEInvoiceSettingsFile(QString* problem) {
    EInvoiceSettingsRecord settings;
    if (problem) problem->clear();
    QFile file(EInvoiceSettingsPath());
    if (!file.exists()) return settings;
    const auto report = [problem](const QString& why) {
        if (problem) {
            *problem = QStringLiteral("電子發票設定檔無法正確讀取: ") +
                       QDir::toNativeSeparators(EInvoiceSettingsPath()) + QStringLiteral(", ") +
                       why;
        }
    };
    // A failed open gives empty bytes, and the error check below then catches failures of opening
    // and of reading alike.
    const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    if (file.error() != QFileDevice::NoError) {
        report(file.errorString());
        return settings;
    }
    bool valid = true;
    const QStringList lines = SplitLines(SettingsFileText(bytes, &valid));
    QStringList strayLines;
    // Counted from 1, as an editor shows it. With a key given twice the later line wins, and this
    // follows it.
    qsizetype enabledLine = 0;
    for (qsizetype n = 0; n < lines.size(); ++n) {
        if (lines[n].trimmed().isEmpty()) continue;
        const QString key = SettingsLineKey(lines[n]);
        const auto known = std::find_if(kKeys.begin(), kKeys.end(), [&key](const Key& k) {
            return key == QString::fromUtf16(k.text);
        });
        if (known == kKeys.end()) {
            strayLines << QString::number(n + 1);
        } else {
            // The value is kept exactly as written, blanks included: for "電子發票=1" the key is 5
            // characters long and the rest is "1".
            settings.*known->field = lines[n].mid(key.size());
            if (known->field == &R::Enabled) enabledLine = n + 1;
        }
    }
    // Only the line numbers are named: a line may hold the key.
    if (!valid) {
        // Undecodable text is reported before stray lines, since a garbled key would show up as a
        // stray line too.
        report(QStringLiteral("檔案中有無法辨識的字"));
    } else if (!strayLines.isEmpty()) {
        report(QStringLiteral("第%1行不是設定 (每行是「名稱=值」, 等號前後不可有空白)")
                   .arg(strayLines.join(QStringLiteral(", "))));
    } else if (settings.Enabled != u"0" && settings.Enabled != u"1") {
        // Whether boxes become e-invoice boxes is never guessed from a value the dialog does not
        // write (2, abc, 1e81).
        report(QStringLiteral("第%1行的電子發票只能是0或1").arg(enabledLine));
    }
    return settings;
}

// Unlike the reader's problem, error must not be null: it is written through unchecked on failure.
bool WriteEInvoiceSettingsFile(const EInvoiceSettingsRecord& settings, QString* error) {
    QString text;
    for (const Key& k : kKeys)
        text += QString::fromUtf16(k.text) + settings.*k.field + QStringLiteral("\r\n");
    // Code page 950 as every file of the program, unless the seller's registered name or address
    // needs more: then UTF-8 with its mark, which the reader takes as well.
    const QByteArray bytes = Cp950Unencodable(text).isEmpty()
                                 ? Cp950Encode(text)
                                 : QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    QString reason;
    // Owner-only permissions go along with the write because the text holds QrKey.
    if (WriteFileAtomically(EInvoiceSettingsPath(), AppFolder(), bytes,
                            QFileDevice::ReadOwner | QFileDevice::WriteOwner, &reason)) {
        return true;
    }
    *error = QStringLiteral("電子發票設定檔無法寫入, 變更沒有儲存: ") +
             QDir::toNativeSeparators(EInvoiceSettingsPath()) + u'\n' + reason;
    return false;
}
