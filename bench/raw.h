#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include "core/books.h"

// The same statements through a bare connection to the given books. On the SQLite file: opened
// for the action with the program's durable settings. On server books: libpq alone, one
// connection kept for the run and each statement with values prepared once on it, as the
// program keeps its own. Every value bound, every column of every row read as text.
class RawConnection {
  public:
    explicit RawConnection(const Books& books);
    ~RawConnection();
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    // Runs the statement to its end; gives the number of rows it returned.
    int run(const QString& sql, const QVariantList& values = {});
    // Runs the statement to its end; gives its first row's texts (none without a row).
    QStringList firstRow(const QString& sql, const QVariantList& values = {});
    // Runs the statement, prepared once, for each list of values in turn.
    void runEach(const QString& sql, const QList<QVariantList>& rows);
    // The rows the last statement changed.
    int changes() const;
    Engine engine() const { return server_ ? Engine::Server : Engine::File; }

  private:
    struct sqlite3_stmt* prepare(const QString& sql);
    int step(struct sqlite3_stmt* statement, const QVariantList& values, const QString& sql,
             QStringList* first = nullptr);
    int runOnServer(const QString& sql, const QVariantList& values, QStringList* first);

    struct sqlite3* db_ = nullptr;
    struct pg_conn* server_ = nullptr;  // on server books, the run's connection
    int changes_ = 0;                   // on server books, what the last statement changed
};

// Ends the run's bare server connection, before the server is stopped.
void CloseRawServerConnection();

// The settings file written again as durably as the program writes it, without the program.
void RawSettingsSave();
// The bytes written in place of the file as durably as the program replaces a file.
void RawReplaceFile(const QString& path, const QByteArray& bytes);

// A line appended to the day's log file as the program appends its lines: the file opened,
// written in code page 950 and closed.
void RawLogLine(const QString& line);

// A row for the columns: the given values, elsewhere 0 in number columns and empty text.
QVariantList RawRow(const QStringList& columns, const QHash<QString, QVariant>& given);
