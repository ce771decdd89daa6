/*
 * Builds text boxes and buttons on a parent widget, which owns and deletes them. A text box starts
 * as the shared control and gets its alignment and read-only look here.
 */
#include "purchases/gui/formparts.h"

#include <QLineEdit>
#include <QPushButton>

#include "common/gui/twips.h"

namespace FormParts {

QLineEdit* TextBox(QWidget* parent, const QString& name, int left, int top, int width, Box kind,
                   Qt::Alignment alignment) {
    QLineEdit* box = Controls::TextBox(parent, name, left, top, width);
    box->setAlignment(alignment | Qt::AlignVCenter);
    if (kind == Box::ReadOnly) {
        box->setReadOnly(true);
        // Focus by click only: Tab goes on to the next editable box, yet the text can be copied.
        box->setFocusPolicy(Qt::ClickFocus);
        QPalette palette = box->palette();
        // The window's own colour as background tells the operator that nothing can be typed here.
        palette.setColor(QPalette::Base, palette.color(QPalette::Window));
        box->setPalette(palette);
    }
    return box;
}

QPushButton* Button(QWidget* parent, const QString& name, const QString& caption, int left, int top,
                    int width, int height) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    PlaceTwips(button, left, top, width, height);
    return button;
}

}  // namespace FormParts
