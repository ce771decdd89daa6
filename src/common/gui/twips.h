#pragma once

class QWidget;

// Positions are given in twips: 15 twips are one pixel at 96 dpi, scaled by the screen's dpi.
int Twips(int twips);
// The reverse: a length in pixels as twips.
int TwipsOf(int pixels);
void PlaceTwips(QWidget* widget, int left, int top, int width = -1, int height = -1);
void SizeTwips(QWidget* widget, int width, int height);
