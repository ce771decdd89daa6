#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// Comma-separated values as spreadsheets read and write them: a field in double quotes may hold
// commas, line ends and doubled quotes.

struct CsvRecord {
    int line = 0;  // the line (from 1) the record starts on
    QStringList fields;
};
// The records of a text; empty lines are passed over.
QList<CsvRecord> ReadCsv(const QString& text);
// One record and its CR LF; a field is quoted only when it must be, and a text that a spreadsheet
// would run as a formula (=, +, -, @ first) gets an apostrophe before it, which ReadCsv drops.
QString CsvLine(const QStringList& fields);
// A whole file for a spreadsheet: UTF-8 with a byte-order mark, so it opens in Chinese.
QByteArray CsvFileBytes(const QList<QStringList>& records);
// The text of a file a spreadsheet or an editor wrote: UTF-8 (a byte-order mark is dropped) when
// the bytes are valid UTF-8, else code page 950.
QString DecodeTextFile(const QByteArray& bytes);
