#pragma once

#include <QString>
#include <vector>

class Context;

// The copy the program makes of the books (the day's copy, the copy after a new box) while the
// window thread goes on writing, as a shop keeps selling during it: a write every writeEveryMs,
// in a transaction as a print's recording, copies one after another, each starting at another
// point of the write clock so that some meet a write at every phase of the copy. Cold: before each
// copy the book's pages are dropped from the system's cache, as after a long idle spell.
struct CopyWhileWritingFigures {
    std::vector<double> copyMs;  // each copy, from its start until it is in place
    double longestWriteDuringCopyMs = 0;
    double longestWriteOtherwiseMs = 0;  // what the disk alone makes a write wait
    int writesDuringCopy = 0;
    QString error;
};
// The context's books are the SQLite file: server books are copied by the server's own tools.
CopyWhileWritingFigures MeasureCopyWhileWriting(Context& context, int copies, int writeEveryMs,
                                                bool cold);
