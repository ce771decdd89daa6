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

// Esc in the widget or below it closes its window, also where an embedded web page holds the
// focus and keeps the key to itself.
void CloseWindowOnEscape(QWidget* widget);

// The box a refusal is about: it takes the focus and a red frame, which goes as soon as the
// operator changes the box (types in it, ticks it, adds or removes a row).
void MarkAtFault(QWidget* box);
void ClearFaultMark(QWidget* box);
bool IsMarkedAtFault(const QWidget* box);

}  // namespace Controls
