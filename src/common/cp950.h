#pragma once

#include <QByteArray>
#include <QString>

// Code page 950 (Traditional Chinese ANSI): every file and device write goes through here.
QByteArray Cp950Encode(const QString& text);
QString Cp950Decode(const QByteArray& bytes);
// Length of the text in code page 950: a Chinese character counts two bytes, ASCII one.
int Cp950Length(const QString& text);
