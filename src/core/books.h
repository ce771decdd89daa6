#pragma once

#include <QString>

// Where the books are: the program's own SQLite file (the default) or a PostgreSQL server that
// several tills share.
enum class Engine { File, Server };

struct Books {
    Engine engine = Engine::File;
    // The database file (Engine::File), or the CONNINFO as given (Engine::Server).
    QString location;
    // Every keyword of the CONNINFO, quoted for libpq, as the server driver's connect options.
    QString connectOptions;
    // host/dbname (or the service) of server books.
    QString server;
    // Why these books cannot be opened (their CONNINFO was refused), empty when they can.
    QString refusal;
};

// What the title shows: the file name, or host/dbname.
QString BooksLabel(const Books& books);

// A database file.
Books FileBooks(const QString& path);
// A libpq connection string ("host=… dbname=…", "service=shop", a postgresql:// URI), parsed by
// libpq itself so that services, URIs and the password file work as they do for its own tools.
// Throws DbError for a text libpq cannot read, and for one holding a password or another secret
// of libpq's (sslpassword=): secrets stay in the password file or the service file, never in this
// program's files, arguments or log, and a refusal names the keyword, never the value.
Books ServerBooksAt(const QString& conninfo);
// A text from the command line: a CONNINFO when it reads as one, else a file path.
Books BooksAt(const QString& fileOrConnInfo);
// Until every caller is handed the context: the books of the context made last (CurrentBooks
// throws DbError when their CONNINFO was refused).
Books CurrentBooks();
bool BooksOnServer();

// Said once at start on server books, and by --backup/--restore there.
QString ServerBackupNote();
