#include "common/gui/inputhold.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace {

bool IsInput(QEvent::Type type) {
    switch (type) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Shortcut:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::InputMethod:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
        case QEvent::Drop:
            return true;
        default:
            return false;
    }
}

// The widget an event goes to, or for a shortcut the widget it belongs to.
QWidget* WidgetOf(QObject* receiver) {
    for (QObject* o = receiver; o; o = o->parent()) {
        if (auto* widget = qobject_cast<QWidget*>(o)) return widget;
    }
    return nullptr;
}

}  // namespace

InputHold::InputHold(QWidget* widget) : window_(widget->window()) {
    QApplication::setOverrideCursor(Qt::BusyCursor);
    qApp->installEventFilter(this);
}

InputHold::~InputHold() {
    qApp->removeEventFilter(this);
    QApplication::restoreOverrideCursor();
}

bool InputHold::eventFilter(QObject* watched, QEvent* event) {
    if (!window_) return false;
    if (event->type() == QEvent::Close && watched == window_) {
        event->ignore();
        return true;
    }
    if (!IsInput(event->type())) return false;
    const QWidget* widget = WidgetOf(watched);
    return widget && widget->window() == window_;
}
