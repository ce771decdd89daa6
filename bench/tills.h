#pragma once

#include <QStringList>

class QTextStream;

// The throughput of several tills recording at once on server books (an empty database named
// by its CONNINFO): 1, 4 and 16 till processes, each from its own box, through the program's
// whole recording path, through its database part alone, and the same transaction through bare
// libpq; invoices per second. 0 when every run recorded every invoice.
int RunTillThroughput(const QString& conninfo, QTextStream& out);
// The child process of one till of a run: "--till-child KIND TRACK COUNT FOLDER".
int RunTillChild(const QStringList& arguments);
