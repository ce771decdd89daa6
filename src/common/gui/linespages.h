#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class QPagedPaintDevice;

// Plain lines of a slip (a close, a list) on A4 pages, in a fixed-width face, so that columns
// laid out with spaces stay in line.
void PaintLinesOnPages(QPagedPaintDevice& device, const QStringList& lines);
// The same as the bytes of a PDF file titled with the title.
QByteArray LinesAsPdf(const QString& title, const QStringList& lines);
