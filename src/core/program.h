#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

// Program-wide values fixed at start-up (tests set them through InitProgram).
const QString& AppFolder();    // the executable's folder, ending with "/"
const QString& ExeBaseName();  // "Talvorn"
const QString& TodayRoc();     // today as ROC text, taken once at start-up
// The program's day (TodayRoc) at the clock's time: what every record the program makes takes.
QDateTime ProgramNow();
void InitProgram(const QString& appFolder, const QString& exeBaseName, const QString& todayRoc);

// "1.00" for version 1.0.0: major, ".", minor and revision without a separator.
QString VersionText();
// The main window's caption, e.g. "Talvorn v1.00".
QString ProgramCaption();
