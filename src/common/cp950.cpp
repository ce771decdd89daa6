/*
 * Converts text to and from code page 950 through Qt's codecs and finds the characters it cannot
 * hold. Each call builds its own converter, so no state passes between calls.
 */
#include "common/cp950.h"

#include <QStringDecoder>
#include <QStringEncoder>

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
    // Assigning to a QString runs the lazy decode; hasError means nothing before that.
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) return std::nullopt;
    return text;
}

int Cp950Length(const QString& text) {
    return static_cast<int>(Cp950Encode(text).size());
}

QString Cp950Unencodable(const QString& text) {
    QString missing;
    QStringEncoder encoder(kCodePage);
    for (qsizetype i = 0; i < text.size();) {
        // A surrogate pair, such as an emoji, is tested whole; a high surrogate ending the text
        // goes alone.
        const qsizetype length = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString character = text.mid(i, length);
        const QByteArray bytes = encoder.encode(character);
        // The encoder writes "?" for what it cannot map; a typed "?" maps to itself.
        if (encoder.hasError() || (bytes == "?" && character != QLatin1String("?"))) {
            if (!missing.contains(character)) missing += character;
            // The error flag stays set once raised, so a fresh encoder keeps later characters from
            // being reported too.
            encoder = QStringEncoder(kCodePage);
        }
        i += length;
    }
    return missing;
}

QString UnprintableRefusal(const QString& what, const QString& text) {
    const QString unprintable = Cp950Unencodable(text);
    if (unprintable.isEmpty()) return {};
    return what + QStringLiteral("有無法列印的字: ") + unprintable;
}
