/*
 * Streams an XML file and collects element texts as "Parent/Element" pairs, using a stack of open
 * element names and one text buffer.
 */
#include "einvoice/messageleaves.h"

#include <QFile>
#include <QStringList>
#include <QXmlStreamReader>

QString MessageLeaves::value(const QString& key) const {
    for (const auto& [k, v] : leaves) {
        if (k == key) return v;
    }
    return {};
}

MessageLeaves ReadMessageLeaves(const QString& path) {
    MessageLeaves read;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        read.error = file.errorString();
        return read;
    }
    QXmlStreamReader xml(&file);
    QStringList stack;
    QString text;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (stack.isEmpty()) read.root = xml.name().toString();
            stack << xml.name().toString();
            text.clear();
        } else if (token == QXmlStreamReader::Characters) {
            // Appended, because the reader may deliver one element's text in several pieces.
            text += xml.text();
        } else if (token == QXmlStreamReader::EndElement) {
            // The root has no parent and gives no pair: `<A><B>x</B></A>` yields just "A/B" with
            // "x".
            if (stack.size() >= 2) {
                read.leaves.append({stack.at(stack.size() - 2) + u'/' + stack.last(), text});
            }
            stack.removeLast();
            text.clear();
        }
    }
    // Pairs read before the error stay in the result.
    if (xml.hasError()) read.error = xml.errorString();
    return read;
}
