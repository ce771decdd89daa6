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

// Every setting at its default, year and period from the run's today.
AppSettingsRecord DefaultSettings();

// The settings file: the executable's base name + ".ini" in the app folder.
QString SettingsFilePath();
// The database file beside it: the executable's base name + ".db".
QString DatabaseFilePath();
// Every setting at its default, overlaid with what the settings file holds; a missing file is
// created with the defaults.
AppSettingsRecord ReadSettingsFile();
// Replaces the settings file whole (atomically) with all 31 lines. Empty on success, else the
// reason in the operator's words; the old file then stays intact.
QString WriteSettingsFile(const AppSettingsRecord& settings);

// The till file beside the settings file ("Talvorn.till.ini"): a till that works on books kept on
// a database server says so there, in the settings files' own form:
//   database=CONNINFO   (a libpq connection string: "host=… dbname=…", "service=shop", a URI)
//   till=NAME           (this till's name in the log; the host name when missing)
QString TillFilePath();
// What this till's files say about where its books are and what it is called.
struct TillFacts {
    QString serverBooks;  // the CONNINFO of server books: --database, else the till file
    QString name;         // the till file's name for this till, when usable
    QString nameRefusal;  // why the till file's name is not used (a control character in it)
    // The name as log lines carry it: empty for a till with its own database file and no name.
    QString nameInLog() const;
    // This till's name: the till file's, else the host name.
    QString shownName() const;
    // The refusal as the operator reads it, naming the host name that stands in; empty when none.
    QString refusalText() const;
};
// Reads the till file when there is one (the program never writes it); commandLineBooks, when
// given, names the books instead of the file.
TillFacts ReadTillFile(const QString& commandLineBooks);

// The text of a settings file: code page 950, or the encoding a byte-order mark at its start
// names (the mark dropped). `valid` turns false when some bytes are not text in that encoding.
QString SettingsFileText(const QByteArray& bytes, bool* valid = nullptr);
// The key part of a settings line: up to and including its first "=", compared exactly with the
// keys (a blank before the "=" makes it no key); empty for a line without "=".
QString SettingsLineKey(const QString& line);

// Whether a flag setting is on: the whole-number value of its text is not 0.
bool SettingIsOn(const QString& value);
