/*
 * Reads and writes the main settings file through a table of keys and fields, and reads the till
 * file, which names the books and the till. Settings start from the defaults and each recognised
 * line overrides one field, so a short or damaged file still gives a full record. The two files
 * are parsed differently: settings keys must match exactly, while the till file forgives blanks
 * and letter case. Decoding, key splitting and the on/off rule are shared with the e-invoice
 * settings. File paths and the default period rest on the program values, so InitProgram comes
 * first.
 */
#include "core/settings.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QSysInfo>
#include <array>

#include "common/controlchars.h"
#include "common/cp950.h"
#include "common/numbers.h"
#include "common/roc.h"
#include "common/textfile.h"
#include "core/program.h"

namespace {

struct Key {
    const char16_t* text;
    QString AppSettingsRecord::*field;
};

using R = AppSettingsRecord;
// The order here is the order of lines in the written file, and the "=" belongs to each key
// because SettingsLineKey keeps it. A field without an entry would be neither read nor saved.
const std::array<Key, 31> kKeys{{
    {u"上=", &R::WindowTop},
    {u"左=", &R::WindowLeft},
    {u"寬=", &R::WindowWidth},
    {u"高=", &R::WindowHeight},
    {u"年度=", &R::CurrentYear},
    {u"月份=", &R::CurrentPeriod},
    {u"字軌=", &R::CurrentTrack},
    {u"發票八碼=", &R::CurrentNumber},
    {u"統編檢查=", &R::CheckBusinessNumber},
    {u"含稅倒算=", &R::PriceIncludesTax},
    {u"強制整數=", &R::ForceInteger},
    {u"快速輸入=", &R::QuickEntry},
    {u"零不顯示=", &R::HideNonPositiveStock},
    {u"稅別=", &R::TaxType},
    {u"稅率=", &R::TaxRate},
    {u"抬頭一=", &R::Header1},
    {u"抬頭二=", &R::Header2},
    {u"抬頭三=", &R::Header3},
    {u"備註一=", &R::Remark1},
    {u"備註二=", &R::Remark2},
    {u"備份=", &R::BackupAfterPrint},
    {u"錢櫃=", &R::CashDrawerPort},
    {u"客顯=", &R::CustomerDisplayPort},
    {u"發票機=", &R::InvoicePrinter},
    {u"連線檢查=", &R::CheckComConnection},
    {u"匯入目錄=", &R::ImportFolder},
    {u"我的公司=", &R::MyCompanyName},
    {u"我的統編=", &R::MyBusinessNumber},
    {u"我的稅籍=", &R::MyTaxRegistration},
    {u"我的電話=", &R::MyPhone},
    {u"我的地址=", &R::MyAddress},
}};

const QString kDatabaseKey = QStringLiteral("database");
const QString kTillKey = QStringLiteral("till");

// Lines without "=" or with an unknown key are passed over, and a blank before the "=" makes a key
// unknown. The value is taken untrimmed: "稅率=0.05" has a key of 3 characters and leaves "0.05". A
// repeated key overwrites the earlier value.
void ApplyLine(AppSettingsRecord& settings, const QString& line) {
    const QString key = SettingsLineKey(line);
    if (key.isEmpty()) return;
    for (const Key& k : kKeys) {
        if (key == QString::fromUtf16(k.text)) {
            settings.*k.field = line.mid(key.size());
            return;
        }
    }
}

}  // namespace

AppSettingsRecord DefaultSettings() {
    // Year and period follow the run's fixed "today", so a run that passes midnight stays put.
    const QString today = TodayRoc().isEmpty() ? RocDate(QDate::currentDate()) : TodayRoc();
    AppSettingsRecord d;
    d.WindowTop = QStringLiteral("0");
    d.WindowLeft = QStringLiteral("0");
    d.WindowWidth = QStringLiteral("15360");
    d.WindowHeight = QStringLiteral("10920");
    // The ROC text is split at its dashes: the first part is the year, the second the month from
    // which the period is made.
    d.CurrentYear = today.section(QLatin1Char('-'), 0, 0);
    d.CurrentPeriod = PeriodOfMonthText(today.section(QLatin1Char('-'), 1, 1));
    d.CurrentTrack = QStringLiteral("WW");
    d.CurrentNumber = QStringLiteral("12345678");
    d.CheckBusinessNumber = QStringLiteral("1");
    d.PriceIncludesTax = QStringLiteral("0");
    d.ForceInteger = QStringLiteral("0");
    d.QuickEntry = QStringLiteral("0");
    d.HideNonPositiveStock = QStringLiteral("0");
    d.TaxType = QStringLiteral("應稅");
    d.TaxRate = QStringLiteral("0.05");
    d.Header1 = QStringLiteral("這裡可以填發票上的公司全名");
    d.Header2 = QStringLiteral("這裡可以填發票上的公司地址");
    d.Header3 = QStringLiteral("這裡可以填發票上電話及統編");
    d.Remark1 = QStringLiteral("這裡可以填上固定警語或廣告詞");
    d.Remark2 = QStringLiteral("這裡可以填上固定警語或廣告詞");
    d.BackupAfterPrint = QStringLiteral("1");
    d.CashDrawerPort = QStringLiteral("不使用");
    d.CustomerDisplayPort = QStringLiteral("不使用");
    d.InvoicePrinter = QStringLiteral("不使用");
    d.CheckComConnection = QStringLiteral("1");
#ifdef Q_OS_WIN
    d.ImportFolder = QStringLiteral("C:\\");
#else
    // There is no drive C: here; the user's own documents are where such files arrive.
    d.ImportFolder =
        WithTrailingSeparator(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
#endif
    d.MyCompanyName = QStringLiteral("高業績股份有限公司");
    d.MyBusinessNumber = QStringLiteral("87654321");
    d.MyTaxRegistration = QStringLiteral("1234567");
    d.MyPhone = QStringLiteral("(02) 8765-4321");
    d.MyAddress = QStringLiteral("100 台北市中正區中正1路100號");
    return d;
}

// With the folder "C:/shop/" and the base name "Talvorn" this gives "C:/shop/Talvorn.till.ini";
// the settings and database paths differ only in the ending.
QString TillFilePath() {
    return AppFolder() + ExeBaseName() + QStringLiteral(".till.ini");
}

QString SettingsFilePath() {
    return AppFolder() + ExeBaseName() + QStringLiteral(".ini");
}

QString DatabaseFilePath() {
    return AppFolder() + ExeBaseName() + QStringLiteral(".db");
}

// A missing or unreadable till file is no error: the facts stay empty apart from what the command
// line gives.
TillFacts ReadTillFile(const QString& commandLineBooks) {
    TillFacts t;
    QFile file(TillFilePath());
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = file.readAll();
        bool valid = true;
        QString text = SettingsFileText(bytes, &valid);
        // Editors save UTF-8 without a mark as often as with one; such text is no code page 950.
        if (!valid) {
            QStringDecoder utf8(QStringConverter::Utf8);
            // Stored as a QString first because the decoder works lazily: hasError() tells nothing
            // until the conversion has run. If UTF-8 fails as well, the lossy code page 950 text
            // stays in use.
            const QString decoded = utf8.decode(bytes);
            if (!utf8.hasError()) text = decoded;
        }
        for (const QString& line : SplitLines(text)) {
            // Written by hand by whoever sets up the till: blanks and letter case are forgiven.
            const QString key = line.section(u'=', 0, 0).trimmed();
            // Everything after the first "=" is the value, since a CONNINFO has its own:
            // "database=host=db dbname=shop" gives "host=db dbname=shop".
            const QString value = line.section(u'=', 1).trimmed();
            if (key.compare(kDatabaseKey, Qt::CaseInsensitive) == 0) {
                t.serverBooks = value;
            } else if (key.compare(kTillKey, Qt::CaseInsensitive) == 0) {
                // Cut short at a NUL on the server, raw in the log: such a name stands aside for
                // the host name.
                t.nameRefusal = ControlCharacterRefusal(QDir::toNativeSeparators(TillFilePath()) +
                                                            QStringLiteral(" 的收銀台名稱 (") +
                                                            kTillKey + QStringLiteral("=)"),
                                                        value);
                // Name and refusal are set together, so at most one of them is non-empty, and the
                // last till line decides both.
                t.name = t.nameRefusal.isEmpty() ? value : QString();
            }
        }
    }
    // Applied after the file is read, so that the command line wins whatever the file says.
    if (!commandLineBooks.isEmpty()) t.serverBooks = commandLineBooks;
    return t;
}

// A refused name is stored as empty, so it ends at the host name here too.
QString TillFacts::shownName() const {
    return name.isEmpty() ? QSysInfo::machineHostName() : name;
}

QString TillFacts::refusalText() const {
    if (nameRefusal.isEmpty()) return {};
    return nameRefusal + QStringLiteral("; 日誌改以電腦名稱 ") + shownName() +
           QStringLiteral(" 記錄這台收銀機, 請修改檔案後重新啟動程式。");
}

// Empty for a till with neither a name line of any worth nor server books, where there is nothing
// to tell apart. A refused name still counts as an attempt to name the till, so the log then gets
// the host name, as refusalText tells the operator.
QString TillFacts::nameInLog() const {
    const bool named = !name.isEmpty() || !nameRefusal.isEmpty();
    return named || !serverBooks.isEmpty() ? shownName() : QString();
}

AppSettingsRecord ReadSettingsFile() {
    AppSettingsRecord settings = DefaultSettings();
    QFile file(SettingsFilePath());
    if (!file.exists()) {
        // The result is dropped on purpose of the flow here: the run goes on with the defaults
        // even when they cannot be written.
        WriteSettingsFile(settings);
        return settings;
    }
    // A file that exists but cannot be opened is left as it is, and the defaults serve this run.
    if (!file.open(QIODevice::ReadOnly)) return settings;
    // A read error keeps what was read before it; the rest stay at their defaults.
    // Any line end reads as one: an owner may edit the file with any editor.
    for (const QString& line : SplitLines(SettingsFileText(file.readAll())))
        ApplyLine(settings, line);
    return settings;
}

// Writes the whole table, so lines the reader passed over are gone after a save. An empty return
// means success; otherwise the text gives the path and the reason.
QString WriteSettingsFile(const AppSettingsRecord& settings) {
    QByteArray bytes;
    for (const Key& k : kKeys) {
        bytes += Cp950Encode(QString::fromUtf16(k.text) + settings.*k.field);
        bytes += "\r\n";
    }
    QString error;
    if (ReplaceFile(SettingsFilePath(), bytes, &error)) return {};
    return QStringLiteral("設定檔無法寫入, 變更沒有儲存: ") +
           QDir::toNativeSeparators(SettingsFilePath()) + QStringLiteral("\n") + error;
}

// Tries the encoding named by a byte-order mark, then strict code page 950, then a lenient decode.
// The caller gets text in each case; valid, which may be null, turns false only when the lenient
// decode had to be used.
QString SettingsFileText(const QByteArray& bytes, bool* valid) {
    // An owner may save the file from an editor that puts a byte-order mark in front; the mark
    // names the encoding, and a mark before code page 950 text is dropped as well.
    const std::optional<QStringConverter::Encoding> marked =
        QStringConverter::encodingForData(bytes);
    if (marked) {
        QStringDecoder decoder(*marked);
        // The QString forces the lazy decoder to run, which the hasError() check after it depends
        // on.
        const QString text = decoder.decode(bytes);
        if (!decoder.hasError()) {
            if (valid) *valid = true;
            return text;
        }
    }
    const QByteArray rest =
        marked == QStringConverter::Utf8 && bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes;
    // Reached without a mark, or when the marked encoding did not fit the bytes; only a UTF-8
    // mark, 3 bytes long, has been cut off by then.
    const std::optional<QString> text = Cp950DecodeStrict(rest);
    if (valid) *valid = text.has_value();
    return text.value_or(Cp950Decode(rest));
}

// The key ends with the first "=" and includes it, so "a=b=c" gives "a=" and callers find the
// value at key.size(). Without "=" the result is empty, which matches no table entry.
QString SettingsLineKey(const QString& line) {
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    return eq < 0 ? QString() : line.left(eq + 1);
}

bool SettingIsOn(const QString& value) {
    // Any nonzero number is on, not just 1. The e-invoice reader is stricter about its main switch
    // and reports values other than 0 and 1.
    return WholeVal(value) != 0;
}
