#pragma once

#include <QString>
#include <functional>

// Writes one activity-log line to the day's log file; with alsoOnScreen the line also goes to
// the invoice screen's log box. The first line that cannot be written is followed on screen by
// one line that says so.
void LogAction(const QString& message, bool alsoOnScreen = false);

// A repair made at start (a message delivered or set aside, a restore finished): logged as any
// line, and shown once on the invoice screen's log box, at once or when the screen opens.
void LogStartRepair(const QString& message);

// The day's log file: log/<TodayRoc>.log in the app folder.
QString LogFilePath();
QString LogFolder();

// The invoice screen registers where on-screen lines go (an empty function: nowhere); a new
// screen is told of an unwritable log again, and shown the repairs made at start not yet shown.
void SetLogScreenSink(std::function<void(const QString&)> sink);

// Log box upkeep: over 8192 characters keeps the last 4096.
QString TrimmedLogBoxText(const QString& text);
