#pragma once

#include <QChar>
#include <QString>

// The escape character of the lookups' LIKE patterns.
inline constexpr QChar kLikeEscape = u'\\';

// A LIKE pattern (with ESCAPE kLikeEscape) that matches every text containing the given text
// as typed: its "%", "_" and escape characters stand for themselves.
QString ContainsPattern(const QString& text);
