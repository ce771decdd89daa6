#pragma once

#include <QList>
#include <QString>
#include <utility>

// A message file read back: its root element and its leaf texts keyed "Parent/Element", in
// document order, repeated ones included; error says why the file could not be read whole.
struct MessageLeaves {
    QString root;
    QList<std::pair<QString, QString>> leaves;
    QString error;
    // The first leaf of the key; empty when there is none.
    QString value(const QString& key) const;
};

MessageLeaves ReadMessageLeaves(const QString& path);
