#pragma once

#include <QString>

class QLineEdit;
class QPushButton;
class QWidget;

// Controls shared by the import and export windows, placed in twips.
namespace TransferParts {

// A button showing only a picture from the icon resources, its words in the tool tip.
QPushButton* PictureButton(QWidget* parent, const QString& name, const QString& icon,
                           const QString& toolTip, int left, int top, int size = 600);
// A read-only box for a folder or a count.
QLineEdit* ReadOnlyBox(QWidget* parent, const QString& name, int left, int top, int width);

}  // namespace TransferParts
