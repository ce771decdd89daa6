#pragma once

#include <QFont>
#include <QString>
#include <Qt>

class QColor;
class QLabel;
class QLineEdit;
class QWidget;

// Plain controls placed in twips, shared by every window.
namespace Controls {

// The height of a one-line box or label.
constexpr int kBoxHeight = 330;

QLabel* Label(QWidget* parent, const QString& text, int left, int top, int width,
              Qt::Alignment alignment = Qt::AlignLeft);
QLineEdit* TextBox(QWidget* parent, const QString& name, int left, int top, int width);

// "Tahoma" for the controls, with fallbacks for systems without it.
QFont ControlFont(int points = 9);
// Background and text colours of a box.
void Paint(QWidget* box, const QColor& background, const QColor& text);
constexpr int kTitleHeight = 300;
// A centred caption over a box, on the title-bar colour.
QLineEdit* TitleBox(QWidget* parent, const QString& text, int left, int top, int width);

}  // namespace Controls
