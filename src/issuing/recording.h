#pragma once

#include <QString>
#include <QStringList>
#include <functional>

#include "issuing/invoicesnapshot.h"

class Db;
class QWidget;

// The customer code as it is recorded: the screen's code when it is a number, else "0".
QString RecordedCustomerCode(const QString& code);

// backup/<TodayRoc without its last character>/<track><number>.txt in the app folder.
QString BackupFilePath(const InvoiceSnapshot& invoice);
// Writes (or replaces) the backup copy, creating its folders; false with the reason.
bool WriteBackupCopy(const InvoiceSnapshot& invoice, QString* error);

// A file that stands for the recorded invoice (an e-invoice's upload message): it stages the file
// and gives its path, or gives an empty path with the reason.
using RecordedFile = std::function<QString(QString* error)>;

// The database part of recording, in one transaction: the customer's running total (or a new
// customer), the stock taken, and the invoice's blank row filled in; the file, if any, is staged
// before the commit and delivered after it. Gives the log messages in their order. Throws
// DbError, with everything rolled back and the staged file removed, on a fault, on a text that is
// not a number where a number is stored, when the invoice's row is missing or no longer blank, or
// when the file cannot be written.
QStringList RecordInDatabase(Db& db, const InvoiceSnapshot& invoice, const RecordedFile& file = {});

// Makes the number after the invoice's the current invoice and saves the settings; gives it.
QString AdvanceToNextNumber(const InvoiceSnapshot& invoice);

// Records a printed invoice: the backup copy when BackupAfterPrint is "1", the database part,
// the next number, each with its log line. On a fault nothing is recorded, the number stays,
// and the operator is told in the log box and in a message box; false then.
bool RecordPrintedInvoice(const InvoiceSnapshot& invoice, QWidget* parent,
                          const RecordedFile& file = {});
