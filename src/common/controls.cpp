/*
 * Builds labels, edit boxes and title boxes as children of the given parent, which then owns them,
 * and places each one through PlaceTwips.
 */
#include "common/controls.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>

#include "common/twips.h"

namespace Controls {

QLabel* Label(QWidget* parent, const QString& text, int left, int top, int width,
              Qt::Alignment alignment) {
    auto* label = new QLabel(text, parent);
    // Vertical centring is added here, so callers pass the horizontal alignment only.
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

QFont ControlFont(int points) {
    // Latin text in a sans face, Chinese in the Ming face of Taiwan.
    QFont font;
    // The order matters: a character the first family lacks is looked for in the ones after it.
    font.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("Nimbus Sans"),
                      QStringLiteral("DejaVu Sans"), QStringLiteral("AR PL UMing TW")});
    font.setPointSize(points);
    return font;
}

void Paint(QWidget* box, const QColor& background, const QColor& text) {
    QPalette palette = box->palette();
    // The disabled group is left alone, so a disabled box keeps its usual greyed look.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Base, background);
        palette.setColor(group, QPalette::Text, text);
    }
    box->setPalette(palette);
}

QLineEdit* TitleBox(QWidget* parent, const QString& text, int left, int top, int width) {
    auto* box = new QLineEdit(text, parent);
    box->setReadOnly(true);
    // A read-only box would still take the focus by Tab or click; this keeps a caption out of the
    // tab order.
    box->setFocusPolicy(Qt::NoFocus);
    box->setAlignment(Qt::AlignCenter);
    const QPalette system = QApplication::palette();
    // Paint gives the active highlight colours to the inactive group too, so the caption doesn't
    // fade when its window loses the focus.
    Paint(box, system.color(QPalette::Active, QPalette::Highlight),
          system.color(QPalette::Active, QPalette::HighlightedText));
    PlaceTwips(box, left, top, width, kTitleHeight);
    return box;
}

}  // namespace Controls
