#include "common/collation.h"

#include <QCollator>
#include <QHash>
#include <QLocale>
#include <algorithm>
#include <numeric>
#include <utility>
#include <vector>

#include "common/perthread.h"

namespace {

const QCollator& NameCollator() {
    // One collator per thread: a collator is not meant to be shared between threads.
    return PerThread<QCollator>([] {
        QCollator c(QLocale(QLocale::Chinese, QLocale::TraditionalChineseScript, QLocale::Taiwan));
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    });
}

#ifdef Q_OS_WIN
// Windows sorts Chinese characters by strokes too, but puts Latin letters before them, where the
// Traditional Chinese order (and the server's) puts them after: 0 for digits and signs, 1 for
// Chinese characters, 2 for the letters of other scripts.
int Group(char32_t c) {
    const bool han = (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) ||
                     (c >= 0xF900 && c <= 0xFAFF) || (c >= 0x20000 && c <= 0x3FFFF);
    if (han) return 1;
    return QChar::isLetter(c) ? 2 : 0;
}
#endif

}  // namespace

int CompareNames(const QString& a, const QString& b) {
#ifdef Q_OS_WIN
    // The first character that differs (by more than letter case) decides between groups; within
    // a group the system's order does.
    const QList<uint> x = a.toCaseFolded().toUcs4();
    const QList<uint> y = b.toCaseFolded().toUcs4();
    qsizetype i = 0;
    while (i < x.size() && i < y.size() && x[i] == y[i]) ++i;
    if (i < x.size() && i < y.size()) {
        if (const int gx = Group(x[i]), gy = Group(y[i]); gx != gy) return gx < gy ? -1 : 1;
    }
#endif
    return NameCollator().compare(a, b);
}

void SortByName(QList<QStringList>& rows, int column) {
    // Each distinct name is placed once through the collator, then every row goes to its name's
    // place in one pass, in the order it came: a shop's lists repeat a few hundred names over
    // thousands of rows, and comparing rows through the collator costs far more. Rows read from
    // the books share one text per repeated name, so a text is first known by its storage; equal
    // texts stored apart meet in the second step.
    QHash<const QChar*, qsizetype> stored;
    QHash<QString, qsizetype> ids;
    QStringList names;
    std::vector<qsizetype> rowIds;
    rowIds.reserve(static_cast<std::size_t>(rows.size()));
    for (const QStringList& row : std::as_const(rows)) {
        const QString& name = row.at(column);
        auto found = stored.constFind(name.constData());
        if (found == stored.cend()) {
            auto id = ids.constFind(name);
            if (id == ids.cend()) {
                id = ids.insert(name, names.size());
                names << name;
            }
            found = stored.insert(name.constData(), id.value());
        }
        rowIds.push_back(found.value());
    }
    std::vector<qsizetype> order(static_cast<std::size_t>(names.size()));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&names](qsizetype a, qsizetype b) {
        return CompareNames(names.at(a), names.at(b)) < 0;
    });
    // Names the collator holds equal (by letter case) share a place.
    std::vector<qsizetype> places(order.size());
    qsizetype place = -1;
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (i == 0 || CompareNames(names.at(order[i - 1]), names.at(order[i])) != 0) ++place;
        places[static_cast<std::size_t>(order[i])] = place;
    }
    std::vector<qsizetype> starts(static_cast<std::size_t>(place + 2), 0);
    for (qsizetype& id : rowIds) {
        id = places[static_cast<std::size_t>(id)];
        ++starts[static_cast<std::size_t>(id + 1)];
    }
    for (std::size_t i = 1; i < starts.size(); ++i) starts[i] += starts[i - 1];
    // Each row's final index, then the rows swapped into place along the cycles.
    for (qsizetype& id : rowIds) id = starts[static_cast<std::size_t>(id)]++;
    for (std::size_t i = 0; i < rowIds.size(); ++i) {
        while (rowIds[i] != qsizetype(i)) {
            const std::size_t to = static_cast<std::size_t>(rowIds[i]);
            rows[qsizetype(i)].swap(rows[qsizetype(to)]);
            std::swap(rowIds[i], rowIds[to]);
        }
    }
}
