/*
 * Finds control characters by their Unicode category, which also takes in DEL and U+0080 to
 * U+009F, and words the refusal.
 */
#include "common/controlchars.h"

#include <algorithm>

bool HasControlCharacters(const QString& text) {
    return std::any_of(text.cbegin(), text.cend(),
                       [](QChar c) { return c.category() == QChar::Other_Control; });
}

QString ControlCharacterRefusal(const QString& what, const QString& text) {
    if (!HasControlCharacters(text)) return {};
    return what + QStringLiteral("不可含有 Tab 或其他控制字元");
}
