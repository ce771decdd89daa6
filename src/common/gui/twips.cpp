/*
 * Converts lengths between twips and pixels at the primary screen's logical dpi, and places and
 * sizes widgets by them. The dpi is read again at each call, 96 standing in when there is no
 * screen.
 */
#include "common/gui/twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <cmath>

namespace {
double LogicalDpi() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->logicalDotsPerInch() : 96.0;
}
}  // namespace

int Twips(int twips) {
    return static_cast<int>(std::lround(twips / 15.0 * LogicalDpi() / 96.0));
}

int TwipsOf(int pixels) {
    // At 120 dpi 25 pixels give 300 twips, and Twips(300) gives 25 back.
    return static_cast<int>(std::lround(pixels * 15.0 * 96.0 / LogicalDpi()));
}

void PlaceTwips(QWidget* widget, int left, int top, int width, int height) {
    const int w = width < 0 ? widget->width() : Twips(width);
    const int h = height < 0 ? widget->sizeHint().height() : Twips(height);
    widget->setGeometry(Twips(left), Twips(top), w, h);
}

void SizeTwips(QWidget* widget, int width, int height) {
    widget->resize(Twips(width), Twips(height));
}
