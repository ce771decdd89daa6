// Times the book maintenance actions on the large database.
#include <QWidget>

#include "bench.h"
#include "book/blankbox.h"
#include "core/context.h"
#include "db/database.h"
#include "db/schema.h"
#include "raw.h"

namespace {

// Each timed run writes a new box of its own track, right after the box of the run before; the
// bare connection writes its boxes under another track.
BlankBox& NextBox() {
    static BlankBox box{LargeDatabase().year, LargeDatabase().period, QStringLiteral("ZX"),
                        50000000 - kBoxSize, kBoxSize};
    return box;
}

BlankBox& NextRawBox() {
    static BlankBox box{LargeDatabase().year, LargeDatabase().period, QStringLiteral("ZY"),
                        50000000 - kBoxSize, kBoxSize};
    return box;
}

// What a click on "開始產生" does with the database: the range check, then the rows.
void GenerateNextBox(Context& context) {
    Db db(context.books());
    if (BoxClashes(db, NextBox())) throw DbError(QStringLiteral("bench: the box clashes"));
    GenerateBox(db, NextBox());
}

void RawGenerateNextBox(Context& context) {
    const BlankBox& box = NextRawBox();
    RawConnection db(context.books());
    if (db.run(QStringLiteral("SELECT 1 FROM 銷項 WHERE 年度 = ? AND 月份 = ? AND "
                              "字軌 = ? AND 發票八碼 BETWEEN ? AND ? LIMIT 1"),
               {box.year, box.period, box.track, box.firstNumber(), box.lastNumber()}) != 0) {
        throw DbError(QStringLiteral("bench: the raw box clashes"));
    }
    const QStringList columns = SalesColumns();
    // One blank row, its number changed for each insert, as the program binds it.
    QVariantList blank = RawRow(columns, {{QStringLiteral("年度"), box.year},
                                          {QStringLiteral("月份"), box.period},
                                          {QStringLiteral("字軌"), box.track},
                                          {QStringLiteral("狀態"), QStringLiteral("空白")}});
    const qsizetype numberColumn = columns.indexOf(QStringLiteral("發票八碼"));
    QList<QVariantList> rows;
    for (int i = 0; i < box.count; ++i) {
        blank[numberColumn] = box.number(i);
        rows << blank;
    }
    db.run(QStringLiteral("BEGIN"));
    db.runEach(QStringLiteral("INSERT INTO 銷項 (%1) VALUES (%2)")
                   .arg(ColumnList(columns), Placeholders(columns.size())),
               rows);
    db.run(QStringLiteral("COMMIT"));
}

const BenchRegistrar generateBox({400, QStringLiteral("generate_box"),
                                  [](Context&) {
                                      NextBox().first += kBoxSize;
                                      NextRawBox().first += kBoxSize;
                                  },
                                  GenerateNextBox, 21, RawGenerateNextBox});

}  // namespace
