/*
 * Gathers what is known of each installed printer and words it for the list. ListPrinters() takes
 * name, model, default mark, paper and colour from QPrinterInfo, then runs lpoptions twice for
 * each printer: once for its options, once for its driver's resolutions. Where that tool is not
 * found, port and resolution stay empty and the offline mark rests on Qt alone. The tool runs
 * block the caller, each for up to about three seconds if it hangs.
 */
#include "devices/gui/printerfacts.h"

#include <QHash>
#include <QPageSize>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {

struct PaperSize {
    int code;
    const char16_t* text;
};

// Looked up by searching for the code, not by position, since the numbers jump from 41 to 256.
constexpr PaperSize kPaperSizes[] = {
    {1, u"Letter, 8 1/2 x 11 英吋"},
    {2, u"Small Letter, 8 1/2 x 11 英吋"},
    {3, u"11 x 17 英吋"},
    {4, u"17 x 11 英吋"},
    {5, u"8 1/2 x 14 英吋"},
    {6, u"5 1/2 x 8 1/2 英吋"},
    {7, u"Executive, 7 1/4 x 10 1/2 英吋"},
    {8, u"A3, 297 x 420 mm"},
    {9, u"A4, 210 x 297 mm"},
    {10, u"小A4, 210 x 297 mm"},
    {11, u"A5, 148 x 210 mm"},
    {12, u"B4, 250 x 354 mm"},
    {13, u"B5, 182 x 257 mm"},
    {14, u"對開, 8 1/2 x 13 英吋"},
    {15, u"四開, 215 x 275 mm"},
    {16, u"10 x 14 英吋"},
    {17, u"11 x 17 英吋"},
    {18, u"便條, 8 1/2 x 11 英吋"},
    {19, u"#9 信封, 3 7/8 x 8 7/8 英吋"},
    {20, u"#10 信封, 4 1/8 x 9 1/2 英吋"},
    {21, u"#11 信封, 4 1/2 x 10 3/8 英吋"},
    {22, u"#12 信封, 4 1/2 x 11 英吋"},
    {23, u"#14 信封, 5 x 11 1/2 英吋"},
    {24, u"C 工作單"},
    {25, u"D 工作單"},
    {26, u"E 工作單"},
    {27, u"DL 信封, 110 x 220 mm"},
    {28, u"C5 信封, 162 x 229 mm"},
    {29, u"C3 信封, 324 x 458 mm"},
    {30, u"C4 信封, 229 x 324 mm"},
    {31, u"C6 信封, 114 x 162 mm"},
    {32, u"C65 信封, 114 x 229 mm"},
    {33, u"B4 信封,250 x 353 mm"},
    {34, u"B5 信封,176 x 250 mm"},
    {35, u"B6 信封,176 x 125 mm"},
    {36, u"110 x 230 mm"},
    {37, u"3 7/8 x 7 1/2 英吋"},
    {38, u"3 5/8 x 6 1/2 英吋"},
    {39, u"14 7/8 x 11 英吋"},
    {40, u"8 1/2 x 12 英吋"},
    {41, u"8 1/2 x 13 英吋"},
    {256, u"使用者自訂"},
};

// The standard output of a printing-system tool, in the C locale; empty when it is missing or
// does not answer within two seconds.
QString ToolOutput(const QString& tool, const QStringList& arguments) {
    const QString program = QStandardPaths::findExecutable(tool);
    // Saves starting a process that cannot run, as on a system without the printing tools.
    if (program.isEmpty()) return {};
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // LC_ALL overrides the other language variables, so the words parsed later are not translated.
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    // The exit code is not examined: a tool that fails still hands over whatever it wrote. On a
    // timeout the second wait collects the killed process before the QProcess goes away.
    if (!process.waitForFinished(2000)) {
        process.kill();
        process.waitForFinished(1000);
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The destination options the print service lists for a printer: key=value words, values
// quoted or escaped as a shell would.
QHash<QString, QString> DestinationOptions(const QString& printer) {
    const QString text = ToolOutput(QStringLiteral("lpoptions"), {QStringLiteral("-p"), printer});
    QHash<QString, QString> options;
    QString word;
    QChar quote;
    // Splits at the first equals sign only, so "a=b=c" gives the key a with the value "b=c". A
    // word without one becomes a key with an empty value, and a repeated key keeps its last value.
    const auto flush = [&] {
        const qsizetype equals = word.indexOf(u'=');
        if (!word.isEmpty()) {
            options.insert(equals < 0 ? word : word.left(equals),
                           equals < 0 ? QString() : word.mid(equals + 1));
        }
        word.clear();
    };
    // Reads one character at a time with the open quote as its state. The text info='Front desk'
    // copies=1 gives info with "Front desk" and copies with "1".
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (!quote.isNull()) {
            // Only the same kind of quote ends the quoted part; spaces, backslashes and the other
            // quote are plain characters inside it.
            if (c == quote) {
                quote = QChar();
            } else {
                word += c;
            }
        } else if (c == u'\'' || c == u'"') {
            // The word goes on across the quote, so key= and the quoted value after it stay
            // together.
            quote = c;
        } else if (c == u'\\' && i + 1 < text.size()) {
            // The character after a backslash is taken as it is, even a space or a quote. A
            // backslash at the very end has none and is kept itself.
            word += text.at(++i);
        } else if (c.isSpace()) {
            flush();
        } else {
            word += c;
        }
    }
    // The last word may have no space after it and would otherwise be lost.
    flush();
    return options;
}

// The default resolution of the printer's driver ("*300dpi" or "*300x600dpi" among the choices).
QString DefaultResolution(const QString& printer) {
    const QString text = ToolOutput(QStringLiteral("lpoptions"),
                                    {QStringLiteral("-p"), printer, QStringLiteral("-l")});
    // The asterisk marks the current choice. In "Resolution/Quality: 150dpi *300x600dpi" it yields
    // 300 and 600, hence "300/600"; "*300dpi" has no second number and becomes "300/300".
    static const QRegularExpression kResolution(
        QStringLiteral("^Resolution/.*\\*(\\d+)(?:x(\\d+))?dpi"),
        QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = kResolution.match(text);
    if (!match.hasMatch()) return {};
    const QString horizontal = match.captured(1);
    const QString vertical = match.captured(2).isEmpty() ? horizontal : match.captured(2);
    return horizontal + u'/' + vertical;
}

}  // namespace

QList<PrinterFacts> ListPrinters() {
    QList<PrinterFacts> printers;
    for (const QPrinterInfo& info : QPrinterInfo::availablePrinters()) {
        PrinterFacts facts;
        facts.name = info.printerName();
        facts.driver = info.makeAndModel().trimmed();
        facts.isDefault = info.isDefault();
        facts.paperCode = info.defaultPageSize().windowsId();
        facts.monochrome = info.defaultColorMode() == QPrinter::GrayScale;
        // The first of two sources: the options below can add to this mark but never clear it.
        facts.offline = info.state() == QPrinter::Error || info.state() == QPrinter::Aborted;

        const QHash<QString, QString> options = DestinationOptions(facts.name);
        facts.port = options.value(QStringLiteral("device-uri")).trimmed();
        // A stopped printer (state 5) or one refusing jobs takes nothing now.
        if (options.value(QStringLiteral("printer-state")) == QLatin1String("5") ||
            options.value(QStringLiteral("printer-is-accepting-jobs")) == QLatin1String("false")) {
            facts.offline = true;
        }
        const QString orientation = options.value(QStringLiteral("orientation-requested"));
        // In the print service's numbering 4 is landscape and 5 reverse landscape. A missing
        // option counts as portrait.
        facts.landscape = orientation == QLatin1String("4") || orientation == QLatin1String("5");
        facts.resolution = DefaultResolution(facts.name);
        printers.append(facts);
    }
    return printers;
}

QString PaperSizeText(int code) {
    for (const PaperSize& size : kPaperSizes) {
        if (size.code == code) return QString::fromUtf16(size.text);
    }
    return QStringLiteral("未知");
}

QString OrientationText(bool landscape) {
    return landscape ? QStringLiteral("橫印") : QStringLiteral("直印");
}

QString ColourText(bool monochrome) {
    return monochrome ? QStringLiteral("單色") : QStringLiteral("灰階/彩色");
}
