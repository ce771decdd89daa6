#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "einvoice/clientfolders.h"

class ActivityLog;
struct Books;
class Transaction;

// The message of an issued or voided e-invoice reaches the upload client's drop folder only once
// the books hold the row it stands for: it is staged first in a folder beside the drop folder,
// the row's transaction commits, and then the staged file is moved in. What a crash leaves
// between the two steps is put right at the next start.

// The folder beside the drop folder where the till's messages wait for their commit (one per
// till, by its name, in PENDING), and the one where messages the books do not hold are kept
// aside. `till` is the till's name (TillFacts::shownName).
QString StagingFolder(const UploadHome& uploadHome, const QString& till,
                      const QString& messageType);
QString KeptAsideFolder(const UploadHome& uploadHome, const QString& messageType);

// The names of the messages of the type that wait in any till's staging folder.
QStringList StagedMessageNames(const UploadHome& uploadHome, const QString& messageType);
// The name of a message's file in every folder of the upload client.
QString MessageFileName(const QString& messageType, const QString& number);

// Writes a message that stands for no row (the blank numbers) straight into its drop folder,
// through a temporary file in the staging folder, so the upload client never sees half a file.
// Gives the file's path, or empty with the reason.
QString WriteMessageFile(const UploadHome& uploadHome, const QString& till,
                         const QString& messageType, const QString& invoiceNumber,
                         const QByteArray& xml, QString* error);

// Writes the message whole into the till's staging folder (its temporary file made there too).
// Gives the staged path, or empty with the reason.
QString StageMessageFile(const UploadHome& uploadHome, const QString& till,
                         const QString& messageType, const QString& invoiceNumber,
                         const QByteArray& xml, QString* error);

// Moves a staged message into its drop folder; gives the path there, or empty with the reason.
QString DeliverMessageFile(const QString& stagedPath, QString* error);

// Commits the transaction of the message's row (CommitOrFindOut, with the question whether the
// row committed after a lost answer), then delivers the staged message. A commit known to have
// failed removes the staged message and throws DbError; one not known keeps it in the staging
// folder for the repair at the next start and throws DbError. Gives the log text: the message
// written, or that it waits in the staging folder for the next start.
QString CommitThenDeliver(Transaction& transaction, const QString& stagedPath,
                          const std::function<std::optional<bool>()>& committed = {});

// At start: a message this till staged whose row committed is delivered; one this till staged or
// one in the drop folder whose row did not commit is moved into the kept-aside folder; another
// till's staged messages are left to that till; temporary files
// of an interrupted write are removed. Messages of numbers the books have no row for are left
// alone. Each move is logged as a start repair; a fault is logged and never stops the start.
void RepairUploadFolder(const Books& books, const UploadHome& uploadHome, const QString& till,
                        ActivityLog& log);
