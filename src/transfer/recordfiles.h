#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

struct Books;

// The fields of one line of a customer or stock file: a field ends at "," or at the end of the
// line; blanks before a field are skipped; a field in double quotes is taken without them and
// may hold commas (what follows the closing quote up to the next "," is dropped).
QStringList SplitRecordFields(const QString& line);

struct CustomerRecord {
    QString businessNumber, name;
};
struct StockRecord {
    QString name, quantity, price;
};

// The records of a file that obey the rules of their table, and the numbers (from 1) of the
// lines refused; empty lines are passed over.
template <typename Record>
struct RecordFileRead {
    QList<Record> records;
    QList<int> refusedLines;
};

// Customer lines: an eight-digit business number and a name that is not empty.
RecordFileRead<CustomerRecord> ReadCustomerFile(const QByteArray& bytes);
// Stock lines: a name that is not empty, a quantity and a unit price that are numbers.
RecordFileRead<StockRecord> ReadStockFile(const QByteArray& bytes);

// The entries left once the customers already known are dropped: for each known business
// number, the last entry still listed with that number goes.
QList<CustomerRecord> DropKnownCustomers(QList<CustomerRecord> entries,
                                         const QStringList& knownNumbers);

// Writes the entries that are not yet customers, with a running total of 0 and the date of
// today, all or none; gives the number written. Throws DbError.
int WriteCustomers(const Books& books, const QList<CustomerRecord>& entries);
// Writes every entry as a new stock row from "文字檔匯入", track "XX", number "00000000",
// bought and shipped today, all or none; gives the number written. Throws DbError.
int WriteStock(const Books& books, const QList<StockRecord>& entries);

// The customers by name: business number, name, running total, last date. Throws DbError.
QList<QStringList> DatabaseCustomers(const Books& books);
// The stock rows by name, whatever their quantity: name, quantity, unit price. Throws DbError.
QList<QStringList> DatabaseStock(const Books& books);

// An export name holds a "." and, upper-cased, "TXT" somewhere; other names do nothing.
bool ExportNameIsAccepted(const QString& name);
// Why such a name cannot be used, in the operator's words: it names a folder, or holds
// characters that code page 950 cannot hold (named); empty when it can.
QString ExportNameRefusal(const QString& name);
// The characters of the records that code page 950 cannot hold; empty when all can be written.
QString UnexportableCharacters(const QList<QStringList>& records);
// The export file: one line per record, its fields joined by ",", code page 950, CR LF.
QByteArray ExportFileBytes(const QList<QStringList>& records);
// Replaces the file at the path whole with the bytes; gives the reason in the operator's words
// when it cannot, and leaves an older file of that name as it was.
QString WriteFileWhole(const QString& path, const QByteArray& bytes);
