#include "common/gui/statusicon.h"

#include <QColor>
#include <QList>
#include <QPainter>
#include <QPixmap>

namespace {

struct Look {
    QColor fill;
    QColor edge;
    bool crossed = false;
};

Look LookOf(const QString& status) {
    if (status == u"空白") return {Qt::white, QColor(0x60, 0x60, 0x60)};
    if (status == u"應稅") return {QColor(0x2e, 0x9d, 0x3a), QColor(0x1b, 0x5e, 0x20)};
    if (status == u"免稅") return {QColor(0x2f, 0x6f, 0xd6), QColor(0x1a, 0x3f, 0x80)};
    if (status == u"零稅") return {QColor(0xf0, 0xa0, 0x20), QColor(0x9a, 0x60, 0x00)};
    if (status == u"作廢") return {QColor(0xd3, 0x2f, 0x2f), QColor(0x8b, 0x10, 0x10), true};
    return {QColor(0xc8, 0xc8, 0xc8), QColor(0x90, 0x90, 0x90)};
}

QIcon Draw(const Look& look) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(look.edge, 1.2));
    painter.setBrush(look.fill);
    painter.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    if (look.crossed) {
        painter.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(5, 5), QPointF(11, 11));
        painter.drawLine(QPointF(11, 5), QPointF(5, 11));
    }
    painter.end();
    return QIcon(pixmap);
}

}  // namespace

const QStringList& InvoiceStatusWords() {
    static const QStringList words{QStringLiteral("空白"), QStringLiteral("作廢"),
                                   QStringLiteral("應稅"), QStringLiteral("免稅"),
                                   QStringLiteral("零稅")};
    return words;
}

QIcon InvoiceStatusIcon(const QString& status) {
    // Lists of many rows ask for the same six pictures again and again.
    static const QList<QIcon> icons = [] {
        QList<QIcon> drawn;
        for (const QString& word : InvoiceStatusWords()) drawn << Draw(LookOf(word));
        drawn << Draw(LookOf(QString()));
        return drawn;
    }();
    const qsizetype known = InvoiceStatusWords().indexOf(status);
    return icons.at(known < 0 ? icons.size() - 1 : known);
}
