#include "book/blankbox.h"

#include <QVariantList>

#include "common/numbers.h"
#include "common/roc.h"
#include "core/settings.h"
#include "db/database.h"
#include "db/schema.h"

namespace {

// The values of a blank row in the order of SalesColumns(); the number is bound per row.
QVariantList BlankRowValues(const BlankBox& box) {
    QVariantList values;
    for (const QString& column : SalesColumns()) {
        if (column == QStringLiteral("年度")) {
            values << box.year;
        } else if (column == QStringLiteral("月份")) {
            values << box.period;
        } else if (column == QStringLiteral("字軌")) {
            values << box.track;
        } else if (column == QStringLiteral("狀態")) {
            values << QStringLiteral("空白");
        } else if (column == QStringLiteral("電子發票")) {
            values << (box.eInvoice ? QStringLiteral("1") : QStringLiteral(""));
        } else if (IsNumberColumn(column)) {
            values << 0.0;
        } else {
            values << QStringLiteral("");
        }
    }
    return values;
}

}  // namespace

QString BlankBox::number(int i) const {
    return EightDigit(first + i);
}

QString CheckBoxInput(const QString& year, const QString& track, const QString& firstNumber,
                      int count) {
    if (!IsValidYearText(year)) return QStringLiteral("年度不正確");
    if (!IsValidTrack(track)) return QStringLiteral("字軌不正確");
    if (!IsEightDigitNumber(firstNumber)) return QStringLiteral("發票八碼不正確");
    if (WholeVal(firstNumber) + count - 1 > kHighestInvoiceNumber) {
        return QStringLiteral("這一盒發票號碼會超過 99999999, 無法產生新的發票!");
    }
    return {};
}

BlankBox MakeBlankBox(const QString& year, const QString& period, const QString& track,
                      const QString& firstNumber, int count, bool eInvoice) {
    return BlankBox{year, period, track.toUpper(), WholeVal(firstNumber), count, eInvoice};
}

bool BoxClashes(Db& db, const BlankBox& box) {
    return db.exists(QStringLiteral("SELECT 1 FROM 銷項 WHERE 年度 = ? AND 月份 = ? AND "
                                    "字軌 = ? AND 發票八碼 BETWEEN ? AND ? LIMIT 1"),
                     {box.year, box.period, box.track, box.firstNumber(), box.lastNumber()});
}

bool GenerateBox(Db& db, const BlankBox& box,
                 const std::function<void(const QString& number)>& progress) {
    const QStringList columns = SalesColumns();
    const int numberColumn = static_cast<int>(columns.indexOf(QStringLiteral("發票八碼")));
    try {
        Transaction transaction(db);
        if (BoxClashes(db, box)) return false;
        {
            QSqlQuery insert =
                db.prepare(QStringLiteral("INSERT INTO 銷項 (%1) VALUES (%2)")
                               .arg(ColumnList(columns), Placeholders(columns.size())));
            const QVariantList values = BlankRowValues(box);
            for (int c = 0; c < values.size(); ++c) insert.bindValue(c, values.at(c));
            for (int i = 0; i < box.count; ++i) {
                const QString number = box.number(i);
                if (progress) progress(number);
                insert.bindValue(numberColumn, number);
                Db::run(insert);
            }
        }
        transaction.commit();
    } catch (const DbError&) {
        // The key refused a number another till's box committed meanwhile.
        if (BoxClashes(db, box)) return false;
        throw;
    }
    return true;
}

void MakeBoxCurrent(const BlankBox& box) {
    AppSettingsRecord& settings = AppSettings();
    settings.CurrentYear = box.year;
    settings.CurrentPeriod = box.period;
    settings.CurrentTrack = box.track;
    settings.CurrentNumber = box.firstNumber();
    SaveSettings();
}
