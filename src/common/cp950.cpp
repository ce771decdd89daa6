/*
 * Converts between QString and code page 950, through the system's own calls on Windows and Qt's
 * converters elsewhere. Both branches define the same four functions, and Cp950Length and
 * UnprintableRefusal at the end build on them. Cp950Encode gives no sign of a character it could
 * not map, so text that must survive unchanged has to go through Cp950Unencodable first.
 */
#include "common/cp950.h"

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <QStringDecoder>
#include <QStringEncoder>
#endif

#ifdef Q_OS_WIN
// Qt has this code page only through ICU, which the Windows build does without: there the
// system's own code page 950 is the one that files and devices of the shop use anyway.
namespace {
constexpr UINT kCodePage = 950;

// The bytes of the text; lossy tells whether a character had no code and became "?".
QByteArray Encode(const QString& text, bool* lossy) {
    if (lossy) *lossy = false;
    // WideCharToMultiByte treats a length of 0 as an error, so empty text is answered before the
    // call.
    if (text.isEmpty()) return {};
    const auto* wide = reinterpret_cast<LPCWCH>(text.utf16());
    const int length = static_cast<int>(text.size());
    // The first call, without a buffer, only measures. WC_NO_BEST_FIT_CHARS stops Windows from
    // swapping in a look-alike character, which would change the text without setting usedDefault.
    // Both calls need the same flags, or the size might not fit.
    const int size = WideCharToMultiByte(kCodePage, WC_NO_BEST_FIT_CHARS, wide, length, nullptr, 0,
                                         nullptr, nullptr);
    QByteArray bytes(size, Qt::Uninitialized);
    BOOL usedDefault = FALSE;
    WideCharToMultiByte(kCodePage, WC_NO_BEST_FIT_CHARS, wide, length, bytes.data(), size, nullptr,
                        &usedDefault);
    if (lossy) *lossy = usedDefault;
    return bytes;
}

std::optional<QString> Decode(const QByteArray& bytes, bool strict) {
    // Empty bytes are a valid empty text; passed on, they would make the call return 0 and look
    // like a failure.
    if (bytes.isEmpty()) return QString();
    // With this flag an invalid sequence makes the measuring call return 0, which becomes nullopt
    // below; without it bad bytes are replaced and decoding goes on.
    const DWORD flags = strict ? MB_ERR_INVALID_CHARS : 0;
    const int length = static_cast<int>(bytes.size());
    const int size = MultiByteToWideChar(kCodePage, flags, bytes.constData(), length, nullptr, 0);
    if (size == 0) return std::nullopt;
    QString text(size, Qt::Uninitialized);
    MultiByteToWideChar(kCodePage, flags, bytes.constData(), length,
                        reinterpret_cast<LPWSTR>(text.data()), size);
    return text;
}
}  // namespace

QByteArray Cp950Encode(const QString& text) {
    return Encode(text, nullptr);
}

QString Cp950Decode(const QByteArray& bytes) {
    return Decode(bytes, false).value_or(QString());
}

std::optional<QString> Cp950DecodeStrict(const QByteArray& bytes) {
    return Decode(bytes, true);
}

QString Cp950Unencodable(const QString& text) {
    QString missing;
    for (qsizetype i = 0; i < text.size();) {
        // A character beyond U+FFFF takes two QChars; they are tested together, so an emoji is
        // reported whole and not as two halves.
        const qsizetype length = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString character = text.mid(i, length);
        bool lossy = false;
        Encode(character, &lossy);
        if (lossy && !missing.contains(character)) missing += character;
        i += length;
    }
    return missing;
}
#else
namespace {
constexpr const char* kCodePage = "windows-950";
}

QByteArray Cp950Encode(const QString& text) {
    QStringEncoder encoder(kCodePage);
    return encoder.encode(text);
}

QString Cp950Decode(const QByteArray& bytes) {
    QStringDecoder decoder(kCodePage);
    return decoder.decode(bytes);
}

std::optional<QString> Cp950DecodeStrict(const QByteArray& bytes) {
    QStringDecoder decoder(kCodePage);
    QString text = decoder.decode(bytes);
    // The decoder puts replacement characters in the text and goes on, so only hasError tells that
    // the bytes were not all valid.
    if (decoder.hasError()) return std::nullopt;
    return text;
}

QString Cp950Unencodable(const QString& text) {
    QString missing;
    QStringEncoder encoder(kCodePage);
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype length = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString character = text.mid(i, length);
        const QByteArray bytes = encoder.encode(character);
        // The encoder writes "?" for what it cannot map; a typed "?" maps to itself.
        if (encoder.hasError() || (bytes == "?" && character != QLatin1String("?"))) {
            if (!missing.contains(character)) missing += character;
            // A fresh encoder starts without the error, which would otherwise be held against the
            // characters that follow.
            encoder = QStringEncoder(kCodePage);
        }
        i += length;
    }
    return missing;
}

#endif

int Cp950Length(const QString& text) {
    // For example, "品名A" gives 2 + 2 + 1 = 5.
    return static_cast<int>(Cp950Encode(text).size());
}

QString UnprintableRefusal(const QString& what, const QString& text) {
    const QString unprintable = Cp950Unencodable(text);
    if (unprintable.isEmpty()) return {};
    return what + QStringLiteral("有無法列印的字: ") + unprintable;
}
