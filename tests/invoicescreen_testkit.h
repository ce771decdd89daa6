#pragma once

// Helpers for the invoice screen's tests: sales rows in the database and the screen's controls.
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVariantMap>
#include <QtTest>
#include <optional>

#include "common/gui/reportlist.h"
#include "core/settings.h"
#include "db/database.h"
#include "db/schema.h"
#include "fixture.h"
#include "issuing/gui/invoicescreen.h"

// Inserts one 銷項 row of the current book (year, period and track of the context's settings) in
// its books with the given number and status; further columns override or add to these. Many rows
// go faster through one connection and transaction of the caller's.
inline void InsertSale(const Context& context, const QString& number, const QString& status,
                       const QVariantMap& columns = {}, Db* into = nullptr) {
    const AppSettingsRecord& s = context.settings();
    QVariantMap row{{QStringLiteral("年度"), s.CurrentYear},
                    {QStringLiteral("月份"), s.CurrentPeriod},
                    {QStringLiteral("字軌"), s.CurrentTrack},
                    {QStringLiteral("發票八碼"), number},
                    {QStringLiteral("狀態"), status}};
    for (auto it = columns.begin(); it != columns.end(); ++it) row.insert(it.key(), it.value());
    std::optional<Db> own;
    Db& db = into ? *into : own.emplace(context.books());
    db.exec(QStringLiteral("INSERT INTO 銷項 (%1) VALUES (%2)")
                .arg(ColumnList(row.keys()), Placeholders(row.size())),
            row.values());
}

// The controls of a constructed invoice screen by their names.
struct ScreenControls {
    InvoiceScreen& screen;

    QLineEdit* box(const char* name) const {
        auto* found = screen.findChild<QLineEdit*>(QString::fromLatin1(name));
        if (!found) qFatal("no box %s", name);
        return found;
    }
    QString text(const char* name) const { return box(name)->text(); }
    QAbstractButton* button(const char* name) const {
        auto* found = screen.findChild<QAbstractButton*>(QString::fromLatin1(name));
        if (!found) qFatal("no button %s", name);
        return found;
    }
    QCheckBox* check(const char* name) const { return qobject_cast<QCheckBox*>(button(name)); }
    ReportList* list(const char* name) const {
        return screen.findChild<ReportList*>(QString::fromLatin1(name));
    }
    ReportList* items() const { return list("ListView1"); }
    QComboBox* taxType() const { return screen.findChild<QComboBox*>(QStringLiteral("Combo1")); }
    QPlainTextEdit* logBox() const {
        return screen.findChild<QPlainTextEdit*>(QStringLiteral("Text10"));
    }
    QStringList logBoxLines() const {
        QStringList lines = logBox()->toPlainText().split(u'\n');
        if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
        return lines;
    }
    // The message part of the log box's last line (after date, time and invoice label).
    QString lastLoggedMessage() const {
        const QString line = logBoxLines().value(logBoxLines().size() - 1);
        return LoggedMessage(line, screen.context());
    }
    QStringList loggedMessagesSince(int lineCount) const {
        QStringList messages;
        const QStringList lines = logBoxLines();
        for (int i = lineCount; i < lines.size(); ++i)
            messages << LoggedMessage(lines.at(i), screen.context());
        return messages;
    }
    void type(const char* name, const QString& text) const { box(name)->setText(text); }
    // Types one item into the entry boxes and adds it.
    bool addItem(const QString& name, const QString& quantity, const QString& price,
                 const QString& cost) const {
        type("Text21", name);
        type("Text8", quantity);
        type("Text9", price);
        type("Text28", cost);
        return screen.AddInvoiceItem();
    }
};
