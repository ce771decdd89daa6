#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <Qt>

#include "common/gui/controls.h"

class QIcon;
class QLabel;
class QLineEdit;
class QToolButton;
class QWidget;

// Controls of the invoice screen and the jump dialog, placed in twips, with the system colours
// the screen paints them in.
namespace ScreenParts {

using Controls::kBoxHeight;
using Controls::kTitleHeight;

// The fonts: "新細明體" 9 for the window and "Tahoma" 9 for its controls, each with fallbacks
// for systems without them.
QFont WindowFont();
using Controls::ControlFont;
// Gives every control below the window the control font.
void UseControlFont(QWidget* window);

// System colours.
QColor TitleBarColour();
QColor TitleTextColour();
QColor ButtonFaceColour();
QColor WindowColour();
QColor WindowTextColour();
QColor DarkShadowColour();
QColor LightTextColour();

using Controls::Paint;

using Controls::Label;
using Controls::TextBox;
// A read-only box that the operator does not type in.
QLineEdit* ReadOnlyBox(QWidget* parent, const QString& name, int left, int top, int width,
                       Qt::Alignment alignment = Qt::AlignLeft);
// A borderless read-out on the button-face colour.
QLineEdit* ReadOut(QWidget* parent, const QString& name, int left, int top, int width);
using Controls::TitleBox;
// A plus or minus sign for the add and delete buttons.
QIcon SignIcon(QChar sign);
// A square picture button with an icon of :/icons and a tool tip; its side in twips.
constexpr int kPictureButtonSize = 600;
QToolButton* PictureButton(QWidget* parent, const QString& name, const QString& icon,
                           const QString& toolTip, int left, int top,
                           int size = kPictureButtonSize);

}  // namespace ScreenParts
