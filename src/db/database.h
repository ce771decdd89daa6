#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/books.h"
#include "core/dberror.h"
#include "db/kepttexts.h"
#include "db/textblocks.h"

// The connection of one user action. On the main thread the last one stays open for the next
// action on the same file; elsewhere it is closed on destruction. Every value reaches SQL as a
// bound parameter.
class Db {
  public:
    enum class Access { ReadWrite, ReadOnly };
    // Opens the books for one action, or the database file at path; a file must exist. Books
    // whose CONNINFO was refused throw DbError with the reason.
    explicit Db(const QString& path, Access access = Access::ReadWrite);
    explicit Db(const Books& books, Access access = Access::ReadWrite);
    ~Db();
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;

    // Runs a statement with its values bound in order; throws DbError on failure.
    QSqlQuery exec(const QString& sql, const QVariantList& values = {});
    // Runs a statement that changes rows and returns how many it changed; on SQLite its
    // statement is kept prepared for the next time, as a RowReader's is. Throws DbError.
    int change(const QString& sql, const QVariantList& values = {});
    // Whether a SELECT finds any row.
    bool exists(const QString& sql, const QVariantList& values = {});
    // A statement prepared once to run many times with new values; throws DbError.
    QSqlQuery prepare(const QString& sql);
    // Runs a prepared statement with the values bound to it now; throws DbError on failure.
    static void run(QSqlQuery& query);
    QSqlDatabase& handle() { return db_; }
    Engine engine() const { return engine_; }
    // The books the connection is to, for another connection to them.
    const Books& books() const { return books_; }
    // Whether a Transaction on this Db is open.
    bool inTransaction() const { return inTransaction_; }

  private:
    friend class Transaction;
    bool inTransaction_ = false;
    Books books_;
    QString file_;
    Engine engine_;
    Access access_;
    QString name_;
    QSqlDatabase db_;
};

// While one lives, this program is making a copy of the books: a lock fault then says that the
// program waits for itself rather than blaming another program.
class CopyUnderWay {
  public:
    CopyUnderWay();
    ~CopyUnderWay();
    CopyUnderWay(const CopyUnderWay&) = delete;
    CopyUnderWay& operator=(const CopyUnderWay&) = delete;
    static bool any();
};

// Closes the connection kept open between actions, before the file is replaced.
void CloseIdleConnection();

// While the start-up check of the file runs, a statement on the main thread that would change the
// file first calls the gate, which waits for the check and throws DbError when the file must not
// be written. An empty gate lets every statement through.
void HoldWrites(std::function<void()> gate);

// A result of the server, freed with the reader or statement that holds it.
struct ServerResultFree {
    void operator()(struct pg_result* result) const;
};
using ServerResult = std::unique_ptr<struct pg_result, ServerResultFree>;

// The rows of a SELECT read straight from SQLite, each value converted only when asked for:
// Qt SQL copies every value of every row into variants first. On the server the rows come
// from the result the server sent, in the same way. Throws DbError.
class RowReader {
  public:
    RowReader(Db& db, const QString& sql, const QVariantList& values = {});
    ~RowReader();
    RowReader(const RowReader&) = delete;
    RowReader& operator=(const RowReader&) = delete;

    bool next();
    // As TextOf shows the value: numbers in their shortest form, null as empty text.
    QString text(int column) const;
    double number(int column) const;
    // Whether the value is null, as apart from empty text (a MIN over no rows, say).
    bool isNull(int column) const;
    // The first `count` columns as texts.
    QStringList texts(int count) const;
    // How many rows there are, when they are all at hand already (the server's result).
    std::optional<int> knownCount() const;

  private:
    // The texts already made for a column's values: a list repeats a few hundred dates, prices,
    // names and suppliers over thousands of rows, and each repeat then shares the text made for
    // it before. A column starts keeping after kSkippedTexts values, stops adding once it holds
    // kKeptTexts, and a column of unique values (a serial) stops looking once a trial of looks has
    // mostly missed. A value as in the row before is the commonest repeat and is taken without a
    // look.
    struct ColumnTexts {
        KeptTexts texts;
        std::string key, previousKey;
        QString made;  // the last text made that the table does not hold
        const QString* previous = nullptr;
        std::size_t skipped = 0, looks = 0, hits = 0;
    };
    static constexpr std::size_t kSkippedTexts = 256;
    static constexpr std::size_t kKeptTexts = 2048;
    static constexpr std::size_t kTrialLooks = 1024;
    // As TextOf shows the number.
    QString numberText(double number) const;
    // The text for a value of this type and these bytes: the one kept for it, else make()'s.
    template <typename Make>
    static const QString& shared(ColumnTexts& kept, char type, std::string_view value, Make make);
    QString sql_;
    struct sqlite3_stmt* statement_ = nullptr;
    // The server's rows, read straight from its result.
    ServerResult result_;
    int row_ = -1;
    // One per column of the statement, made at once and never moved: `previous` may point at
    // the column's own `made`.
    mutable std::vector<ColumnTexts> columns_;
    mutable TextBlocks blocks_;
};

// Every row of a SELECT, its first `count` columns as texts. Throws DbError.
QList<QStringList> TextRows(Db& db, const QString& sql, const QVariantList& values, int count);

// Rows added to a table: on the server many to a statement, so that one round trip carries a
// batch of rows rather than one; there rows are sent when a batch is full and by finish(), which
// must be called before the transaction commits. Throws DbError.
class RowInserter {
  public:
    RowInserter(Db& db, const QString& table, const QStringList& columns);
    ~RowInserter();
    RowInserter(const RowInserter&) = delete;
    RowInserter& operator=(const RowInserter&) = delete;
    void add(const QVariantList& row);
    void finish();

  private:
    QString statement(qsizetype rows) const;
    Db& db_;
    QString table_;
    QStringList columns_;
    qsizetype batch_;
    QVariantList values_;
    struct sqlite3_stmt* statement_ = nullptr;
    QVariantList bound_;  // the values the SQLite statement holds
};

// A transaction on a Db: rolled back unless committed.
class Transaction {
  public:
    explicit Transaction(Db& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();
    Db& db() const { return db_; }

  private:
    Db& db_;
    bool open_ = true;
};

// A step that undoes itself unless released: a savepoint inside the caller's transaction, which
// can then take the step in or undo it, else a transaction of its own (the server keeps
// savepoints to transactions). Throws DbError.
class Savepoint {
  public:
    Savepoint(Db& db, const QString& name);
    ~Savepoint();
    Savepoint(const Savepoint&) = delete;
    Savepoint& operator=(const Savepoint&) = delete;
    void release();

  private:
    Db& db_;
    QString name_;
    std::optional<Transaction> own_;
    bool open_ = true;
};

// A column value as the lists show it: numbers in their shortest form, null as empty text.
QString TextOf(const QVariant& value);
QString TextOf(double value);

// Creates the database file with its tables when it is missing, and adds to an existing file
// whichever tables, columns and indexes it lacks; on a server the same in the connection's
// schema. Throws DbError.
void EnsureDatabase(const QString& path);
void EnsureDatabase(const Books& books);

// A text to bind as a value: empty stays empty text, where a null QString would bind NULL.
QString BoundText(const QString& text);
