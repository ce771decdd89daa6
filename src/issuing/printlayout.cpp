/*
 * Turns an invoice snapshot into what each output receives: lines of text for a system printer,
 * one block of code page 950 bytes for the parallel port or the backup file, and paced writes for
 * a serial printer. InvoiceLines sets the line order from shared line builders.
 * SerialPrinterWrites lays out the same sequence by itself, so a change of layout has to be made
 * in both.
 */
#include "issuing/printlayout.h"

#include "common/cp950.h"

namespace {

constexpr int kPauseMs = 300;
const QString kBlankLine = QStringLiteral(" ");
const QString kFormFeed = QString(QChar(0x0C));

QString Blanks(int count) {
    return QString(count, u' ');
}

}  // namespace

// At width 5 "abc" gets two blanks in front; at width 8 "123456789" becomes "23456789".
QString RightAligned(const QString& text, int width) {
    return (Blanks(width) + text).right(width);
}

QString CustomerLine(const InvoiceSnapshot& invoice) {
    return Blanks(6) + invoice.customerName;
}

QString NumberDateLine(const InvoiceSnapshot& invoice) {
    return Blanks(8) + invoice.businessNumber + Blanks(2) + invoice.date;
}

QString LabelledNumberDateLine(const InvoiceSnapshot& invoice) {
    return Blanks(3) + QStringLiteral("統編:") + invoice.businessNumber + u' ' +
           QStringLiteral("日期:") + invoice.date;
}

// The three parts have 8+3, 8+3 and 10 characters, so the joined line is always 32 long, whatever
// the values.
QStringList ItemAmountsParts(const InvoiceItemRow& item) {
    return {RightAligned(item.quantity, 8) + QStringLiteral(" x "),
            RightAligned(item.unitPrice, 8) + QStringLiteral(" = "),
            RightAligned(item.subtotal, 10)};
}

QString ItemAmountsLine(const InvoiceItemRow& item) {
    return ItemAmountsParts(item).join(QString());
}

QStringList AmountLines(const InvoiceSnapshot& invoice) {
    const auto line = [](const QString& label, const QString& value) {
        return Blanks(8) + label + RightAligned(value, 12);
    };
    return {line(QStringLiteral("銷售額:"), invoice.untaxed),
            line(QStringLiteral("營業稅:"), invoice.tax),
            line(QStringLiteral("總金額:"), invoice.total)};
}

QStringList InvoiceLines(const InvoiceSnapshot& invoice, InvoiceOutput output) {
    const bool systemPrinter = output == InvoiceOutput::SystemPrinter;
    const bool device =
        output == InvoiceOutput::ParallelPort || output == InvoiceOutput::SerialPrinter;
    QStringList lines;
    if (systemPrinter) lines << QString() << QString() << QString() << QString();
    lines << invoice.header1 << invoice.header2 << invoice.header3 << CustomerLine(invoice)
          << (systemPrinter ? LabelledNumberDateLine(invoice) : NumberDateLine(invoice));
    // A device gets a bare line end for each gap, while the system printer and the backup get a
    // line holding one blank.
    const QString gap = device ? QString() : kBlankLine;
    lines << gap << gap;
    for (const InvoiceItemRow& item : invoice.items) lines << item.name << ItemAmountsLine(item);
    if (systemPrinter) lines << kBlankLine;
    lines << invoice.remark1 << invoice.remark2 << AmountLines(invoice);
    if (output == InvoiceOutput::ParallelPort) lines << kFormFeed;
    if (output == InvoiceOutput::SerialPrinter) lines << QString();
    return lines;
}

// The last line gets a line end too, so on the parallel port CR LF follows the form feed.
QByteArray Cp950Lines(const QStringList& lines, const QByteArray& lineEnd) {
    QByteArray bytes;
    for (const QString& line : lines) bytes += Cp950Encode(line) + lineEnd;
    return bytes;
}

QByteArray ParallelPortText(const InvoiceSnapshot& invoice) {
    return Cp950Lines(InvoiceLines(invoice, InvoiceOutput::ParallelPort), "\r\n");
}

QByteArray BackupText(const InvoiceSnapshot& invoice) {
    return Cp950Lines(InvoiceLines(invoice, InvoiceOutput::BackupFile), "\r\n");
}

// With n items this makes 14+4n writes and 5+2n pauses: six items give 38 writes and 17 pauses of
// 300 ms, 5.1 seconds of pausing.
QList<PacedWrite> SerialPrinterWrites(const InvoiceSnapshot& invoice) {
    const auto lf = [](const QStringList& lines) { return Cp950Lines(lines, "\n"); };
    QList<PacedWrite> writes;
    const auto send = [&](const QByteArray& bytes) { writes.append({bytes, 0}); };
    // Sets the pause on the write queued last, so something must have been sent before. Two calls
    // in a row do not add up.
    const auto pause = [&] { writes.last().pauseMs = kPauseMs; };
    for (const QString& header : {invoice.header1, invoice.header2, invoice.header3}) {
        send(lf({header}));
    }
    pause();
    send(lf({CustomerLine(invoice)}));
    send(lf({NumberDateLine(invoice)}));
    pause();
    send("\n");
    send("\n");
    for (const InvoiceItemRow& item : invoice.items) {
        send(lf({item.name}));
        pause();
        const QStringList parts = ItemAmountsParts(item);
        send(Cp950Encode(parts.at(0)));
        send(Cp950Encode(parts.at(1)));
        send(lf({parts.at(2)}));
        pause();
    }
    send(lf({invoice.remark1}));
    send(lf({invoice.remark2}));
    pause();
    for (const QString& line : AmountLines(invoice)) send(lf({line}));
    pause();
    send("\n");
    send(Cp950Encode(kFormFeed));
    pause();
    return writes;
}
