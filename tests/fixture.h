#pragma once

#include <QMetaType>
#include <QString>
#include <QTemporaryDir>
#include <QTestData>
#include <memory>

#include "core/books.h"
#include "core/context.h"

Q_DECLARE_METATYPE(Engine)

// A temporary app folder with the status pictures, fresh books and default settings; "today" is
// fixed, message boxes are answered by the test. Server books are a schema of their own on the
// test server (TALVORN_TEST_PG), named in the folder's till file and dropped afterwards.
class TestAppFolder {
  public:
    explicit TestAppFolder(const QString& todayRoc = QStringLiteral("115-12-15"),
                           Engine engine = Engine::File);
    explicit TestAppFolder(Engine engine) : TestAppFolder(QStringLiteral("115-12-15"), engine) {}
    ~TestAppFolder();

    // The folder's program context, made after its files.
    Context& context() { return *context_; }
    // A new context, for a test that changed the folder's files by hand.
    Context& reloadContext();

    // Takes the books file away, as an operator or a failing disk may; Windows removes no file
    // that is open, so the connection kept between actions is closed first there.
    bool removeBooksFile();

    QString path() const { return dir_.path() + u'/'; }
    QString file(const QString& relative) const { return path() + relative; }
    // The stand-in file of a port ("COM3", "LPT1") in this folder.
    QString port(const QString& name) const;
    // The lines of a code page 950 file, without their CR LF.
    static QStringList readLines(const QString& filePath);
    QStringList logLines() const;
    // The messages of the log, without date, time, till and invoice label.
    QStringList logMessages() const;

  private:
    QTemporaryDir dir_;
    QString serverBooks_;  // the CONNINFO of server books, dropped at the end
    std::unique_ptr<Context> context_;
};

// The message of a log line: what follows the date, the time, the till (on shared books) and
// the invoice label.
QString LoggedMessage(const QString& line, const Context& context);

// The real executable of this build, beside the tests: <builddir>/app/Talvorn (Talvorn.exe on
// Windows).
QString BuiltProgram();

// Whether the tests run under Wine, whose Windows API lacks a few things Windows has.
bool UnderWine();
// Ends a test (or a data row) that Wine cannot run, naming what it lacks.
#define SKIP_UNDER_WINE(lack) \
    if (UnderWine()) QSKIP("Wine: " lack)

// The CONNINFO of the test server's database, empty when none is given.
QString TestServer();
// Fresh, empty server books of their own (a new schema), for tests that need a second set;
// dropped by DropTestBooks.
Books NewTestServerBooks();
void DropTestBooks(const Books& books);
// The engines the database-level tests run on, as "engine" rows of a data table: every row of a
// table once per engine, named "<row> SQLite" and "<row> PostgreSQL".
const QList<Engine>& TestEngines();
QByteArray EngineRowName(const char* row, Engine engine);
// A table with only the engine column.
void AddEngineRows();
// A new data row named by EngineRowName, its engine column filled; the other columns follow.
QTestData& EngineRow(const char* row, Engine engine);
// The engine of the current data row (by its name), for init(): SQLite outside engine rows.
Engine DataRowEngine();
// Why an engine cannot be tested here, or empty.
QString EngineMissing(Engine engine);

// Ends a test that needs an engine that is not there: skipped, or failed under the test command
// (TALVORN_TEST_PG_REQUIRED), which always starts a server.
#define REQUIRE_ENGINE(engine)                                               \
    if (const QString missing = EngineMissing(engine); !missing.isEmpty()) { \
        if (qEnvironmentVariableIsSet("TALVORN_TEST_PG_REQUIRED")) {         \
            QFAIL(qPrintable(missing));                                      \
        }                                                                    \
        QSKIP(qPrintable(missing));                                          \
    }
// Fetches the "engine" column of a data row and requires it.
#define QFETCH_ENGINE()     \
    QFETCH(Engine, engine); \
    REQUIRE_ENGINE(engine)
