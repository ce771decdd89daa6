#include "common/controls.h"

#include <QLabel>
#include <QLineEdit>

#include "common/twips.h"

namespace Controls {

QLabel* Label(QWidget* parent, const QString& text, int left, int top, int width,
              Qt::Alignment alignment) {
    auto* label = new QLabel(text, parent);
    label->setAlignment(alignment | Qt::AlignVCenter);
    PlaceTwips(label, left, top, width, kBoxHeight);
    return label;
}

QLineEdit* TextBox(QWidget* parent, const QString& name, int left, int top, int width) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    PlaceTwips(box, left, top, width, kBoxHeight);
    return box;
}

}  // namespace Controls
