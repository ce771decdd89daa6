#pragma once

#include <QString>

// Where the books are: the program's own SQLite file (the default) or a PostgreSQL server that
// several tills share.
enum class Engine { File, Server };

class ActivityLog;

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
    // The till's name the server is told (its application_name); empty: the host name.
    QString till;
    // Where the books' own happenings are logged (the server's own words for a fault, a key that
    // could not be made); none: they are not logged.
    ActivityLog* log = nullptr;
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

// Said once at start on server books, and by --backup/--restore there.
QString ServerBackupNote();
