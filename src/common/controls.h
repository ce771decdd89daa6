#pragma once

#include <QString>
#include <Qt>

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

}  // namespace Controls
