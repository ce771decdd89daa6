/*
 * Decodes a printer stream for the tests into a Roll, which holds both a record to compare and a
 * picture to look at. Decoder takes one command at a time; printable bytes gather in pending_
 * until a line feed turns them into a Row with the current style. Rows, bar codes, rasters, feeds
 * and cuts also add an image to bands_, and drawPaper stacks these in order at the end. Position,
 * style and results are never reset between calls, so a Decoder serves one stream; Decode makes a
 * new one each time.
 */
#pragma once

#include <QByteArray>
#include <QFont>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QStringList>

#include "common/cp950.h"

// Reads a receipt printer's byte stream as the printer would and draws the paper it would give:
// text rows, the printer's own Code 39, raster images, feeds, cuts and the drawer pulse.
// Anything it does not know is kept as a fault.
namespace escpos {

// One printed line, with the style in force when the line ended, not when its first byte came.
struct Row {
    QString text;
    // The bytes as sent, before decoding, so that a test can check the encoding itself.
    QByteArray bytes;
    int wide = 1;  // double width 2
    int high = 1;  // double height 2
    bool bold = false;
};

struct Roll {
    QList<Row> rows;
    QStringList barcodes;  // the data of each printed Code 39
    QList<QImage> rasters;
    QList<char> cuts;  // 'A' full, 'B' partial
    int drawerPulses = 0;
    int statusRequests = 0;
    // Switched while decoding, so in the finished Roll it tells the mode the stream ended in.
    bool chineseMode = false;
    QStringList faults;
    QImage paper;  // the whole strip with a margin each side, as a 58 or 80 mm roll shows it

    QStringList texts() const {
        QStringList all;
        for (const Row& row : rows) all << row.text;
        return all;
    }
};

// Code 39: bars and spaces of each character, narrow 0 and wide 1, starting with a bar.
inline const char* Code39Pattern(char c) {
    static const char* const patterns[][2] = {
        {"0", "000110100"}, {"1", "100100001"}, {"2", "001100001"}, {"3", "101100000"},
        {"4", "000110001"}, {"5", "100110000"}, {"6", "001110000"}, {"7", "000100101"},
        {"8", "100100100"}, {"9", "001100100"}, {"A", "100001001"}, {"B", "001001001"},
        {"C", "101001000"}, {"D", "000011001"}, {"E", "100011000"}, {"F", "001011000"},
        {"G", "000001101"}, {"H", "100001100"}, {"I", "001001100"}, {"J", "000011100"},
        {"K", "100000011"}, {"L", "001000011"}, {"M", "101000010"}, {"N", "000010011"},
        {"O", "100010010"}, {"P", "001010010"}, {"Q", "000000111"}, {"R", "100000110"},
        {"S", "001000110"}, {"T", "000010110"}, {"U", "110000001"}, {"V", "011000001"},
        {"W", "111000000"}, {"X", "010010001"}, {"Y", "110010000"}, {"Z", "011010000"},
        {"-", "010000101"}, {".", "110000100"}, {" ", "011000100"}, {"*", "010010100"},
        {"$", "010101000"}, {"/", "010100010"}, {"+", "010001010"}, {"%", "000101010"}};
    for (const auto& p : patterns) {
        if (p[0][0] == c) return p[1];
    }
    // Lower-case letters have no pattern either; barcode() turns the null into a fault.
    return nullptr;
}

class Decoder {
  public:
    explicit Decoder(int widthDots) : width_(widthDots) {}

    Roll decode(const QByteArray& bytes) {
        bytes_ = bytes;
        while (at_ < bytes_.size()) step();
        // Text after the last line feed still becomes a row.
        if (!pending_.isEmpty()) endRow();
        roll_.paper = drawPaper();
        return roll_;
    }

  private:
    // Past the end this gives 0, so a command cut short finishes without reading outside the
    // buffer.
    unsigned char next() { return at_ < bytes_.size() ? uchar(bytes_.at(at_++)) : 0; }
    bool have(qsizetype count) const { return at_ + count <= bytes_.size(); }

    // Text can be taken byte by byte even in Chinese mode: neither byte of a code page 950 pair
    // lies below 0x20, so none is mistaken for a control code.
    void step() {
        const unsigned char c = next();
        if (c == '\n') return endRow();
        if (c == 0x1b) return escape();
        if (c == 0x1d) return group();
        if (c == 0x1c) {
            const unsigned char f = next();
            if (f == '&')
                roll_.chineseMode = true;
            else if (f == '.')
                roll_.chineseMode = false;
            else
                fault("FS", f);
            return;
        }
        // The request is 0x10 0x04 and one parameter. have(2) asks for both remaining bytes; a
        // shorter one falls through to the control fault.
        if (c == 0x10 && have(2) && uchar(bytes_.at(at_)) == 0x04) {
            at_ += 2;
            ++roll_.statusRequests;
            return;
        }
        if (c < 0x20) return fault("control", c);
        pending_ += char(c);
    }

    void escape() {
        const unsigned char e = next();
        switch (e) {
            case '@':
                wide_ = high_ = 1;
                bold_ = false;
                centred_ = false;
                roll_.chineseMode = false;
                return;
            case 'E':
                bold_ = next() & 1;
                return;
            case 'a':
                centred_ = next() == 1;
                return;
            case 'J':
                bands_ << white(next());
                return;
            case 'd':
                // Feeds whole text rows: 3 gives 90 dots.
                bands_ << white(next() * kRowDots);
                return;
            case 'p':
                at_ += 3;
                ++roll_.drawerPulses;
                return;
            default:
                fault("ESC", e);
        }
    }

    void group() {
        const unsigned char g = next();
        switch (g) {
            case '!': {
                const unsigned char n = next();
                // Bits 4 to 6 hold the width less one and bits 0 to 2 the height less one: 0x10 is
                // double width only, 0x11 double both.
                wide_ = ((n >> 4) & 7) + 1;
                high_ = (n & 7) + 1;
                return;
            }
            case 'H':
                // The parameter is consumed so that it is not read as text; the picture does not
                // depend on it.
                next();
                return;
            case 'h':
                barHeight_ = next();
                return;
            case 'w':
                module_ = next();
                return;
            case 'k':
                return barcode();
            case 'v':
                return raster();
            case 'V': {
                const unsigned char m = next();
                // Only the 'A' and 'B' forms carry a further byte. Consuming one after another
                // form would swallow the start of the next command.
                if (m == 'A' || m == 'B') next();
                roll_.cuts << char(m);
                bands_ << cutMark();
                return;
            }
            default:
                // Only the two command bytes are consumed, so any parameters are then read as text
                // or commands and may add faults of their own; look at the first fault first.
                fault("GS", g);
        }
    }

    void barcode() {
        const unsigned char m = next();
        if (m != 69) return fault("GS k", m);
        const int length = next();
        const QByteArray data = bytes_.mid(at_, length);
        at_ += length;
        roll_.barcodes << QString::fromLatin1(data);
        // The start and stop characters are added here, so the recorded data has none.
        const QByteArray framed = "*" + data + "*";
        const int narrow = module_;
        // A wide element is two and a half modules, rounded: module 3 gives 8 dots, module 2 gives
        // 5.
        const int wideBar = (5 * module_ + 1) / 2;
        QList<std::pair<bool, int>> elements;
        for (const char ch : framed) {
            const char* pattern = Code39Pattern(ch);
            if (!pattern) return fault("Code 39", uchar(ch));
            for (int i = 0; i < 9; ++i)
                elements.append({i % 2 == 0, pattern[i] == '1' ? wideBar : narrow});
            // Each character ends with a narrow gap. At module 3 it takes 6 × 3 + 3 × 8 + 3 = 45
            // dots, so "AB" with its frame is 180 wide and, centred on 384 dots, starts at 102.
            elements.append({false, narrow});
        }
        int total = 0;
        for (const auto& e : elements) total += e.second;
        QImage band = white(barHeight_);
        int x = centred_ ? (width_ - total) / 2 : 0;
        QPainter painter(&band);
        for (const auto& [bar, size] : elements) {
            if (bar) painter.fillRect(x, 0, size, barHeight_, Qt::black);
            x += size;
        }
        bands_ << band;
    }

    void raster() {
        if (next() != '0') return fault("GS v", 0);
        const unsigned char m = next();
        const int rowBytes = next() | (next() << 8);
        const int height = next() | (next() << 8);
        // Checked before drawing, so that missing bytes do not pass as white dots. The cast
        // matters: 65535 × 65535 overflows a 32-bit int.
        if (m != 0 || !have(qsizetype(rowBytes) * height)) return fault("GS v 0", m);
        QImage image(rowBytes * 8, height, QImage::Format_RGB32);
        image.fill(Qt::white);
        for (int y = 0; y < height; ++y) {
            for (int b = 0; b < rowBytes; ++b) {
                const unsigned char packed = next();
                for (int bit = 0; bit < 8; ++bit) {
                    // The highest bit is the leftmost dot: 0x80 blackens the first of the eight,
                    // 0x01 the last.
                    if (packed & (0x80 >> bit)) image.setPixel(b * 8 + bit, y, qRgb(0, 0, 0));
                }
            }
        }
        roll_.rasters << image;
        bands_ << image;
    }

    void endRow() {
        // Decoding waits for the whole line because a Chinese character needs both its bytes. An
        // empty line gives an empty row and still takes its height.
        Row row{roll_.chineseMode ? Cp950Decode(pending_) : QString::fromLatin1(pending_), pending_,
                wide_, high_, bold_};
        roll_.rows << row;
        QImage band = white(kRowDots * high_);
        QPainter painter(&band);
        QFont font(QStringLiteral("AR PL UMing TW"));
        font.setPixelSize(24 * high_);
        // The pixel size already grows with the height and widens the glyphs too, so the stretch
        // corrects for it: double width alone gives 200, double height alone 50, both 100.
        font.setStretch(100 * wide_ / high_);
        font.setBold(bold_);
        painter.setFont(font);
        painter.drawText(QRect(0, 0, width_, band.height()), Qt::AlignVCenter, row.text);
        bands_ << band;
        pending_.clear();
    }

    void fault(const char* what, int code) {
        // The position is where reading stood when the fault was found, after the bytes consumed,
        // and the code is decimal: a carriage return as first byte gives "control 13 at 1".
        roll_.faults << QStringLiteral("%1 %2 at %3").arg(QLatin1String(what)).arg(code).arg(at_);
    }

    QImage white(int height) const {
        // At least one dot high, since an image of height 0 is null and cannot be painted on.
        QImage band(width_, std::max(height, 1), QImage::Format_RGB32);
        band.fill(Qt::white);
        return band;
    }

    QImage cutMark() const {
        QImage band = white(9);
        QPainter painter(&band);
        painter.setPen(QPen(Qt::gray, 1, Qt::DashLine));
        painter.drawLine(0, 4, width_, 4);
        return band;
    }

    QImage drawPaper() const {
        constexpr int kMargin = 40;  // paper beyond the print head
        int height = 0;
        for (const QImage& band : bands_) height += band.height();
        // The margin goes on all four sides: a 384-dot head gives paper 464 wide, and an empty
        // stream paper 80 high.
        QImage paper(width_ + 2 * kMargin, height + 2 * kMargin, QImage::Format_RGB32);
        paper.fill(Qt::white);
        QPainter painter(&paper);
        int y = kMargin;
        for (const QImage& band : bands_) {
            painter.drawImage(kMargin, y, band);
            y += band.height();
        }
        return paper;
    }

    static constexpr int kRowDots = 30;  // a text row and its spacing
    int width_;
    QByteArray bytes_;
    // May pass the end when a command skips its parameters, so tests against the size use < or <=,
    // not equality.
    qsizetype at_ = 0;
    QByteArray pending_;
    int wide_ = 1;
    int high_ = 1;
    bool bold_ = false;
    bool centred_ = false;
    // This height and the module below hold until the stream sets its own.
    int barHeight_ = 162;
    int module_ = 3;
    QList<QImage> bands_;
    Roll roll_;
};

inline Roll Decode(const QByteArray& bytes, int widthDots) {
    return Decoder(widthDots).decode(bytes);
}

}  // namespace escpos
