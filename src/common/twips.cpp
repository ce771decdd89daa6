/*
 * Scales twips to pixels by the primary screen's logical dpi for placing and sizing widgets.
 */
#include "common/twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <cmath>

int Twips(int twips) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInch() : 96.0;
    return static_cast<int>(std::lround(twips / 15.0 * dpi / 96.0));
}

void PlaceTwips(QWidget* widget, int left, int top, int width, int height) {
    // The two fallbacks differ: a negative width keeps the widget's present width, a negative
    // height takes the height of its size hint.
    const int w = width < 0 ? widget->width() : Twips(width);
    const int h = height < 0 ? widget->sizeHint().height() : Twips(height);
    widget->setGeometry(Twips(left), Twips(top), w, h);
}

void SizeTwips(QWidget* widget, int width, int height) {
    widget->resize(Twips(width), Twips(height));
}
