/*
 * Gives each test its own app folder and, for the server engine, its own PostgreSQL schema, and
 * names the data rows that run a test once per engine. A server folder's constructor creates a
 * schema, writes its CONNINFO to the till file and only then builds the context; the destructor
 * lets go of the context before dropping the schema. The schema's name is kept nowhere but in the
 * CONNINFO, from which the drop reads it back.
 */
#include "fixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLibrary>
#include <QtTest>
#include <atomic>

#include "common/cp950.h"
#include "common/gui/messagebox.h"
#include "core/activitylog.h"
#include "core/context.h"
#include "core/program.h"
#include "core/settings.h"
#include "db/database.h"
#include "devices/gui/qtsystemprinter.h"
#include "devices/ports.h"

namespace {

QString NewSchemaName() {
    static std::atomic<int> counter{0};
    // The process id keeps test programs running at once on one server apart, the counter the
    // schemas within one: process 812 makes t812_1, then t812_2.
    return QStringLiteral("t%1_%2").arg(QCoreApplication::applicationPid()).arg(++counter);
}

// The test server's CONNINFO working in one schema (the citext type lives in public).
QString InSchema(const QString& schema) {
    // New tables land in the first schema of the path, so the test's own must stand before public.
    // DropTestBooks parses this text: keep the two in step.
    return TestServer() + QStringLiteral(" options='-csearch_path=%1,public'").arg(schema);
}

void RunOnTestServer(const QString& statement) {
    Db db(ServerBooksAt(TestServer()));
    db.exec(statement);
}

// A context over the folder's files, printing on the system's printers as the program does.
std::unique_ptr<Context> FolderContext() {
    auto context = std::make_unique<Context>();
    context->setPrinter(std::make_unique<QtSystemPrinter>());
    return context;
}

}  // namespace

QString TestServer() {
    return qEnvironmentVariable("TALVORN_TEST_PG");
}

Books NewTestServerBooks() {
    const QString schema = NewSchemaName();
    RunOnTestServer(QStringLiteral("CREATE SCHEMA ") + schema);
    return ServerBooksAt(InSchema(schema));
}

void DropTestBooks(const Books& books) {
    CloseIdleConnection();
    // From "... options='-csearch_path=t812_1,public'" the first section leaves "t812_1,public'",
    // the second "t812_1".
    const QString schema =
        books.location.section(QStringLiteral("search_path="), 1).section(u',', 0, 0);
    RunOnTestServer(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(schema));
    CloseIdleConnection();
}

const QList<Engine>& TestEngines() {
    static const QList<Engine> engines{Engine::File, Engine::Server};
    return engines;
}

QByteArray EngineRowName(const char* row, Engine engine) {
    return QByteArray(row) + (engine == Engine::File ? " SQLite" : " PostgreSQL");
}

void AddEngineRows() {
    QTest::addColumn<Engine>("engine");
    for (const Engine engine : TestEngines()) {
        QTest::newRow(engine == Engine::File ? "SQLite" : "PostgreSQL") << engine;
    }
}

QTestData& EngineRow(const char* row, Engine engine) {
    return QTest::newRow(EngineRowName(row, engine).constData()) << engine;
}

Engine DataRowEngine() {
    const char* tag = QTest::currentDataTag();
    // The tag is null outside data rows, which gives File. The suffix matches both a bare
    // "PostgreSQL" row and "<row> PostgreSQL".
    return tag && QByteArray(tag).endsWith("PostgreSQL") ? Engine::Server : Engine::File;
}

QString EngineMissing(Engine engine) {
    if (engine == Engine::File || !TestServer().isEmpty()) return {};
    return QStringLiteral(
        "TALVORN_TEST_PG is not set: no PostgreSQL server to test on (scripts/test.sh starts "
        "one; scripts/pg-test-server.sh start DIR prints its CONNINFO)");
}

TestAppFolder::TestAppFolder(const QString& todayRoc, Engine engine) {
    const QString source = QStringLiteral(TALVORN_SOURCE_DIR "/assets/pictures");
    for (const QString& name : QDir(source).entryList(QDir::Files)) {
        QFile::copy(source + u'/' + name, path() + name);
    }
    for (const char* folder : {"log", "backup", "HTM", "ports", "help"}) {
        QDir(path()).mkdir(QString::fromLatin1(folder));
    }
    InitProgram(path(), QStringLiteral("Talvorn"), todayRoc);
    MessageBox::setTestMode(true);
    if (engine == Engine::Server) {
        const Books books = NewTestServerBooks();
        serverBooks_ = books.location;
        QFile till(TillFilePath());
        if (till.open(QIODevice::WriteOnly)) {
            till.write(Cp950Encode(QStringLiteral("database=") + books.location) + "\r\n");
        }
    }
    // Comes after the till file is written, so that the context is made with the server's CONNINFO
    // already in the folder.
    context_ = FolderContext();
    EnsureDatabase(context_->books());
}

Context& TestAppFolder::reloadContext() {
    // The old context is gone before the new one is made; references got earlier from context()
    // dangle from here on.
    context_.reset();
    context_ = FolderContext();
    return *context_;
}

bool TestAppFolder::removeBooksFile() {
#ifdef Q_OS_WIN
    CloseIdleConnection();
#endif
    return QFile::remove(DatabaseFilePath());
}

QString BuiltProgram() {
#ifdef Q_OS_WIN
    const QString name = QStringLiteral("Talvorn.exe");
#else
    const QString name = QStringLiteral("Talvorn");
#endif
    return QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/../app"))
        .absoluteFilePath(name);
}

bool UnderWine() {
#ifdef Q_OS_WIN
    // Wine's ntdll exports this function and Windows' own does not, so finding it tells the two
    // apart.
    return QLibrary::resolve(QStringLiteral("ntdll"), "wine_get_version") != nullptr;
#else
    return false;
#endif
}

QString TestAppFolder::port(const QString& name) const {
    return file(PortStandIn(name));
}

TestAppFolder::~TestAppFolder() {
    // Members would be destroyed only after this body, too late for the drop, so the context is
    // released by hand.
    context_.reset();
    if (!serverBooks_.isEmpty()) DropTestBooks(ServerBooksAt(serverBooks_));
}

QStringList TestAppFolder::readLines(const QString& filePath) {
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QStringList lines = Cp950Decode(file.readAll()).split(QStringLiteral("\r\n"));
    // Text ending in CR LF splits into one empty piece too many: "a\r\nb\r\n" gives a, b and "".
    // Only that one goes; blank lines before it stay.
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

QStringList TestAppFolder::logLines() const {
    return readLines(LogFilePath());
}

QStringList TestAppFolder::logMessages() const {
    QStringList messages;
    for (const QString& line : logLines()) messages << LoggedMessage(line, *context_);
    return messages;
}

QString LoggedMessage(const QString& line, const Context& context) {
    // Sections count from 0: without a till name, date, time and label are 0 to 2 and the message
    // starts at 3; a till name shifts it to 4. Spaces inside the message survive, as the section
    // runs to the end.
    return line.section(u' ', context.till().nameInLog().isEmpty() ? 3 : 4);
}
