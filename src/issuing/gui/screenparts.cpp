/*
 * Supplies the fonts, palette colours, read-only boxes, sign icons and picture buttons of screens
 * laid out in twips. Colours are looked up in the application palette at the moment of the call,
 * so a colour a caller has kept does not follow a later palette change. The box helpers build on
 * one another: ReadOut starts from ReadOnlyBox, which starts from the shared TextBox, and ReadOut
 * then overrides part of what ReadOnlyBox set. UseControlFont reaches only children that exist
 * when it is called, so it belongs after the controls are built.
 */
#include "issuing/gui/screenparts.h"

#include <QApplication>
#include <QFont>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QToolButton>

#include "common/gui/twips.h"

namespace ScreenParts {

namespace {

QFont FontOf(const QStringList& families, int points) {
    QFont font;
    font.setFamilies(families);
    font.setPointSize(points);
    return font;
}

QPalette SystemPalette() {
    return QApplication::palette();
}

}  // namespace

QFont WindowFont() {
    return FontOf(
        {QStringLiteral("新細明體"), QStringLiteral("PMingLiU"), QStringLiteral("AR PL UMing TW")},
        9);
}

void UseControlFont(QWidget* window) {
    window->setFont(WindowFont());
    const QFont control = ControlFont();
    for (QWidget* child : window->findChildren<QWidget*>()) {
        // WA_SetFont marks a widget whose font was set explicitly, so a control given its own font
        // earlier keeps it. findChildren also descends into nested widgets.
        if (!child->testAttribute(Qt::WA_SetFont)) child->setFont(control);
    }
}

QColor TitleBarColour() {
    return SystemPalette().color(QPalette::Active, QPalette::Highlight);
}
QColor TitleTextColour() {
    return SystemPalette().color(QPalette::Active, QPalette::HighlightedText);
}
QColor ButtonFaceColour() {
    return SystemPalette().color(QPalette::Button);
}
QColor WindowColour() {
    return SystemPalette().color(QPalette::Base);
}
QColor WindowTextColour() {
    return SystemPalette().color(QPalette::Text);
}
QColor DarkShadowColour() {
    return SystemPalette().color(QPalette::Shadow);
}
QColor LightTextColour() {
    return SystemPalette().color(QPalette::Light);
}

QLineEdit* ReadOnlyBox(QWidget* parent, const QString& name, int left, int top, int width,
                       Qt::Alignment alignment) {
    QLineEdit* box = TextBox(parent, name, left, top, width);
    box->setReadOnly(true);
    // Tab passes it by; a click still lets the operator copy its text.
    box->setFocusPolicy(Qt::ClickFocus);
    box->setAlignment(alignment | Qt::AlignVCenter);
    return box;
}

QLineEdit* ReadOut(QWidget* parent, const QString& name, int left, int top, int width) {
    QLineEdit* box = ReadOnlyBox(parent, name, left, top, width);
    box->setFrame(false);
    box->setFocusPolicy(Qt::NoFocus);
    Paint(box, ButtonFaceColour(), WindowTextColour());
    // TextBox takes no height, so the read-out is placed again at the same spot to become
    // kTitleHeight high.
    PlaceTwips(box, left, top, width, kTitleHeight);
    return box;
}

QIcon SignIcon(QChar sign) {
    constexpr int kSize = 32;
    QPixmap pixmap(kSize, kSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // Whatever is not a plus is drawn as the red minus.
    const bool plus = sign == u'+';
    painter.setPen(QPen(plus ? QColor(0x2e, 0x8b, 0x3e) : QColor(0xc0, 0x39, 0x2b), 6,
                        Qt::SolidLine, Qt::RoundCap));
    // The bar runs from (6,16) to (26,16) and the plus adds (16,6) to (16,26). The margin of 6
    // leaves room for the round caps, which reach 3 pixels past the ends.
    painter.drawLine(6, kSize / 2, kSize - 6, kSize / 2);
    if (plus) painter.drawLine(kSize / 2, 6, kSize / 2, kSize - 6);
    return QIcon(pixmap);
}

QToolButton* PictureButton(QWidget* parent, const QString& name, const QString& icon,
                           const QString& toolTip, int left, int top, int size) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setToolTip(toolTip);
    button->setIcon(QIcon(QStringLiteral(":/icons/") + icon + QStringLiteral(".svg")));
    // The icon takes four fifths of the side: 480 twips in a button of 600.
    button->setIconSize(QSize(Twips(size * 4 / 5), Twips(size * 4 / 5)));
    PlaceTwips(button, left, top, size, size);
    return button;
}

}  // namespace ScreenParts
