#pragma once

#include <QString>
#include <functional>

class Context;

// One timed user action on the books of the context it is handed. prepare runs before every timed
// run, untimed. raw, when given, runs the same statements through a bare connection (raw.h),
// timed beside the action.
struct BenchAction {
    int order = 0;
    QString name;
    std::function<void(Context&)> prepare;
    std::function<void(Context&)> run;
    int runs = 21;
    std::function<void(Context&)> raw = {};
    // The most the action may take on server books, as a multiple of its time on the SQLite
    // file; 0 for an action that does not touch the books.
    double serverLimit = 3;
};

// Registers an action from a file-scope object: static BenchRegistrar r({...});
struct BenchRegistrar {
    explicit BenchRegistrar(BenchAction action);
};

// Facts about the large database the actions run on (a working copy, made fresh each run).
struct LargeDatabaseFacts {
    QString year = QStringLiteral("110");
    QString period = QStringLiteral("05-06");
    QString track = QStringLiteral("BA");
    QString firstNumber;  // first number of a box whose first 100 numbers are issued
    int customerCode = 1;
    int stockCodes[6] = {1, 2, 3, 4, 5, 6};
};
const LargeDatabaseFacts& LargeDatabase();
