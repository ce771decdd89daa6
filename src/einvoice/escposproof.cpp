#include "einvoice/escposproof.h"

#include <QPainter>
#include <algorithm>

#include "common/cp950.h"
#include "devices/receiptprinter.h"

using namespace EscPos;

namespace {

constexpr int kCharDots = 12;        // a half-width character of the printer's font; Chinese is two
constexpr int kDotsPerMm = 8;        // 203 dpi, on both paper widths
constexpr double kLargePoints = 13;  // the title, the period and the number
constexpr int kBarcodeDots = 64;     // 8 mm, as the system printer's proof
constexpr int kQrGapDots = 2 * kDotsPerMm;  // the quiet zone between the two codes
constexpr int kMaxModuleDots = 4;
constexpr int kCodeSpaceDots = 16;  // below each code
constexpr char kCode39 = 69;        // GS k: Code 39 with its length first
constexpr double kMmPerPoint = 25.4 / 72;
constexpr double kLineSpacing = 1.35;

bool IsBlack(QRgb pixel) {
    return qGray(pixel) < 128;
}

// GS v 0: the image in rows of whole bytes, a set bit a black dot.
QByteArray RasterCommand(const QImage& image) {
    const int rowBytes = (image.width() + 7) / 8;
    QByteArray bytes = Bytes({kGs, 'v', '0', 0});
    bytes += char(rowBytes & 0xff);
    bytes += char(rowBytes >> 8);
    bytes += char(image.height() & 0xff);
    bytes += char(image.height() >> 8);
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int b = 0; b < rowBytes; ++b) {
            unsigned char packed = 0;
            for (int bit = 0; bit < 8; ++bit) {
                const int x = b * 8 + bit;
                if (x < rgb.width() && IsBlack(line[x])) packed |= 0x80 >> bit;
            }
            bytes += char(packed);
        }
    }
    return bytes;
}

QImage WhiteImage(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

// The smallest rectangle that holds every black pixel: the symbol without its quiet zone.
QImage Cropped(const QImage& image) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    QRect box;
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            if (IsBlack(line[x])) box |= QRect(x, y, 1, 1);
        }
    }
    return rgb.copy(box);
}

// The characters of a text in code page 950, each as its bytes.
QList<QByteArray> Characters(const QString& text) {
    QList<QByteArray> characters;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype size = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        characters << Cp950Encode(text.mid(i, size));
        i += size - 1;
    }
    return characters;
}

// The text in pieces no wider than the columns, a two-byte character never split.
QList<QByteArray> Pieces(const QString& text, int columns) {
    QList<QByteArray> pieces{QByteArray()};
    for (const QByteArray& character : Characters(text)) {
        if (pieces.last().size() + character.size() > columns) pieces << QByteArray();
        pieces.last() += character;
    }
    return pieces;
}

int CellStart(const ProofCell& cell, int width, int columns, double contentMm) {
    const int left = qRound(cell.leftMm / contentMm * columns);
    const int span = qRound(cell.widthMm / contentMm * columns);
    int start = left;
    if (cell.align & Qt::AlignRight) {
        start = left + span - width;
    } else if (cell.align & Qt::AlignHCenter) {
        start = left + (span - width) / 2;
    }
    return std::clamp(start, 0, std::max(0, columns - width));
}

// The line's cells on rows of the given columns, each where its alignment puts it; a cell that
// would touch the one before it goes on a row of its own.
QList<QByteArray> TextRows(const ProofLine& line, int columns, double contentMm) {
    QList<QByteArray> rows;
    QByteArray row;
    for (const ProofCell& cell : line.cells) {
        if (cell.text.isEmpty()) continue;
        for (const QByteArray& piece : Pieces(cell.text, columns)) {
            const int start = CellStart(cell, int(piece.size()), columns, contentMm);
            if (!row.isEmpty() && start <= row.size()) {
                rows << row;
                row.clear();
            }
            row += QByteArray(start - row.size(), ' ') + piece;
        }
    }
    if (!row.isEmpty() || rows.isEmpty()) rows << row;
    return rows;
}

class Job {
  public:
    Job(const ReceiptLayout& layout, double contentMm)
        : layout_(layout), contentMm_(contentMm), columns_(layout.widthDots / kCharDots) {
        bytes_ += Bytes({kEsc, '@'});
        // Chinese mode: two-byte codes print as code page 950 characters.
        if (layout_.profile == ReceiptProfile::EscPos) bytes_ += Bytes({kFs, '&'});
    }

    void text(const ProofLine& line) {
        if (layout_.profile == ReceiptProfile::Images) {
            image(TextImage(line));
            return;
        }
        // Large text at double width and height where it fits on one row, else at double
        // height; the rest at the normal size.
        char size = 0;
        QList<QByteArray> rows = TextRows(line, columns_, contentMm_);
        if (line.points >= kLargePoints) {
            const QList<QByteArray> wide = TextRows(line, columns_ / 2, contentMm_);
            size = wide.size() == 1 ? char(0x11) : char(0x01);
            if (wide.size() == 1) rows = wide;
        }
        if (line.bold) bytes_ += Bytes({kEsc, 'E', 1});
        if (size) bytes_ += Bytes({kGs, '!', size});
        for (const QByteArray& row : rows) bytes_ += row + '\n';
        if (size) bytes_ += Bytes({kGs, '!', 0});
        if (line.bold) bytes_ += Bytes({kEsc, 'E', 0});
    }

    void rule() {
        if (layout_.profile == ReceiptProfile::Images) {
            QImage line = WhiteImage(layout_.widthDots, kCodeSpaceDots);
            QPainter(&line).fillRect(0, kCodeSpaceDots / 2 - 1, line.width(), 2, Qt::black);
            image(line);
            return;
        }
        bytes_ += QByteArray(columns_, '-') + '\n';
    }

    bool barcode(const QString& text, QString* error) {
        if (layout_.profile == ReceiptProfile::EscPos) {
            bytes_ += Bytes({kEsc, 'a', 1});  // centred
            bytes_ += Bytes({kGs, 'H', 0});   // no text line under it
            bytes_ += Bytes({kGs, 'h', char(kBarcodeDots)});
            bytes_ += Bytes({kGs, 'w', 1});  // narrow bars of 1 dot
            const QByteArray data = text.toLatin1();
            bytes_ += Bytes({kGs, 'k', kCode39, char(data.size())}) + data;
            bytes_ += Bytes({kEsc, 'a', 0});
            feed(kCodeSpaceDots);
            return true;
        }
        const QImage symbol = Code39Image(text, error);
        if (symbol.isNull()) return false;
        const QImage bars = Cropped(symbol);
        if (bars.width() > layout_.widthDots) return tooWide(error);
        // Each bar as tall as the barcode: one row of the symbol repeated.
        QImage strip = WhiteImage(layout_.widthDots, kBarcodeDots);
        const int left = (layout_.widthDots - bars.width()) / 2;
        for (int y = 0; y < kBarcodeDots; ++y) {
            for (int x = 0; x < bars.width(); ++x) strip.setPixel(left + x, y, bars.pixel(x, 0));
        }
        image(strip);
        feed(kCodeSpaceDots);
        return true;
    }

    bool qrCodes(const ProofCodes& codes, QString* error) {
        const QImage pair = QrPairRaster(codes, layout_.widthDots, error);
        if (pair.isNull()) return false;
        image(pair);
        feed(kCodeSpaceDots);
        return true;
    }

    QByteArray finish() {
        bytes_ += Bytes({kGs, 'V', layout_.cut == ReceiptCut::Full ? 'A' : 'B', 0});
        return bytes_;
    }

  private:
    void image(const QImage& picture) { bytes_ += RasterCommand(picture); }

    // ESC J: feeds the paper by that many dots.
    void feed(int dots) { bytes_ += Bytes({kEsc, 'J', char(dots)}); }

    bool tooWide(QString* error) const {
        *error = QStringLiteral("條碼比紙寬 (%1點) 還寬").arg(layout_.widthDots);
        return false;
    }

    // One text line drawn as the system printer's proof draws it, at the printer's dots.
    QImage TextImage(const ProofLine& line) const {
        const double dotsPerLayoutMm = layout_.widthDots / contentMm_;
        const int height = qRound(line.points * kMmPerPoint * kLineSpacing * kDotsPerMm);
        QImage picture = WhiteImage(layout_.widthDots, height);
        QPainter painter(&picture);
        QFont font = ProofFont(line.points, line.bold);
        // Whole dots: a thermal head has no grey.
        font.setStyleStrategy(QFont::NoAntialias);
        font.setPixelSize(qRound(line.points * kMmPerPoint * kDotsPerMm));
        painter.setFont(font);
        painter.setPen(Qt::black);
        for (const ProofCell& cell : line.cells) {
            const QRectF box(cell.leftMm * dotsPerLayoutMm, 0, cell.widthMm * dotsPerLayoutMm,
                             height);
            painter.drawText(box, cell.align | Qt::AlignVCenter, cell.text);
        }
        return picture;
    }

    ReceiptLayout layout_;
    double contentMm_;
    int columns_;
    QByteArray bytes_;
};

}  // namespace

QImage QrPairRaster(const ProofCodes& codes, int widthDots, QString* error) {
    const QrPair pair = QrImages(codes.leftQr, codes.rightQr, error);
    if (pair.left.isNull()) return {};
    const QImage left = Cropped(pair.left);
    const QImage right = Cropped(pair.right);
    const int modules = left.width();
    const int module = std::min(kMaxModuleDots, (widthDots - kQrGapDots) / (2 * modules));
    if (module < 1) {
        *error = QStringLiteral("QR碼比紙寬 (%1點) 還寬").arg(widthDots);
        return {};
    }
    const int side = modules * module;
    const int start = (widthDots - 2 * side - kQrGapDots) / 2;
    QImage raster = WhiteImage(widthDots, side);
    QPainter painter(&raster);
    painter.drawImage(QRect(start, 0, side, side), left);
    painter.drawImage(QRect(start + side + kQrGapDots, 0, side, side), right);
    return raster;
}

QByteArray ReceiptProofBytes(const Proof& proof, const ReceiptLayout& layout, QString* error) {
    if (proof.paper != ProofPaper::Roll57) {
        *error = QStringLiteral("收據印表機只印5.7公分的證明聯, 請把證明聯紙張設為5.7公分");
        return {};
    }
    Job job(layout, ContentWidthMm(proof.paper));
    for (const ProofLine& line : proof.lines) {
        switch (line.kind) {
            case ProofLine::Kind::Text:
                job.text(line);
                break;
            case ProofLine::Kind::Rule:
                job.rule();
                break;
            case ProofLine::Kind::Barcode:
                if (!job.barcode(proof.codes.barcode, error)) return {};
                break;
            case ProofLine::Kind::QrCodes:
                if (!job.qrCodes(proof.codes, error)) return {};
                break;
            case ProofLine::Kind::StampBox:
                break;  // A4 only
        }
    }
    return job.finish();
}
