/*
 * Builds a LIKE pattern for a contains search by escaping its special characters: 50% becomes
 * %50\%%.
 */
#include "issuing/lookuppattern.h"

QString ContainsPattern(const QString& text) {
    QString escaped;
    escaped.reserve(text.size() + 2);
    escaped += u'%';
    for (const QChar c : text) {
        if (c == u'%' || c == u'_' || c == kLikeEscape) escaped += kLikeEscape;
        escaped += c;
    }
    escaped += u'%';
    return escaped;
}
