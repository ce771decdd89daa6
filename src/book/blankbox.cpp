/*
 * Creates boxes of blank invoices, runs of consecutive numbers stored as rows of 銷項. Typed input
 * goes through CheckBoxInput first, because MakeBlankBox converts it without checking. GenerateBox
 * then writes the whole box in one transaction or none of it, using BoxClashes to tell numbers
 * already taken from other failures. Making a box the current one is a separate step that touches
 * only the settings.
 */
#include "book/blankbox.h"

#include <QVariantList>

#include "common/numbers.h"
#include "common/roc.h"
#include "core/context.h"
#include "core/program.h"
#include "db/database.h"
#include "db/schema.h"
#include "einvoice/allocations.h"

namespace {

// The columns and values of a blank row; the number is bound per row. Server books are always
// made by this program, every column with its default ('' or 0): there only the values that
// differ are sent, a fraction of the row. A file may come from an older program whose columns
// have no defaults, and gets every value.
struct BlankRow {
    // Runs parallel to values: the same index means the same column.
    QStringList columns;
    QVariantList values;
};

BlankRow BlankRowOf(const BlankBox& box, Engine engine) {
    BlankRow row;
    for (const QString& column : SalesColumns()) {
        QVariant value;
        if (column == QStringLiteral("年度")) {
            value = box.year;
        } else if (column == QStringLiteral("月份")) {
            value = box.period;
        } else if (column == QStringLiteral("字軌")) {
            value = box.track;
        } else if (column == QStringLiteral("發票八碼")) {
            // A placeholder that GenerateBox overwrites for each row. It must be listed for either
            // engine, since its index is looked up there.
            value = QString();
        } else if (column == QStringLiteral("狀態")) {
            value = QStringLiteral("空白");
        } else if (column == QStringLiteral("電子發票") && box.eInvoice) {
            // For a box that is not electronic this column falls through to the general cases
            // below.
            value = QStringLiteral("1");
        } else if (engine == Engine::Server) {
            continue;
        } else {
            value = IsNumberColumn(column) ? QVariant(0.0) : QVariant(QStringLiteral(""));
        }
        row.columns << column;
        row.values << value;
    }
    return row;
}

}  // namespace

// Counts from 0: with first 12345600, number(49) is 12345649, the last of a box of 50.
QString BlankBox::number(int i) const {
    return EightDigit(first + i);
}

// Returns the message for the first thing wrong, or an empty text when all is in order.
QString CheckBoxInput(const QString& year, const QString& track, const QString& firstNumber,
                      int count) {
    if (!IsValidYearText(year)) return QStringLiteral("年度不正確");
    if (!IsValidTrack(track)) return QStringLiteral("字軌不正確");
    if (!IsEightDigitNumber(firstNumber)) return QStringLiteral("發票八碼不正確");
    // The first number counts as one of the box, hence the minus 1: 50 from 99999950 end at
    // 99999999 and pass, 50 from 99999951 do not.
    if (WholeVal(firstNumber) + count - 1 > kHighestInvoiceNumber) {
        return QStringLiteral("這一盒發票號碼會超過 99999999, 無法產生新的發票!");
    }
    return {};
}

BlankBox MakeBlankBox(const QString& year, const QString& period, const QString& track,
                      const QString& firstNumber, int count, bool eInvoice) {
    // The track is stored in capitals so that "ab" and "AB" meet the same rows. madeBy and givenTo
    // are not set here.
    return BlankBox{year, period, track.toUpper(), WholeVal(firstNumber), count, eInvoice};
}

// One shared number is enough, both ends included: a box starting at an existing box's last number
// clashes.
bool BoxClashes(Db& db, const BlankBox& box) {
    return db.exists(QStringLiteral("SELECT 1 FROM 銷項 WHERE 年度 = ? AND 月份 = ? AND "
                                    "字軌 = ? AND 發票八碼 BETWEEN ? AND ? LIMIT 1"),
                     {box.year, box.period, box.track, box.firstNumber(), box.lastNumber()});
}

// False means a clash and nothing written; any other database error is thrown on.
bool GenerateBox(Db& db, const BlankBox& box,
                 const std::function<void(const QString& number)>& progress) {
    BlankRow row = BlankRowOf(box, db.engine());
    const int numberColumn = static_cast<int>(row.columns.indexOf(QStringLiteral("發票八碼")));
    try {
        // Scoped to the try block, so it has ended before the handler asks about a clash and the
        // box's own uncommitted rows are not mistaken for one.
        Transaction transaction(db);
        if (BoxClashes(db, box)) return false;
        RowInserter insert(db, QStringLiteral("銷項"), row.columns);
        for (int i = 0; i < box.count; ++i) {
            const QString number = box.number(i);
            if (progress) progress(number);
            row.values[numberColumn] = number;
            insert.add(row.values);
        }
        insert.finish();
        if (box.eInvoice) {
            // In the same transaction as the rows, so no box stands without its holder. The holder
            // is givenTo, or madeBy when the box was not handed on.
            RecordBoxHolder(db, box.year, box.period, box.track, box.firstNumber(),
                            box.lastNumber(), box.givenTo.isEmpty() ? box.madeBy : box.givenTo,
                            TodayRoc(), !box.givenTo.isEmpty());
        }
        transaction.commit();
    } catch (const DbError&) {
        // The key refused a number another till's box committed meanwhile.
        if (BoxClashes(db, box)) return false;
        throw;
    }
    return true;
}

QString MakeBoxCurrent(Context& context, const BlankBox& box) {
    // Changes four fields in a copy of the whole record; the result is the failure text of saving,
    // empty on success.
    AppSettingsRecord settings = context.settings();
    settings.CurrentYear = box.year;
    settings.CurrentPeriod = box.period;
    settings.CurrentTrack = box.track;
    settings.CurrentNumber = box.firstNumber();
    return context.saveSettings(settings);
}
