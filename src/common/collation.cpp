#include "common/collation.h"

#include <QCollator>
#include <QLocale>

int CompareNames(const QString& a, const QString& b) {
    // One collator per thread: a collator is not meant to be shared between threads.
    thread_local const QCollator collator = [] {
        QCollator c(QLocale(QLocale::Chinese, QLocale::TraditionalChineseScript, QLocale::Taiwan));
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    return collator.compare(a, b);
}
