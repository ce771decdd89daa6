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
// The books of this run: the server of ServerBooks when set, else the file of ConnectionString.
// Throws DbError when the server's CONNINFO is refused.
Books CurrentBooks();
// Whether this run's books are on a server (cheap: no parsing).
bool BooksOnServer();

// Said once at start on server books, and by --backup/--restore there.
QString ServerBackupNote();
