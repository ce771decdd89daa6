#include "common/collation.h"

#include <QCollator>
#include <QHash>
#include <QLocale>
#include <algorithm>
#include <utility>
#include <vector>

namespace {

const QCollator& NameCollator() {
    // One collator per thread: a collator is not meant to be shared between threads.
    thread_local const QCollator collator = [] {
        QCollator c(QLocale(QLocale::Chinese, QLocale::TraditionalChineseScript, QLocale::Taiwan));
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    return collator;
}

}  // namespace

int CompareNames(const QString& a, const QString& b) {
    return NameCollator().compare(a, b);
}

void SortByName(QList<QStringList>& rows, int column) {
    // Each distinct name is placed once through the collator, then every row goes to its name's
    // place in one pass, in the order it came: a shop's lists repeat a few hundred names over
    // thousands of rows, and comparing rows through the collator costs far more.
    QHash<QString, qsizetype> places;
    QStringList names;
    for (const QStringList& row : std::as_const(rows)) {
        if (!places.contains(row.at(column))) {
            places.insert(row.at(column), 0);
            names << row.at(column);
        }
    }
    std::stable_sort(names.begin(), names.end(),
                     [](const QString& a, const QString& b) { return CompareNames(a, b) < 0; });
    // Names the collator holds equal (by letter case) share a place.
    qsizetype place = -1;
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (i == 0 || CompareNames(names.at(i - 1), names.at(i)) != 0) ++place;
        places[names.at(i)] = place;
    }
    std::vector<qsizetype> starts(static_cast<std::size_t>(place + 2), 0);
    std::vector<qsizetype> rowPlaces;
    rowPlaces.reserve(static_cast<std::size_t>(rows.size()));
    for (const QStringList& row : std::as_const(rows)) {
        rowPlaces.push_back(places.value(row.at(column)));
        ++starts[static_cast<std::size_t>(rowPlaces.back() + 1)];
    }
    for (std::size_t i = 1; i < starts.size(); ++i) starts[i] += starts[i - 1];
    QList<QStringList> sorted(rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        sorted[starts[static_cast<std::size_t>(rowPlaces[static_cast<std::size_t>(i)])]++] =
            std::move(rows[i]);
    }
    rows = std::move(sorted);
}
