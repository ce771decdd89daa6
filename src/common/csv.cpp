/*
 * Reads and writes comma-separated text. ReadCsv walks the characters once, with quoted telling
 * whether commas and line ends are data, and fieldStarted telling an empty field from no field at
 * all. CsvLine and ReadCsv share StartsLikeAFormula, so the apostrophe one adds is the one the
 * other drops; a change to that test affects both.
 */
#include "common/csv.h"

#include <QStringDecoder>

#include "common/cp950.h"
#include "common/numbers.h"

namespace {

// A spreadsheet runs a cell that starts like this as a formula; a name typed by anyone (a
// customer's, an item's) must stay a text. A leading apostrophe makes it one there.
bool StartsLikeAFormula(const QString& field) {
    // Whatever IsNumber accepts is exempt, so a signed amount can stay a number in the
    // spreadsheet.
    return !field.isEmpty() && QStringLiteral("=+-@\t\r").contains(field.front()) &&
           !IsNumber(field);
}

}  // namespace

QList<CsvRecord> ReadCsv(const QString& text) {
    QList<CsvRecord> records;
    CsvRecord record;
    QString field;
    bool quoted = false, fieldStarted = false;
    int line = 1;
    const auto endField = [&] {
        // The apostrophe that kept a text from running as a formula is not part of it.
        if (field.startsWith(u'\'') && StartsLikeAFormula(field.mid(1))) field.remove(0, 1);
        record.fields << field;
        field.clear();
        fieldStarted = false;
    };
    const auto endRecord = [&] {
        // An empty line has neither a started field nor earlier fields, so it adds no record.
        if (fieldStarted || !record.fields.isEmpty()) endField();
        if (!record.fields.isEmpty()) records << record;
        record = CsvRecord{};
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (record.fields.isEmpty() && !fieldStarted) record.line = line;
        if (quoted) {
            if (c == u'"' && i + 1 < text.size() && text.at(i + 1) == u'"') {
                field += c;
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                if (c == u'\n') ++line;
                field += c;
            }
            continue;
        }
        if (c == u'"') {
            quoted = true;
            // Set at the opening quote, so that "" alone on a line still counts as one empty
            // field.
            fieldStarted = true;
        } else if (c == u',') {
            fieldStarted = true;
            endField();
            // A comma promises another field: "a," gives "a" and an empty field, even at the end
            // of the text.
            fieldStarted = true;
        } else if (c == u'\r' || c == u'\n') {
            // CR LF is taken as one line end, so the line number goes up once.
            if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n') ++i;
            endRecord();
            ++line;
        } else {
            field += c;
            fieldStarted = true;
        }
    }
    // Keeps a last record that has no line end after it.
    endRecord();
    return records;
}

QString CsvLine(const QStringList& fields) {
    QStringList out;
    for (const QString& given : fields) {
        // The apostrophe is added before the quoting, so it ends up inside the quotes: =A1,B1 is
        // written as "'=A1,B1".
        const QString field = StartsLikeAFormula(given) ? u'\'' + given : given;
        const bool quote = field.contains(u',') || field.contains(u'"') || field.contains(u'\n') ||
                           field.contains(u'\r');
        out << (quote ? u'"' + QString(field).replace(u'"', QStringLiteral("\"\"")) + u'"' : field);
    }
    return out.join(u',') + QStringLiteral("\r\n");
}

QByteArray CsvFileBytes(const QList<QStringList>& records) {
    QString text;
    for (const QStringList& record : records) text += CsvLine(record);
    return QByteArrayLiteral("\xEF\xBB\xBF") + text.toUtf8();
}

QString DecodeTextFile(const QByteArray& bytes) {
    // Stateless makes a sequence cut off at the end count as an error instead of being held back
    // for a next call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError()) return text.startsWith(QChar(0xFEFF)) ? text.mid(1) : text;
    // Cp950Decode reports no failure, so it can only come second, after UTF-8 has been ruled out.
    return Cp950Decode(bytes);
}
