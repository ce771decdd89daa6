#pragma once

#include <QString>

// The real program started on a copy of a database file, watched from outside: the time from
// process start to its main window mapped on the X display, and its resident memory once the
// start-up has settled. Empty error text when measured.
struct StartupFigures {
    double startMs = 0;
    double residentMb = 0;
    QString error;
};
StartupFigures MeasureStartup(const QString& program, const QString& database);
