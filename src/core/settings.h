#pragma once

#include <QByteArray>
#include <QString>

// Every setting of the program, all as text, in the order of the settings file.
struct AppSettingsRecord {
    QString WindowTop, WindowLeft, WindowWidth, WindowHeight;
    QString CurrentYear, CurrentPeriod, CurrentTrack, CurrentNumber;
    QString CheckBusinessNumber, PriceIncludesTax, ForceInteger, QuickEntry, HideNonPositiveStock;
    QString TaxType, TaxRate;
    QString Header1, Header2, Header3, Remark1, Remark2;
    QString BackupAfterPrint;
    QString CashDrawerPort, CustomerDisplayPort, InvoicePrinter, CheckComConnection;
    QString ImportFolder;
    QString MyCompanyName, MyBusinessNumber, MyTaxRegistration, MyPhone, MyAddress;
};

AppSettingsRecord& AppSettings();
// Every setting at its default, year and period from the run's today.
AppSettingsRecord DefaultSettings();

// The path of the database file, formed by LoadSettings.
const QString& ConnectionString();
// The till file beside the settings file ("Talvorn.till.ini"): a till that works on books kept on
// a database server says so there, in the settings files' own form:
//   database=CONNINFO   (a libpq connection string: "host=… dbname=…", "service=shop", a URI)
//   till=NAME           (this till's name in the log; the host name when missing)
QString TillFilePath();
// The CONNINFO of server books, empty for the database file: --database, else the till file.
// Formed by LoadSettings.
const QString& ServerBooks();
// --database: holds for every later LoadSettings of the run.
void SetCommandLineBooks(const QString& conninfo);
// This till's name: the till file's, else the host name.
QString TillName();
// Why the till file's name is not used, empty when it is or none is given: a name with a control
// character (tab, ESC, NUL ...) is refused, and the host name stands in, in the log too.
QString TillNameRefusal();
// The name as log lines carry it: empty for a till with its own database file and no name set.
QString TillNameInLog();
// The settings file: the executable's base name + ".ini" in the app folder.
QString SettingsFilePath();

// Resets every setting to its default, then overlays what the settings file holds; a missing
// file is created with the defaults.
void LoadSettings();
// Replaces the settings file whole (atomically) with all 31 lines. On failure false is returned
// with the operator's words for it in failure; the old file stays intact.
bool SaveSettings(QString* failure = nullptr);

// The text of a settings file: code page 950, or the encoding a byte-order mark at its start
// names (the mark dropped). `valid` turns false when some bytes are not text in that encoding.
QString SettingsFileText(const QByteArray& bytes, bool* valid = nullptr);
// The key part of a settings line: up to and including its first "=", compared exactly with the
// keys (a blank before the "=" makes it no key); empty for a line without "=".
QString SettingsLineKey(const QString& line);

// Whether a flag setting is on: the whole-number value of its text is not 0.
bool SettingIsOn(const QString& value);

// A folder path with exactly one trailing separator ("C:\" stays "C:\", "D:\Data" gets one).
QString WithTrailingSeparator(const QString& folder);
