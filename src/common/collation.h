#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The order of names a Taiwanese reader expects: Chinese characters by their number of strokes
// (Traditional Chinese, Taiwan), Latin letters without regard to case. Lists and queries both use
// it, so a name sorts the same wherever it is shown. Negative, zero or positive as a < b, a == b,
// a > b.
int CompareNames(const QString& a, const QString& b);

// Sorts rows by the name in one column in that order; rows of equal names keep their order.
void SortByName(QList<QStringList>& rows, int column);
