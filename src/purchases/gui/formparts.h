#pragma once

#include <QString>
#include <Qt>

#include "common/gui/controls.h"

class QLineEdit;
class QPushButton;
class QWidget;

// Controls of the purchase and stock windows, placed in twips.
namespace FormParts {

constexpr int kRowHeight = Controls::kBoxHeight;
using Controls::Label;

enum class Box { Editable, ReadOnly };
QLineEdit* TextBox(QWidget* parent, const QString& name, int left, int top, int width,
                   Box kind = Box::Editable, Qt::Alignment alignment = Qt::AlignLeft);

// A button that Enter in a text box does not press.
QPushButton* Button(QWidget* parent, const QString& name, const QString& caption, int left, int top,
                    int width, int height = kRowHeight);

}  // namespace FormParts
