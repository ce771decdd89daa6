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

int Cp950Length(const QString& text) {
    return static_cast<int>(Cp950Encode(text).size());
}
