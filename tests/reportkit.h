#pragma once

// Helpers for the report windows' tests: boxes of sales rows and the controls of a window.
#include <QAbstractButton>
#include <QLineEdit>
#include <QtTest>

#include "common/gui/messagebox.h"
#include "common/gui/reportlist.h"
#include "common/roc.h"
#include "invoicescreen_testkit.h"

// A box of blank rows of the current book, numbers first .. first + count - 1, in one
// transaction.
inline void InsertBlankBox(const Context& context, long long first, int count) {
    Db db(context.books());
    Transaction transaction(db);
    for (int i = 0; i < count; ++i)
        InsertSale(context, EightDigit(first + i), QStringLiteral("空白"), {}, &db);
    transaction.commit();
}

// Makes a stored number issued with the status, amount and tax (and further columns).
inline void Issue(const Books& books, const QString& number, const QString& status, double untaxed,
                  double tax, QVariantMap more = {}) {
    more.insert(QStringLiteral("狀態"), status);
    more.insert(QStringLiteral("未稅"), untaxed);
    more.insert(QStringLiteral("稅金"), tax);
    more.insert(QStringLiteral("含稅"), untaxed + tax);
    if (!more.contains(QStringLiteral("發票日期"))) {
        more.insert(QStringLiteral("發票日期"), QStringLiteral("115-11-20"));
    }
    QStringList sets;
    QVariantList values;
    for (auto it = more.begin(); it != more.end(); ++it) {
        sets << it.key() + QStringLiteral(" = ?");
        values << it.value();
    }
    values << number;
    Db db(books);
    db.exec(QStringLiteral("UPDATE 銷項 SET %1 WHERE 發票八碼 = ?").arg(sets.join(u',')), values);
}

// The controls of a window by their names.
template <typename Window>
struct Controls {
    Window& window;
    QLineEdit* box(const char* name) const {
        auto* found = window.template findChild<QLineEdit*>(QString::fromLatin1(name));
        if (!found) qFatal("no box %s", name);
        return found;
    }
    QString text(const char* name) const { return box(name)->text(); }
    ReportList* list(const char* name) const {
        auto* found = window.template findChild<ReportList*>(QString::fromLatin1(name));
        if (!found) qFatal("no list %s", name);
        return found;
    }
    void click(const char* name) const {
        auto* found = window.template findChild<QAbstractButton*>(QString::fromLatin1(name));
        if (!found) qFatal("no button %s", name);
        QTest::mouseClick(found, Qt::LeftButton);
    }
};

inline QStringList ShownTexts() {
    QStringList texts;
    for (const MessageBox::Shown& s : MessageBox::takeShown()) texts << s.text;
    return texts;
}

inline int LogCount(const QStringList& lines, const QString& message) {
    int count = 0;
    for (const QString& line : lines) count += line.endsWith(u' ' + message);
    return count;
}
