#pragma once

#include <QString>

// Whether the text holds a control character (tab, ESC, VT, NUL, a line break ...). Typed into a
// one-line box such a character is lost from a message, cuts the text short on a server or goes
// raw into the log.
bool HasControlCharacters(const QString& text);
// The refusal of such a text, naming its box ("作廢原因不可含有 Tab 或其他控制字元"); empty when
// it has none.
QString ControlCharacterRefusal(const QString& what, const QString& text);
