#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "db/database.h"
#include "issuing/invoicesnapshot.h"

class ActivityLog;
class Context;

// Adds a text for the operator after those already in notice, a blank line between them; an
// empty text adds nothing.
void AddNotice(const QString& text, QString* notice);

// The customer code as it is recorded: the screen's code when it is a number and the buyer names
// someone, else "0".
QString RecordedCustomerCode(const InvoiceSnapshot& invoice);

// backup/<TodayRoc without its last character>/<track><number>.txt in the app folder.
QString BackupFilePath(const InvoiceSnapshot& invoice);
// Writes (or replaces) the backup copy, creating its folders; false with the reason.
bool WriteBackupCopy(const InvoiceSnapshot& invoice, QString* error);

// A file that stands for the recorded invoice (an e-invoice's upload message): it stages the file
// and gives its path, or gives an empty path with the reason.
using RecordedFile = std::function<QString(QString* error)>;

// Another till has issued the invoice's number: nothing of this recording was written.
class NumberTaken : public DbError {
  public:
    explicit NumberTaken(const InvoiceSnapshot& invoice);
    // The track and number, as the operator reads them ("AB12345678").
    QString number() const { return number_; }

  private:
    QString number_;
};

// The number is out of the track's date order: a higher number was issued on an earlier day, or a
// lower one on a later day. Nothing of this recording was written. message() tells the operator
// before anything printed; afterPaper() once the paper is out, which must not be handed over.
class OutOfDateOrder : public DbError {
  public:
    // crossed: which issued number it crosses, in the operator's words.
    explicit OutOfDateOrder(const QString& crossed);
    QString afterPaper() const;

  private:
    QString crossed_;
};

// The recording of one invoice on the books, one transaction that holds the invoice's row for
// this till from before its paper comes out (the engine's row lock; on the SQLite file the write
// lock) until the commit. Another till that wants the number waits, then finds it issued.
class HeldNumber {
  public:
    // Holds the invoice's row for the till (its name as the books keep it). Throws NumberTaken
    // when it is no longer blank, DbError when there is none or on a fault.
    HeldNumber(Db& db, const InvoiceSnapshot& invoice, const QString& till);
    Db& db() { return db_; }
    Transaction& transaction() { return transaction_; }
    const QString& till() const { return till_; }

  private:
    Db& db_;
    Transaction transaction_;
    QString till_;
};

// Holds the invoice's number in `held`, trying again when the server undid the hold because
// another till's transaction crossed it. Throws as HeldNumber does.
void HoldNumber(std::optional<HeldNumber>& held, Db& db, const InvoiceSnapshot& invoice,
                const QString& till);

// The database part of recording, in the held number's transaction: the customer's running total
// (or a new customer; a blank name or a consumer's number never replaces a customer's own), the
// stock taken, and the invoice's blank row filled in as the held number's till's; the file, if any,
// is staged before the commit and delivered after it. Gives the log messages in their order.
// Throws DbError, with everything rolled back and the staged file removed, on a fault, on a text
// that is not a number where a number is stored, when the invoice's row is missing or no longer
// blank, or when the file cannot be written.
QStringList RecordInDatabase(HeldNumber& held, const InvoiceSnapshot& invoice,
                             const RecordedFile& file = {});

// The lowest blank number of the invoice's book above its number, or none. Throws DbError.
std::optional<QString> NextBlankNumber(Db& db, const InvoiceSnapshot& invoice);
// Makes the next blank number after a number another till took the current invoice (saved in the
// context's settings), and gives the operator's words for it: which number was taken, and what to
// do now. A settings file that cannot be written leaves its words in unsaved.
QString MoveOnFromTakenNumber(Context& context, const InvoiceSnapshot& invoice, bool paperPrinted,
                              QString* unsaved = nullptr);

// Makes the number after the invoice's the current invoice and saves the context's settings;
// gives it. A settings file that cannot be written leaves its words in unsaved.
QString AdvanceToNextNumber(Context& context, const InvoiceSnapshot& invoice,
                            QString* unsaved = nullptr);

// Records a printed invoice on the context's books for its till: the backup copy when
// BackupAfterPrint is "1", the database part, the next number, each with its line in the
// context's log. On a fault nothing is recorded, the number stays,
// its log line is written and notice gets the text the operator is to be shown; false then.
// Settings that could not be saved add their words to notice, also after a recording.
// With a held number the recording goes into its transaction; without one the number is held
// now, and a number another till took meanwhile is reported as a printed paper that must not be
// used, the screen moving on to the next blank number.
bool RecordPrintedInvoice(Context& context, const InvoiceSnapshot& invoice, QString* notice,
                          const RecordedFile& file = {}, HeldNumber* held = nullptr);
