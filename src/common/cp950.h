#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// Code page 950 (Traditional Chinese ANSI): every file and device write goes through here.
QByteArray Cp950Encode(const QString& text);
QString Cp950Decode(const QByteArray& bytes);
// The text of bytes that are all valid code page 950; nothing when any byte sequence is not.
std::optional<QString> Cp950DecodeStrict(const QByteArray& bytes);
// The most a printed text may take in code page 950: an invoice's header, customer, item and
// remark lines, and a purchase item's name.
inline constexpr int kPrintedTextBytes = 34;
// Length of the text in code page 950: a Chinese character counts two bytes, ASCII one.
int Cp950Length(const QString& text);
// The distinct characters of the text that code page 950 cannot hold, in order of appearance;
// empty when all of it can be written.
QString Cp950Unencodable(const QString& text);
// The refusal of a text with such characters, naming them ("品名有無法列印的字: 😀"); empty when
// the text can be written.
QString UnprintableRefusal(const QString& what, const QString& text);
