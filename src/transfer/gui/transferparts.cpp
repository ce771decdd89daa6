/*
 * Makes the ready-set controls of the transfer windows: a button that shows a picture and a box
 * that shows text but takes no typing.
 */
#include "transfer/gui/transferparts.h"

#include <QIcon>
#include <QLineEdit>
#include <QPushButton>

#include "common/gui/controls.h"
#include "common/gui/twips.h"

namespace TransferParts {

QPushButton* PictureButton(QWidget* parent, const QString& name, const QString& icon,
                           const QString& toolTip, int left, int top, int size) {
    auto* button = new QPushButton(parent);
    button->setObjectName(name);
    button->setToolTip(toolTip);
    button->setIcon(QIcon(QStringLiteral(":/icons/%1.svg").arg(icon)));
    // The picture takes two thirds of the button: 600 twips give 400.
    button->setIconSize(QSize(Twips(size * 2 / 3), Twips(size * 2 / 3)));
    // In a dialog, Enter could otherwise press this button.
    button->setAutoDefault(false);
    PlaceTwips(button, left, top, size, size);
    return button;
}

QLineEdit* ReadOnlyBox(QWidget* parent, const QString& name, int left, int top, int width) {
    QLineEdit* box = Controls::TextBox(parent, name, left, top, width);
    box->setReadOnly(true);
    return box;
}

}  // namespace TransferParts
