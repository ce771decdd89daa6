#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "core/books.h"

// One table's rows and the sums of its number columns, as its engine counts them.
struct TableTally {
    QString table;
    qint64 rows = 0;
    QList<double> sums;  // one per NumberColumnsOf(table), in that order
};

// The number columns of a table, in the order of its columns.
QStringList NumberColumnsOf(const QString& table);

struct BooksCopy {
    QList<TableTally> source;
    QList<TableTally> target;
    // The lines that show both tallies, table by table; a difference is marked.
    QStringList report() const;
    bool same() const;
};

// Copies every table of one set of books into another (SQLite file or server, either way), in
// one transaction on the target, keeping each row's 流水號; a server's identity then continues
// past them. The target is created or completed first and must hold no rows. Afterwards both are
// counted and summed. Throws DbError (nothing copied) on a refusal or a fault.
BooksCopy CopyBooks(const Books& from, const Books& to);
