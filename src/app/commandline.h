#pragma once

#include <QString>
#include <QStringList>

class Context;

// What the command line asks for: --folder DIR, --database CONNINFO, --backup FILE,
// --restore FILE, --copy-books FROM TO, --upgrade-books CONNINFO, --help.
struct StartOptions {
    bool help = false;
    QString folder;
    QString database;
    QString backupFile;
    QString restoreFile;
    QString copyFrom;
    QString copyTo;
    QString upgradeBooks;
    QString error;  // a command line that cannot be followed, in the operator's words

    // Served on the terminal, with or without a display.
    bool isCommandLineAction() const {
        return help || !backupFile.isEmpty() || !restoreFile.isEmpty() || !copyFrom.isEmpty() ||
               !upgradeBooks.isEmpty();
    }
};

// The values are filled even when error is set, so the arguments of the platform (given before
// the application object takes them away) do not hide an action.
StartOptions ParseStartOptions(const QStringList& arguments);

// The text that --help prints.
QString UsageText();

// The arguments before the application object exists (it decides whether a window is needed).
QStringList RawArguments(int argc, char** argv);

// A --folder that does not exist yet may be a mistyped name: refused from the command line (the
// reason to standard error), else the operator is asked before empty books are started there.
// True when the folder may be made.
bool AcceptNewFolder(const QString& folder, bool commandLine);

// --copy-books FROM TO: copies every table, prints both tallies; 0 when they agree, 1 on a
// refusal, a fault or any difference.
int CopyBooksAction(const QString& from, const QString& to);

// --upgrade-books CONNINFO: creates the tables, or adds what they lack, as the role the CONNINFO
// connects as (the owner of the books); 0 when done, 1 on a fault.
int UpgradeBooksAction(const QString& conninfo);

// Runs --backup, --restore, --copy-books or --upgrade-books on the context's books; AppFolder is
// set. Backups and restores are the database file's: on server books they are refused with
// ServerBackupNote. The message goes to standard output or, on failure, to standard error. Returns
// the exit code: 0 done, 1 refused or failed with nothing changed.
int RunCommandLineAction(Context& context, const StartOptions& options, bool programIsOpen);
