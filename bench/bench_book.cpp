// Times the book maintenance actions on the large database.
#include "bench.h"
#include "book/blankbox.h"
#include "db/database.h"

namespace {

// Each timed run writes a new box of its own track, right after the box of the run before.
BlankBox& NextBox() {
    static BlankBox box{LargeDatabase().year, LargeDatabase().period, QStringLiteral("ZX"),
                        50000000 - kBoxSize, kBoxSize};
    return box;
}

// What a click on "開始產生" does with the database: the range check, then the rows.
void GenerateNextBox() {
    Db db;
    if (BoxClashes(db, NextBox())) throw DbError(QStringLiteral("bench: the box clashes"));
    GenerateBox(db, NextBox());
}

const BenchRegistrar generateBox({400, QStringLiteral("generate_box"),
                                  [] { NextBox().first += kBoxSize; }, GenerateNextBox});

}  // namespace
