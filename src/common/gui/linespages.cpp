#include "common/gui/linespages.h"

#include <QBuffer>
#include <QFontMetrics>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

namespace {

QFont SlipFont() {
    QFont font;
    font.setFamilies({QStringLiteral("Noto Sans Mono CJK TC"), QStringLiteral("AR PL UMing TW"),
                      QStringLiteral("MingLiU"), QStringLiteral("monospace")});
    font.setStyleHint(QFont::Monospace);
    font.setPointSize(11);
    return font;
}

}  // namespace

void PaintLinesOnPages(QPagedPaintDevice& device, const QStringList& lines) {
    QPainter painter(&device);
    painter.setFont(SlipFont());
    const QFontMetrics metrics(painter.font(), &device);
    const int step = metrics.lineSpacing();
    const int bottom = painter.viewport().height();
    int y = metrics.ascent();
    for (const QString& line : lines) {
        if (y > bottom) {
            device.newPage();
            y = metrics.ascent();
        }
        painter.drawText(0, y, line);
        y += step;
    }
}

QByteArray LinesAsPdf(const QString& title, const QStringList& lines) {
    QBuffer pdf;
    pdf.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&pdf);
        writer.setTitle(title);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                         QMarginsF(20, 20, 20, 20), QPageLayout::Millimeter));
        PaintLinesOnPages(writer, lines);
    }
    return pdf.data();
}
