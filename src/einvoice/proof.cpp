/*
 * Lays out e-invoice proofs and slips as lists of lines in millimetres, then draws those lists on
 * a painter. The layout functions fill a Lines builder from an invoice or allowance and return a
 * Proof, which holds no device sizes. ProofPageMm and PaintProof both walk that list with
 * LineHeightMm, so the page length and the drawn positions agree. RenderProof and PrintProof
 * differ in their target but share PaintProof. Barcode and QR lines merely reserve room; their
 * images are made at painting time from the codes kept in the Proof.
 */
#include "einvoice/proof.h"

#include <QFontMetricsF>
#include <QPainter>

#include "core/systemprinter.h"
#include "einvoice/consumer.h"
#include "einvoice/migfields.h"

namespace {

// Roll: 5.7 cm paper, 4 mm margins. A4: 20 mm margins.
constexpr double kRollWidthMm = 57;
constexpr double kRollMarginMm = 4;
// 57 - 2 * 4 leaves 49 mm between the roll's margins; the same sum for A4 gives 170 mm.
constexpr double kRollContentMm = kRollWidthMm - 2 * kRollMarginMm;
constexpr double kA4MarginMm = 20;
constexpr double kA4ContentMm = 210 - 2 * kA4MarginMm;
constexpr double kBarcodeHeightMm = 8;
// Two codes and their gap take 2 * 21 + 3 = 45 mm, which must stay within the roll's 49 mm.
constexpr double kQrSideMm = 21;  // at least 1.5 cm each, with their quiet zones
constexpr double kQrGapMm = 3;
constexpr double kStampBoxMm = 35;
// Blank space below a code or the stamp box, and also the whole height of a rule line.
constexpr double kCodeSpaceMm = 2;
constexpr double kMmPerPoint = 25.4 / 72;
// A 9 point text line is 9 * 25.4 / 72 * 1.35, about 4.29 mm high.
constexpr double kLineSpacing = 1.35;
// Hinting at a coarse printer resolution makes a text a little wider than measured finely.
constexpr double kFitShare = 0.95;

// The height a line takes from the top of the page. ProofPageMm sums these and PaintProof steps by
// them, so a change here moves both together.
double LineHeightMm(const ProofLine& line) {
    switch (line.kind) {
        case ProofLine::Kind::Barcode:
            return kBarcodeHeightMm + kCodeSpaceMm;
        case ProofLine::Kind::QrCodes:
            return kQrSideMm + kCodeSpaceMm;
        case ProofLine::Kind::StampBox:
            return kStampBoxMm + kCodeSpaceMm;
        case ProofLine::Kind::Rule:
            return kCodeSpaceMm;
        case ProofLine::Kind::Text:
            // Text is the one kind whose height depends on its point size, so it leaves the switch
            // for the formula below.
            break;
    }
    return line.points * kMmPerPoint * kLineSpacing;
}

double MarginMm(ProofPaper paper) {
    return paper == ProofPaper::A4 ? kA4MarginMm : kRollMarginMm;
}

// The printed width of a text, measured at a fine resolution so that it holds on any printer.
double TextWidthMm(const QString& text, double points, bool bold = false) {
    constexpr int kDotsPerMetre = 47244;  // 1200 dpi
    // The one-pixel image is never drawn on; it lends its resolution to the font metrics. Being
    // static, it is built once, on the first call.
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_Mono);
        image.setDotsPerMeterX(kDotsPerMetre);
        image.setDotsPerMeterY(kDotsPerMetre);
        return image;
    }();
    // The advance is in dots of that image, so dividing by dots per metre and multiplying by 1000
    // gives millimetres: 2362 dots are about 50 mm.
    return QFontMetricsF(ProofFont(points, bold), &device).horizontalAdvance(text) * 1000.0 /
           kDotsPerMetre;
}

// A free text broken at any character into lines no wider than the width.
QStringList BrokenLines(const QString& text, double widthMm, double points, bool bold) {
    // Fills each line greedily, measuring the whole piece with the next character added. An empty
    // text gives an empty list, so callers that need a line anyway must supply it themselves.
    QStringList lines;
    QString piece;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A character outside the basic plane is two halves that stay together.
        const qsizetype size = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString next = text.mid(i, size);
        // The check for an empty piece lets a character wider than the column take a line of its
        // own; without it an empty line would be added first.
        if (!piece.isEmpty() && TextWidthMm(piece + next, points, bold) > widthMm) {
            lines << piece;
            piece.clear();
        }
        piece += next;
        // The loop adds one itself, so this skips the second half of a pair and adds nothing for a
        // single unit.
        i += size - 1;
    }
    if (!piece.isEmpty()) lines << piece;
    return lines;
}

// Builds the lines of one paper.
class Lines {
  public:
    explicit Lines(ProofPaper paper)
        : width_(ContentWidthMm(paper)), textWidth_(width_ * kFitShare) {}
    // Adds exactly one line and does not measure it, so it suits short texts; a text of unknown
    // length belongs in wrapped().
    void centred(const QString& text, double points, bool bold = false) {
        lines_.append({ProofLine::Kind::Text, {{text, 0, width_, Qt::AlignHCenter}}, points, bold});
    }
    // A text at the left and one at the right edge.
    void split(const QString& left, const QString& right, double points = 9) {
        // Both cells span the full width and differ only in alignment. Nothing here keeps two long
        // texts apart; labelled() makes that check for free texts.
        lines_.append({ProofLine::Kind::Text,
                       {{left, 0, width_, Qt::AlignLeft}, {right, 0, width_, Qt::AlignRight}},
                       points,
                       false});
    }
    // A label and a free text: on one line when both fit, else the text below the label, broken
    // into as many lines as it takes, so that nothing is printed over anything else.
    void labelled(const QString& label, const QString& text, double points = 9) {
        // The wide space is only measured, not printed: it demands a visible gap between the two
        // texts. On the roll the sum must fit in 49 * 0.95 = 46.55 mm. An empty text passes as
        // long as the label itself fits, and leaves the label alone on its line.
        if (TextWidthMm(label + u'\u3000' + text, points) <= textWidth_) {
            split(label, text, points);
            return;
        }
        split(label, {}, points);
        wrapped(text, points);
    }
    // A free text broken into lines of the paper's width.
    void wrapped(const QString& text, double points = 9, Qt::Alignment align = Qt::AlignLeft,
                 bool bold = false) {
        // Breaking uses the reduced width while the cell gets the full one, which leaves a reserve
        // for printers that set the text slightly wider. An empty text adds no line.
        for (const QString& piece : BrokenLines(text, textWidth_, points, bold)) {
            cells({{piece, 0, width_, align}}, points, bold);
        }
    }
    void cells(const QList<ProofCell>& cells, double points = 9, bool bold = false) {
        lines_.append({ProofLine::Kind::Text, cells, points, bold});
    }
    // Points stay 0 because LineHeightMm takes the height of these kinds from constants and
    // PaintProof reads no points for them.
    void room(ProofLine::Kind kind) { lines_.append({kind, {}, 0, false}); }
    // Returns a copy, so the builder still holds its lines afterwards.
    QList<ProofLine> take() { return lines_; }

  private:
    // Must stay declared before textWidth_: members are initialised in declaration order, and
    // textWidth_ is computed from this one.
    double width_;
    double textWidth_;
    QList<ProofLine> lines_;
};

QString Amount(long long amount) {
    return QString::number(amount);
}

// Puts the hyphen after the first two characters: AB12345678 becomes AB-12345678.
QString HyphenatedNumber(const QString& number) {
    return number.left(2) + u'-' + number.mid(2);
}

QString Title(bool reprint) {
    return reprint ? QStringLiteral("電子發票證明聯補印") : QStringLiteral("電子發票證明聯");
}

// The buyer's filing format for an e-invoice purchase, printed for a business buyer.
const QString& BuyerFormat() {
    static const QString format = QStringLiteral("25");
    return format;
}

// Taxable shares the final return with any value the switch does not name.
QString TaxWord(EInvoiceTax tax) {
    switch (tax) {
        case EInvoiceTax::ZeroRated:
            return QStringLiteral("零稅率");
        case EInvoiceTax::Exempt:
            return QStringLiteral("免稅");
        case EInvoiceTax::Taxable:
            break;
    }
    return QStringLiteral("應稅");
}

QString Tick(bool on) {
    return on ? QStringLiteral("■") : QStringLiteral("□");
}

// The items on the roll, under their heading, and the tax kind after a rule.
void RollItems(Lines& lines, const EInvoice& invoice) {
    // The three cells overlap on purpose: they all start at 0 and the alignment separates them,
    // with the price ending at 31 mm and the amount at 49 mm. The widths are the roll's, so this
    // suits Roll57 only.
    lines.cells({{QStringLiteral("品名/數量"), 0, kRollContentMm, Qt::AlignLeft},
                 {QStringLiteral("單價"), 0, 31, Qt::AlignRight},
                 {QStringLiteral("金額"), 0, kRollContentMm, Qt::AlignRight}});
    for (const EInvoiceItem& item : invoice.items) {
        // The description has its own lines, as many as it needs, and the figures follow on one
        // line below, with the quantity indented 2 mm.
        lines.wrapped(item.description);
        lines.cells({{MessageDecimal(item.quantity), 2, 12, Qt::AlignLeft},
                     {MessageDecimal(item.unitPrice), 0, 31, Qt::AlignRight},
                     {MessageDecimal(item.amount), 0, kRollContentMm, Qt::AlignRight}});
    }
    lines.room(ProofLine::Kind::Rule);
    lines.split(QStringLiteral("課稅別"), TaxWord(invoice.tax));
}

}  // namespace

double ContentWidthMm(ProofPaper paper) {
    return paper == ProofPaper::A4 ? kA4ContentMm : kRollContentMm;
}

// Measuring and painting both take their font from here, so line breaks match what is drawn. If
// the family is not installed, Qt substitutes another one.
QFont ProofFont(double points, bool bold) {
    QFont font(QStringLiteral("AR PL UMing TW"));
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

// Reads the decimal digits from the left in groups of four, adding a unit word after each nonzero
// digit and a group word after each nonzero group. 10050 gives 壹萬零伍拾元整. The amount must not be
// negative, and the four group words cover at most sixteen digits.
QString ChineseCapitalAmount(long long amount) {
    static const QString digits = QStringLiteral("零壹貳參肆伍陸柒捌玖");
    static const QStringList units{QString(), QStringLiteral("拾"), QStringLiteral("佰"),
                                   QStringLiteral("仟")};
    static const QStringList groups{QString(), QStringLiteral("萬"), QStringLiteral("億"),
                                    QStringLiteral("兆")};
    // Handled apart because the loop writes nothing for a lone zero and would leave only the
    // closing words.
    if (amount == 0) return QStringLiteral("零元整");
    QString text;
    bool zeroPending = false;
    const QString number = QString::number(amount);
    const qsizetype length = number.size();
    for (qsizetype i = 0; i < length; ++i) {
        const int digit = number.at(i).digitValue();
        // Counts from the ones digit at 0: the remainder by 4 picks the unit within a group, the
        // quotient picks the group word.
        const qsizetype place = length - 1 - i;
        if (digit == 0) {
            zeroPending = true;
        } else {
            // A run of zeros is read once, and only when another digit follows: 1005 gives 壹仟零伍.
            // The check for an empty text keeps a zero from being written first.
            if (zeroPending && !text.isEmpty()) text += digits.at(0);
            zeroPending = false;
            text += digits.at(digit) + units.at(place % 4);
        }
        // A group word follows the group's last digit unless the whole group is zero.
        if (place % 4 == 0 && place > 0) {
            // The leading group may have fewer than four digits, so its start is held at 0: in
            // 10050 the first group is just "1".
            const qsizetype groupStart = std::max<qsizetype>(0, i - 3);
            if (number.mid(groupStart, i - groupStart + 1).toInt() != 0) {
                // In 100000005 the middle group is 0000, so it gets no word, and the pending zero
                // lives on to give 壹億零伍元整.
                text += groups.at(place / 4);
                // Zeros closing a group are not read; only leading zeros of the next one are.
                zeroPending = false;
            }
        }
    }
    // Zeros at the end leave zeroPending set but unread, so 3500 ends as 參仟伍佰元整.
    return text + QStringLiteral("元整");
}

QString ProofPeriodText(const QDate& date) {
    // Periods start in odd months, so an even month steps back by one: April gives 03-04 and
    // December 11-12.
    const int first = date.month() % 2 == 0 ? date.month() - 1 : date.month();
    // The ROC year is the Gregorian one less 1911, so 2026 prints as 115. Months are padded to two
    // digits.
    return QStringLiteral("%1年%2-%3月")
        .arg(date.year() - 1911)
        .arg(first, 2, 10, QLatin1Char('0'))
        .arg(first + 1, 2, 10, QLatin1Char('0'));
}

Proof RollProof(const EInvoice& invoice, const ProofCodes& codes, bool reprint) {
    const bool business = HasBusinessBuyer(invoice);
    const QDateTime& issued = invoice.issued;
    Lines lines(ProofPaper::Roll57);
    // The seller's name can be of any length and is wrapped, while the titles below are short
    // enough for one centred line each.
    lines.wrapped(invoice.seller.name, 11, Qt::AlignHCenter, true);
    lines.centred(Title(reprint), 15, true);
    lines.centred(ProofPeriodText(issued.date()), 15, true);
    lines.centred(HyphenatedNumber(invoice.number), 15, true);
    // The time is printed only when it is known, so that a made-up hour does not appear. The right
    // side stays empty for a consumer.
    lines.split(issued.toString(invoice.issuedTimeKnown ? QStringLiteral("yyyy-MM-dd HH:mm:ss")
                                                        : QStringLiteral("yyyy-MM-dd")),
                business ? QStringLiteral("格式") + BuyerFormat() : QString());
    lines.split(QStringLiteral("隨機碼 ") + invoice.randomCode,
                QStringLiteral("總計 ") + Amount(invoice.totalAmount));
    lines.split(QStringLiteral("賣方 ") + invoice.seller.identifier,
                business ? QStringLiteral("買方 ") + invoice.buyer.identifier : QString());
    // These two lines reserve room; PaintProof fills them from the codes returned with the lines.
    lines.room(ProofLine::Kind::Barcode);
    lines.room(ProofLine::Kind::QrCodes);
    // A consumer's proof is the first sheet alone; the details go on a slip when asked for.
    if (!business) return {ProofPaper::Roll57, lines.take(), codes};
    lines.room(ProofLine::Kind::Rule);
    lines.labelled(QStringLiteral("買方"), invoice.buyer.name);
    RollItems(lines, invoice);
    // An invoice carries one tax kind, so its sales amount shows on the matching line and the
    // others show 0: exempt sales of 500 print as 0, 500, 0.
    const auto salesOf = [&](EInvoiceTax kind) {
        return Amount(invoice.tax == kind ? invoice.salesAmount : 0);
    };
    lines.split(QStringLiteral("應稅銷售額"), salesOf(EInvoiceTax::Taxable));
    lines.split(QStringLiteral("免稅銷售額"), salesOf(EInvoiceTax::Exempt));
    lines.split(QStringLiteral("零稅率銷售額"), salesOf(EInvoiceTax::ZeroRated));
    lines.split(QStringLiteral("稅額"), Amount(invoice.taxAmount));
    lines.split(QStringLiteral("總計"), Amount(invoice.totalAmount), 11);
    if (!invoice.mainRemark.isEmpty()) lines.labelled(QStringLiteral("備註"), invoice.mainRemark);
    return {ProofPaper::Roll57, lines.take(), codes};
}

Proof A4Proof(const EInvoice& invoice, bool reprint) {
    const bool business = HasBusinessBuyer(invoice);
    Lines lines(ProofPaper::A4);
    lines.centred(Title(reprint), 18, true);
    lines.centred(ProofPeriodText(invoice.issued.date()), 11);
    lines.split(
        QStringLiteral("發票日期：") + invoice.issued.toString(QStringLiteral("yyyy-MM-dd")),
        QStringLiteral("第 1 頁／共 1 頁"), 10);
    lines.split(QStringLiteral("發票號碼：") + HyphenatedNumber(invoice.number),
                business ? QStringLiteral("格式：") + BuyerFormat() : QString(), 10);
    // Label and name are wrapped as one text here, so later lines start at the left edge, not
    // below the name.
    lines.wrapped(QStringLiteral("買方：") + invoice.buyer.name, 10);
    if (business) lines.split(QStringLiteral("統一編號：") + invoice.buyer.identifier, {}, 10);
    if (!invoice.buyer.address.isEmpty()) {
        lines.wrapped(QStringLiteral("地址：") + invoice.buyer.address, 10);
    }
    lines.room(ProofLine::Kind::Rule);
    // A long name goes on below in its own column.
    constexpr double kNameMm = 80;
    // Columns end at 80, 100, 125, 150 and 170 mm. The remark starts at 153 because it is
    // left-aligned beside a right-aligned amount and would otherwise touch it.
    const auto row = [&](const QString& name, const QString& quantity, const QString& price,
                         const QString& amount, const QString& remark, bool bold) {
        const QStringList names = BrokenLines(name, kNameMm * kFitShare, 10, bold);
        // value(0) yields an empty string when the name is empty and gave no pieces, so the
        // figures are still printed.
        lines.cells({{names.value(0), 0, kNameMm, Qt::AlignLeft},
                     {quantity, kNameMm, 20, Qt::AlignRight},
                     {price, 100, 25, Qt::AlignRight},
                     {amount, 125, 25, Qt::AlignRight},
                     {remark, 153, 17, Qt::AlignLeft}},
                    10, bold);
        for (const QString& rest : names.mid(1)) {
            lines.cells({{rest, 0, kNameMm, Qt::AlignLeft}}, 10, bold);
        }
    };
    // The heading goes through the same helper as the items, which keeps it aligned with their
    // columns.
    row(QStringLiteral("品名"), QStringLiteral("數量"), QStringLiteral("單價"),
        QStringLiteral("金額"), QStringLiteral("備註"), true);
    for (const EInvoiceItem& item : invoice.items) {
        row(item.description, MessageDecimal(item.quantity), MessageDecimal(item.unitPrice),
            MessageDecimal(item.amount), QString(), false);
    }
    lines.room(ProofLine::Kind::Rule);
    if (!invoice.mainRemark.isEmpty())
        lines.wrapped(QStringLiteral("備註：") + invoice.mainRemark, 10);
    lines.split(QStringLiteral("銷售額合計"), Amount(invoice.salesAmount), 10);
    // The three boxes test the same value, so at most one is filled.
    lines.split(QStringLiteral("營業稅  ") + Tick(invoice.tax == EInvoiceTax::Taxable) +
                    QStringLiteral("應稅  ") + Tick(invoice.tax == EInvoiceTax::ZeroRated) +
                    QStringLiteral("零稅率  ") + Tick(invoice.tax == EInvoiceTax::Exempt) +
                    QStringLiteral("免稅"),
                Amount(invoice.taxAmount), 10);
    lines.split(QStringLiteral("總計"), Amount(invoice.totalAmount), 11);
    lines.split(
        QStringLiteral("總計新台幣（中文大寫）：") + ChineseCapitalAmount(invoice.totalAmount),
        QString(), 11);
    lines.room(ProofLine::Kind::Rule);
    lines.room(ProofLine::Kind::StampBox);
    lines.wrapped(QStringLiteral("賣方：") + invoice.seller.name, 10);
    lines.split(QStringLiteral("統一編號：") + invoice.seller.identifier, QString(), 10);
    lines.wrapped(QStringLiteral("地址：") + invoice.seller.address, 10);
    // Empty codes tell PaintProof to make no barcode or QR images.
    return {ProofPaper::A4, lines.take(), {}};
}

QSizeF ProofPageMm(const Proof& proof) {
    if (proof.paper == ProofPaper::A4) return {210, 297};
    // The roll is cut to its content: top and bottom margins plus every line. One 9 point text and
    // the barcode need 8 + 4.29 + 10, about 22.29 mm.
    double height = 2 * kRollMarginMm;
    for (const ProofLine& line : proof.lines) height += LineHeightMm(line);
    return {kRollWidthMm, height};
}

bool PaintProof(QPainter& painter, double dotsPerInch, const Proof& proof, QString* error) {
    // Layout stays in millimetres and is converted only at each drawing call, so rounding does not
    // build up down the page.
    const double dotsPerMm = dotsPerInch / 25.4;
    const auto dots = [&](double mm) { return mm * dotsPerMm; };
    const double left = MarginMm(proof.paper);
    const double width = ContentWidthMm(proof.paper);
    QImage barcode;
    QrPair qr;
    // An empty barcode text marks a proof without codes. The images are made before anything is
    // drawn, so a failure returns with the painter untouched.
    if (!proof.codes.barcode.isEmpty()) {
        barcode = Code39Image(proof.codes.barcode, error);
        qr = QrImages(proof.codes.leftQr, proof.codes.rightQr, error);
        if (barcode.isNull() || qr.left.isNull()) return false;
    }
    // Modules stay sharp: each is a block of whole device dots.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.setPen(Qt::black);
    double top = MarginMm(proof.paper);
    for (const ProofLine& line : proof.lines) {
        const double height = LineHeightMm(line);
        switch (line.kind) {
            case ProofLine::Kind::Text: {
                painter.setFont(ProofFont(line.points, line.bold));
                for (const ProofCell& cell : line.cells) {
                    // Cell positions count from the content's left edge, so the margin is added
                    // here. The box has the full line height and the text is centred in it
                    // vertically.
                    const QRectF box(dots(left + cell.leftMm), dots(top), dots(cell.widthMm),
                                     dots(height));
                    painter.drawText(box, cell.align | Qt::AlignVCenter, cell.text);
                }
                break;
            }
            case ProofLine::Kind::Barcode:
                if (!barcode.isNull()) {
                    // The barcode is stretched to the full content width; its height leaves the 2
                    // mm of space that the line includes below it.
                    painter.drawImage(
                        QRectF(dots(left), dots(top), dots(width), dots(kBarcodeHeightMm)),
                        barcode);
                }
                break;
            case ProofLine::Kind::QrCodes:
                if (!qr.left.isNull()) {
                    // Centres the pair: on the roll 4 + (49 - 42 - 3) / 2 puts the left code at 6
                    // mm and the right one at 30 mm from the paper's edge.
                    const double start = left + (width - 2 * kQrSideMm - kQrGapMm) / 2;
                    painter.drawImage(
                        QRectF(dots(start), dots(top), dots(kQrSideMm), dots(kQrSideMm)), qr.left);
                    painter.drawImage(QRectF(dots(start + kQrSideMm + kQrGapMm), dots(top),
                                             dots(kQrSideMm), dots(kQrSideMm)),
                                      qr.right);
                }
                break;
            case ProofLine::Kind::StampBox: {
                // The box is twice as wide as high and ends at the right margin: on A4 it runs
                // from 120 to 190 mm.
                const QRectF box(dots(left + width - kStampBoxMm * 2), dots(top),
                                 dots(kStampBoxMm * 2), dots(kStampBoxMm));
                painter.drawRect(box);
                painter.setFont(ProofFont(9, false));
                painter.drawText(box.adjusted(dots(2), dots(2), 0, 0), Qt::AlignLeft | Qt::AlignTop,
                                 QStringLiteral("營業人蓋統一發票專用章"));
                break;
            }
            case ProofLine::Kind::Rule:
                // Drawn halfway down its 2 mm line, which leaves 1 mm free above and below.
                painter.drawLine(QPointF(dots(left), dots(top + height / 2)),
                                 QPointF(dots(left + width), dots(top + height / 2)));
                break;
        }
        top += height;
    }
    return true;
}

QImage RenderProof(const Proof& proof, double dotsPerInch, QString* error) {
    const QSizeF mm = ProofPageMm(proof);
    // Rounded to whole pixels: A4 at 300 dpi becomes 2480 by 3508.
    QImage image(qRound(mm.width() * dotsPerInch / 25.4), qRound(mm.height() * dotsPerInch / 25.4),
                 QImage::Format_RGB32);
    // Qt scales point sizes by the image's own resolution, so it must match dotsPerInch, or the
    // texts would not fit the boxes computed from it. This has to be set before the painter is
    // opened.
    image.setDotsPerMeterX(qRound(dotsPerInch / 0.0254));
    image.setDotsPerMeterY(qRound(dotsPerInch / 0.0254));
    // A new QImage holds undefined pixels, so the white paper has to be filled in.
    image.fill(Qt::white);
    QPainter painter(&image);
    if (!PaintProof(painter, dotsPerInch, proof, error)) return {};
    return image;
}

bool PrintProof(SystemPrinter& printers, const QString& printerName, const QString& documentName,
                const Proof& proof, QString* error) {
    // PaintProof adds the margins itself, so positions must count from the paper's edge and not
    // from the printable area.
    const PrintJob job{printerName, documentName, ProofPageMm(proof), PageOrigin::Paper};
    // Holds the proof by reference, so it must not be kept beyond this call. Its error parameter
    // hides the outer one of the same name.
    const auto paint = [&proof](QPainter& painter, double dotsPerInch, QString* error) {
        return PaintProof(painter, dotsPerInch, proof, error);
    };
    const SystemPrinter::Outcome outcome = printers.print(job, paint, error);
    // Only a missing printer gets its message here, replacing any earlier text; other outcomes
    // leave the error as print() left it. The pointer must not be null.
    if (outcome == SystemPrinter::Outcome::NoPrinter) {
        *error = QStringLiteral("找不到證明聯印表機 ") + printerName;
    }
    return outcome == SystemPrinter::Outcome::Printed;
}

Proof DetailSlip(const EInvoice& invoice, bool maskNumber) {
    Lines lines(ProofPaper::Roll57);
    lines.centred(invoice.seller.name, 11, true);
    lines.centred(QStringLiteral("交易明細"), 13, true);
    QString number = HyphenatedNumber(invoice.number);
    // Cuts the last three characters and puts stars in their place: AB-12345678 becomes
    // AB-12345***.
    if (maskNumber) number = number.chopped(3) + QStringLiteral("***");
    lines.split(QStringLiteral("發票號碼"), number);
    lines.split(QStringLiteral("日期"),
                invoice.issued.date().toString(QStringLiteral("yyyy-MM-dd")));
    // A donation code takes precedence over a carrier, and an invoice with neither gets no line
    // here.
    if (!invoice.donateCode.isEmpty()) {
        lines.split(QStringLiteral("捐贈愛心碼"), invoice.donateCode);
    } else if (!invoice.carrierType.isEmpty()) {
        lines.split(QStringLiteral("載具"), MaskedCode(invoice.carrierId));
    }
    lines.room(ProofLine::Kind::Rule);
    RollItems(lines, invoice);
    // A business buyer sees sales and tax apart; a consumer sees only the total.
    if (HasBusinessBuyer(invoice)) {
        lines.split(QStringLiteral("銷售額"), Amount(invoice.salesAmount));
        lines.split(QStringLiteral("稅額"), Amount(invoice.taxAmount));
    }
    lines.split(QStringLiteral("總計"), Amount(invoice.totalAmount), 11);
    if (!invoice.mainRemark.isEmpty()) lines.labelled(QStringLiteral("備註"), invoice.mainRemark);
    // Without codes and so marked, it cannot pass for a proof.
    if (!invoice.proofPrinted) lines.centred(QStringLiteral("本明細不是電子發票證明聯"), 9);
    return {ProofPaper::Roll57, lines.take(), {}};
}

Proof AllowanceSlip(const EInvoiceAllowance& allowance, ProofPaper paper) {
    const bool roll = paper == ProofPaper::Roll57;
    // Base size for the slip. Headings and the total add 2 points, so they are 11 on the roll and
    // 13 on A4.
    const double points = roll ? 9 : 11;
    const double width = ContentWidthMm(paper);
    const bool business = allowance.buyer.identifier != Mig::kConsumerBan;
    const QString date = QStringLiteral("yyyy-MM-dd");
    Lines lines(paper);
    lines.wrapped(allowance.seller.name, points + 2, Qt::AlignHCenter, true);
    lines.wrapped(QStringLiteral("營業人銷貨退回、進貨退出或折讓證明單"), points + 2,
                  Qt::AlignHCenter, true);
    lines.centred(QStringLiteral("證明聯"), points + 2, true);
    lines.split(QStringLiteral("折讓單號"), allowance.number, points);
    lines.split(QStringLiteral("折讓日期"), allowance.issued.toString(date), points);
    lines.split(QStringLiteral("賣方統編"), allowance.seller.identifier, points);
    lines.labelled(QStringLiteral("賣方名稱"), allowance.seller.name, points);
    // A consumer has no business number and no name on the slip.
    lines.split(QStringLiteral("買方統編"), business ? allowance.buyer.identifier : QString(),
                points);
    lines.labelled(QStringLiteral("買方名稱"), business ? allowance.buyer.name : QString(), points);
    // The original invoice's date and number come from the first item alone. The check is needed
    // because first() requires a list that is not empty.
    if (!allowance.items.isEmpty()) {
        const AllowanceItem& first = allowance.items.first();
        lines.split(QStringLiteral("發票開立日期"), first.originalDate.toString(date), points);
        lines.split(QStringLiteral("發票號碼"), HyphenatedNumber(first.originalNumber), points);
    }
    lines.room(ProofLine::Kind::Rule);
    // Columns are shares of the width so that one layout serves both papers: the price ends at
    // about 30.4 mm on the roll and 105.4 mm on A4.
    const double priceRight = width * 0.62;
    lines.cells({{QStringLiteral("品名/數量"), 0, width, Qt::AlignLeft},
                 {QStringLiteral("單價"), 0, priceRight, Qt::AlignRight},
                 {QStringLiteral("金額(未稅)"), 0, width, Qt::AlignRight}},
                points);
    for (const AllowanceItem& item : allowance.items) {
        lines.wrapped(item.description, points);
        lines.cells({{MessageDecimal(item.quantity), 2, width * 0.3, Qt::AlignLeft},
                     {MessageDecimal(item.unitPrice), 0, priceRight, Qt::AlignRight},
                     {Amount(item.amount), 0, width, Qt::AlignRight}},
                    points);
    }
    lines.room(ProofLine::Kind::Rule);
    lines.split(QStringLiteral("課稅別"), TaxWord(allowance.tax), points);
    lines.split(QStringLiteral("金額(不含稅之進貨額)"), Amount(allowance.amount()), points);
    lines.split(QStringLiteral("營業稅額合計"), Amount(allowance.taxAmount()), points);
    // The items are without tax, so the total is their amount plus the tax.
    lines.split(QStringLiteral("合計"), Amount(allowance.amount() + allowance.taxAmount()),
                points + 2);
    if (!allowance.reason.isEmpty())
        lines.labelled(QStringLiteral("原因"), allowance.reason, points);
    if (!allowance.agreement.isEmpty())
        lines.labelled(QStringLiteral("買方同意"), allowance.agreement, points);
    lines.room(ProofLine::Kind::Rule);
    // An empty line at double size leaves room to sign above the signature line: 18 points on the
    // roll, about 8.6 mm.
    lines.split({}, {}, points * 2);
    lines.split(QStringLiteral("簽收人：________________"), {}, points + 2);
    return {paper, lines.take(), {}};
}
