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
    // One sort key per distinct name: a shop's lists repeat a few hundred names over thousands of
    // rows, and comparing keys costs far less than comparing through the collator every time.
    QHash<QString, QCollatorSortKey> keys;
    std::vector<std::pair<QCollatorSortKey, QStringList>> keyed;
    keyed.reserve(rows.size());
    for (QStringList& row : rows) {
        const QString& name = row.at(column);
        auto key = keys.constFind(name);
        if (key == keys.cend()) key = keys.insert(name, NameCollator().sortKey(name));
        keyed.emplace_back(*key, std::move(row));
    }
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first.compare(b.first) < 0; });
    for (qsizetype i = 0; i < rows.size(); ++i) rows[i] = std::move(keyed[i].second);
}
