/*
 * Builds the labels, text boxes and buttons of a form, each placed in twips and owned by the
 * parent widget, which deletes it. Boxes and buttons also get an object name to be found by.
 */
#include "purchases/formparts.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "common/twips.h"

namespace FormParts {

QLabel* Label(QWidget* parent, const QString& text, int left, int top, int width,
              Qt::Alignment alignment) {
    auto* label = new QLabel(text, parent);
    // Callers choose only the horizontal side; the text is centred in the row's height.
    label->setAlignment(alignment | Qt::AlignVCenter);
    PlaceTwips(label, left, top, width, kRowHeight);
    return label;
}

QLineEdit* TextBox(QWidget* parent, const QString& name, int left, int top, int width, Box kind,
                   Qt::Alignment alignment) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setAlignment(alignment | Qt::AlignVCenter);
    if (kind == Box::ReadOnly) {
        box->setReadOnly(true);
        // Tab passes the box by, while a click still lets its text be selected and copied.
        box->setFocusPolicy(Qt::ClickFocus);
        QPalette palette = box->palette();
        palette.setColor(QPalette::Base, palette.color(QPalette::Window));
        box->setPalette(palette);
    }
    PlaceTwips(box, left, top, width, kRowHeight);
    return box;
}

QPushButton* Button(QWidget* parent, const QString& name, const QString& caption, int left, int top,
                    int width, int height) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    // In a dialog a button is auto-default unless told otherwise, and Enter in a text box would
    // press it.
    button->setAutoDefault(false);
    PlaceTwips(button, left, top, width, height);
    return button;
}

}  // namespace FormParts
