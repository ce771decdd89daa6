/*
 * Builds the texts of an invoice's barcode and two QR codes and turns such texts into images.
 * MakeProofCodes puts the encrypted verification block and the invoice header into the left QR
 * text, then shares whole items between the two under a byte budget. Code39Image and QrImages take
 * finished texts, so they can run without the key. Functions that can fail return an empty or null
 * result and write the reason through the error pointer, which must not be null.
 */
#include "einvoice/proofcodes.h"

#include <openssl/evp.h>
#include <zint.h>

#include <QRegularExpression>
#include <algorithm>
#include <memory>

#include "einvoice/consumer.h"
#include "einvoice/migfields.h"

namespace {

// Lowercase hexadecimal, so 3569 becomes df1 behind its padding zeros. The width is a minimum: a
// larger amount keeps all its digits and lengthens the field.
QString Hex(long long amount) {
    return QStringLiteral("%1").arg(amount, ProofCode::kHexAmountWidth, 16, QLatin1Char('0'));
}

// The ROC year is the Gregorian year less 1911, padded to three digits: 2026-03-16 gives
// "1150316".
QString RocYearMonthDay(const QDate& date) {
    return QStringLiteral("%1").arg(date.year() - 1911, 3, 10, QLatin1Char('0')) +
           date.toString(QStringLiteral("MMdd"));
}

// Only the consumer placeholder is swapped for the QR code's own form; a real buyer identifier
// passes through unchanged.
QString QrBan(const QString& identifier) {
    return identifier == Mig::kConsumerBan ? QString::fromUtf16(ProofCode::kQrConsumerBan)
                                           : identifier;
}

// name:quantity:unit price of each item, in order.
QStringList ItemFields(const EInvoice& invoice) {
    // Each item is one list element with its separators already inside, so the split between the
    // codes can't cut through an item.
    QStringList fields;
    for (const EInvoiceItem& item : invoice.items) {
        fields << item.description + ProofCode::kSeparator + MessageDecimal(item.quantity) +
                      ProofCode::kSeparator + MessageDecimal(item.unitPrice);
    }
    return fields;
}

// The budget counts encoded bytes, not characters: a common Chinese character takes three bytes in
// UTF-8.
int Utf8Length(const QString& text) {
    return static_cast<int>(text.toUtf8().size());
}

using Symbol = std::unique_ptr<zint_symbol, decltype(&ZBarcode_Delete)>;

// The returned pointer owns the symbol and frees it through ZBarcode_Delete, along with the bitmap
// and error text it holds.
Symbol NewSymbol(int symbology) {
    Symbol symbol(ZBarcode_Create(), &ZBarcode_Delete);
    symbol->symbology = symbology;
    symbol->input_mode = DATA_MODE;  // the bytes as given: UTF-8 stays UTF-8
    symbol->show_hrt = 0;
    symbol->scale = 0.5f;  // one pixel per module
    symbol->output_options = BARCODE_QUIET_ZONES;
    return symbol;
}

bool Encode(zint_symbol* symbol, const QByteArray& bytes, QString* error) {
    const int result = ZBarcode_Encode(
        symbol, reinterpret_cast<const unsigned char*>(bytes.constData()), int(bytes.size()));
    // Codes below ZINT_ERROR are warnings: the symbol was still made, so they count as success.
    if (result >= ZINT_ERROR) {
        *error = QStringLiteral("條碼無法產生: ") + QString::fromLatin1(symbol->errtxt);
        return false;
    }
    return true;
}

QImage Rendered(zint_symbol* symbol, QString* error) {
    if (ZBarcode_Buffer(symbol, 0) >= ZINT_ERROR) {
        *error = QStringLiteral("條碼無法產生: ") + QString::fromLatin1(symbol->errtxt);
        return {};
    }
    // The three-byte stride is passed because QImage otherwise expects rows aligned to four bytes.
    // The constructor only wraps zint's buffer, so copy() is needed for the image to outlive the
    // symbol.
    return QImage(symbol->bitmap, symbol->bitmap_width, symbol->bitmap_height,
                  symbol->bitmap_width * 3, QImage::Format_RGB888)
        .copy();
}

// The smallest QR version that holds the text at level L.
int QrVersionFor(const QByteArray& bytes, QString* error) {
    // No version is set, so zint picks the size itself. A QR code is 17 + 4 × version modules
    // wide, so a width of 29 means version 3. Zero is free to signal failure because versions
    // start at 1.
    Symbol symbol = NewSymbol(BARCODE_QRCODE);
    symbol->option_1 = ProofCode::kQrEccLevelL;
    if (!Encode(symbol.get(), bytes, error)) return 0;
    return (symbol->width - 17) / 4;
}

QImage QrImage(const QByteArray& bytes, int version, QString* error) {
    Symbol symbol = NewSymbol(BARCODE_QRCODE);
    symbol->option_1 = ProofCode::kQrEccLevelL;
    // Fixes the version rather than letting zint choose, which is how two texts of different
    // length get equal sizes. It must be at least what QrVersionFor found for these bytes.
    symbol->option_2 = version;
    if (!Encode(symbol.get(), bytes, error)) return {};
    return Rendered(symbol.get(), error);
}

}  // namespace

bool IsValidQrKey(const QString& keyHex) {
    // Anchored at both ends, so a longer string that merely contains enough hex digits doesn't
    // match.
    static const QRegularExpression hex(QRegularExpression::anchoredPattern(
        QStringLiteral("[0-9A-Fa-f]{%1}").arg(ProofCode::kAesKeyHexDigits)));
    return hex.match(keyHex).hasMatch();
}

QString QrVerificationBlock(const QString& keyHex, const QString& invoiceNumber,
                            const QString& randomCode, QString* error) {
    if (!IsValidQrKey(keyHex)) {
        *error =
            QStringLiteral("QR碼加密金鑰必須是%1個16進位數字").arg(ProofCode::kAesKeyHexDigits);
        return {};
    }
    const QByteArray key = QByteArray::fromHex(keyHex.toLatin1());
    const QByteArray iv = QByteArray::fromBase64(ProofCode::kAesIvBase64);
    const QByteArray plain = (invoiceNumber + randomCode).toUtf8();
    // Padding can lengthen the output by up to one block, hence the extra room. A ten-character
    // number with a four-character random code is 14 bytes, padded to 16, which Base64 turns into
    // 24 characters.
    QByteArray cipher(plain.size() + EVP_MAX_BLOCK_LENGTH, '\0');
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(EVP_CIPHER_CTX_new(),
                                                                            &EVP_CIPHER_CTX_free);
    auto* out = reinterpret_cast<unsigned char*>(cipher.data());
    int written = 0;
    int last = 0;
    // The chain stops at the first step that fails. The final step writes the padded last block
    // directly after the bytes already written, so the order can't change.
    if (!context ||
        EVP_EncryptInit_ex(context.get(), EVP_aes_128_cbc(), nullptr,
                           reinterpret_cast<const unsigned char*>(key.constData()),
                           reinterpret_cast<const unsigned char*>(iv.constData())) != 1 ||
        EVP_EncryptUpdate(context.get(), out, &written,
                          reinterpret_cast<const unsigned char*>(plain.constData()),
                          int(plain.size())) != 1 ||
        EVP_EncryptFinal_ex(context.get(), out + written, &last) != 1) {
        *error = QStringLiteral("QR碼驗證資訊無法加密");
        return {};
    }
    // Drops the unused tail of the buffer; left in, it would be encoded as part of the block.
    cipher.truncate(written + last);
    return QString::fromLatin1(cipher.toBase64());
}

QString ProofPeriodCode(const QDate& date) {
    // Periods span two months and are named by the even one: March gives 04, December stays 12. An
    // odd month is at most 11, so adding one never leaves the year.
    const int evenMonth = date.month() % 2 == 0 ? date.month() : date.month() + 1;
    return QStringLiteral("%1%2")
        .arg(date.year() - 1911, 3, 10, QLatin1Char('0'))
        .arg(evenMonth, 2, 10, QLatin1Char('0'));
}

ProofCodes MakeProofCodes(const EInvoice& invoice, const QString& keyHex, QString* error) {
    const QString block = QrVerificationBlock(keyHex, invoice.number, invoice.randomCode, error);
    // Padding makes a successful block non-empty, so an empty one always means failure, with the
    // reason already set.
    if (block.isEmpty()) return {};
    const QDate date = invoice.issued.date();
    // These fields are joined without separators, so a reader finds them by position; their order
    // and widths are part of the format.
    const QString head = invoice.number + RocYearMonthDay(date) + invoice.randomCode +
                         Hex(QrSalesAmount(invoice)) + Hex(invoice.totalAmount) +
                         QrBan(invoice.buyer.identifier) + invoice.seller.identifier + block;

    // Whole items go into the left code while it stays within its budget, the rest into the
    // right one; items that fit neither are left out and the recorded count says so.
    const QStringList items = ItemFields(invoice);
    const QString total = QString::number(items.size());
    // count: items recorded in both codes; the total stands in while the split is decided, as
    // the count never has more digits.
    const auto leftWith = [&](qsizetype inLeft, const QString& count) {
        QStringList fields{head, QString::fromUtf16(ProofCode::kSellerAreaUnused), count, total,
                           QString::fromUtf16(ProofCode::kUtf8Flag)};
        fields += items.mid(0, inLeft);
        return fields.join(ProofCode::kSeparator);
    };
    qsizetype inLeft = 0;
    // Measures the complete text with one more item each time, so header and separators count too.
    // It stops at the first item that doesn't fit, which keeps the items in invoice order.
    while (inLeft < items.size() &&
           Utf8Length(leftWith(inLeft + 1, total)) <= ProofCode::kQrByteBudget)
        ++inLeft;
    const auto rightWith = [&](qsizetype count) {
        return QString::fromUtf16(ProofCode::kRightQrStart) +
               items.mid(inLeft, count).join(ProofCode::kSeparator);
    };
    qsizetype inRight = 0;
    // Continues from the first item the left code didn't take. With none remaining, the right text
    // is just its start marker.
    while (inLeft + inRight < items.size() &&
           Utf8Length(rightWith(inRight + 1)) <= ProofCode::kQrByteBudget)
        ++inRight;

    ProofCodes codes;
    codes.barcode = ProofPeriodCode(date) + invoice.number + invoice.randomCode;
    codes.leftQr = leftWith(inLeft, QString::number(inLeft + inRight));
    codes.rightQr = rightWith(inRight);
    return codes;
}

QImage Code39Image(const QString& text, QString* error) {
    Symbol symbol = NewSymbol(BARCODE_CODE39);
    symbol->height = 40;
    if (!Encode(symbol.get(), text.toLatin1(), error)) return {};
    return Rendered(symbol.get(), error);
}

QrPair QrImages(const QString& leftText, const QString& rightText, QString* error) {
    const QByteArray left = leftText.toUtf8();
    const QByteArray right = rightText.toUtf8();
    const int leftVersion = QrVersionFor(left, error);
    // The right text is tried only once the left one encodes, so the left code's error isn't
    // overwritten.
    const int rightVersion = leftVersion ? QrVersionFor(right, error) : 0;
    if (!leftVersion || !rightVersion) return {};
    // The larger need wins for both: if the left needs version 8 and the right 5, both are drawn
    // at 8 or at the minimum, whichever is higher.
    const int version = std::max({ProofCode::kMinQrVersion, leftVersion, rightVersion});
    QrPair pair{QrImage(left, version, error), QrImage(right, version, error)};
    if (pair.left.isNull() || pair.right.isNull()) return {};
    return pair;
}
