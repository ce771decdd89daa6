#pragma once

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include "einvoice/clientfolders.h"

class Db;

// The kinds of message the program drops for the upload client, one row each: its message type,
// its name in the status list, how its number, date and buyer are read back from the file, and
// whether an upload deadline applies. A new kind of message joins here.
struct UploadKind {
    const char16_t* messageType;
    const char16_t* label;
    const char* root;        // root element of the message
    const char* numberPath;  // "Parent/Element" of the number
    const char* suffixPath;  // appended to the number (a blank-number message's year-month)
    const char* datePath;    // the date the platform keys the message by
    const char* buyerPath;   // the buyer's business number; empty: none
    bool hasDeadline;
};
const QList<UploadKind>& UploadKinds();
const UploadKind* UploadKindOf(const QString& messageType);

// Days after the day of issue (or void) within which a message must reach the platform.
inline constexpr int kConsumerUploadDays = 2;
inline constexpr int kBusinessUploadDays = 7;
// A message sent longer ago than this without a reply from the platform is flagged.
// Most acceptances arrive only with the next day's summary [inferred: its hour is not known].
inline constexpr int kReplyWaitHours = 48;
// A message left in SRC longer than this is flagged: the client is stopped or looks elsewhere.
inline constexpr int kSourceWaitHours = 2;
// Messages (in the books, the folders and the results) older than this are no longer followed.
inline constexpr int kFollowedDays = 93;

// The platform's reply codes and their texts; a code not in the table gives the description the
// result file carries.
QString ReplyCodeText(const QString& code);
inline constexpr char16_t kAcceptedCode[] = u"00000";

// A message the books say the program wrote: its type, number and date (a void's date is the day
// of the void, which the books do not keep: left invalid, the file found tells it).
struct BookMessage {
    QString messageType;
    QString number;
    QDate date;
    QDate issued;  // the invoice's date
    bool consumer = false;
};

// Issued e-invoices dated on or after `since` give an issue message, and those voided since also
// a void message; allowances likewise, a voided one's void keyed by the day it was voided.
// Throws DbError.
QList<BookMessage> BookMessages(Db& db, const QDate& since);

// A final state the books kept for a message: its UploadState text, reply code and reason.
struct SettledState {
    QString state, code, reason;
};
// By message type, number and date (a void by type and number).
using SettledStates = QHash<QString, SettledState>;
// The states kept since the day. Throws DbError.
SettledStates KeptSettledStates(Db& db, const QDate& since);

enum class UploadState { Waiting, Sent, AwaitingReply, Accepted, Failed };
QString UploadStateText(UploadState state);

struct UploadStatus {
    QString messageType;
    QString kind;  // the kind's label
    QString number;
    QDate date;
    UploadState state = UploadState::Waiting;
    bool late = false;
    QString reason;        // why it failed, or where it stands
    QString path;          // the message file that tells the state, or the latest one found
    QString code;          // the platform's reply code of a failure
    bool settled = false;  // accepted, or failed by a reply: final, to be kept in the books
    QString kept;          // the state the books kept before this reading, empty when none
    // The status as one short text: "失敗", "已存證", with "逾期" added when late.
    QString text() const;
};

struct UploadReading {
    QList<UploadStatus> statuses;  // failures first, then late, then the rest by date
    QStringList problems;          // result files that could not be read, in the operator's words
    QStringList unverified;        // replies the client could not check (its Unpack ERR)
    QStringList reminders;         // what is due from the shop, in the operator's words
    int waiting = 0, failed = 0, late = 0;
};

// Where every message stands: the message files found below the upload client's home (SRC, BAK,
// ERR of each kind) and the result files below the client's verified folder (its Unpack/BAK:
// ProcessResult and SummaryResult only; the results of its Unpack/ERR are listed apart), matched
// by message type, number and date (voids by type and number). A reply about a whole package
// reaches every message the client moved to BAK in the package's hour. A message the books
// expect that no file shows is reported as failed. Reads files only; never throws.
// What the books kept stands where the client's files are gone.
UploadReading ReadUploadStatus(const QList<BookMessage>& books, const UploadHome& uploadHome,
                               const QString& resultFolder, const QDateTime& now,
                               const SettledStates& kept = {});

// Runs the program's own checks again on a message file the upload client refused, in the
// operator's words; when they find nothing, says so and where the client keeps its own log.
QString ExplainRejectedFile(const QString& path, const UploadHome& uploadHome);

// Keeps in the books each settled state the reading found that they do not hold yet (an accepted
// one replaces a failure kept before). Throws DbError.
void KeepSettledStates(Db& db, const UploadReading& reading, const QString& day);

// The day's line: how many messages wait, failed or are late.
QString UploadSummaryLine(const UploadReading& reading);

// The status of one e-invoice for the invoice screen and the search: its void's when voided,
// else its issue message's; empty when none is followed.
QString InvoiceUploadText(const UploadReading& reading, const QString& number);
