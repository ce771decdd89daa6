#include "common/gui/controls.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPalette>
#include <QTimer>

#include "common/gui/twips.h"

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

QFont ControlFont(int points) {
    // Latin text in a sans face, Chinese in the Ming face of Taiwan.
    QFont font;
    font.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("Nimbus Sans"),
                      QStringLiteral("DejaVu Sans"), QStringLiteral("AR PL UMing TW")});
    font.setPointSize(points);
    return font;
}

void Paint(QWidget* box, const QColor& background, const QColor& text) {
    QPalette palette = box->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Base, background);
        palette.setColor(group, QPalette::Text, text);
    }
    box->setPalette(palette);
}

QLineEdit* TitleBox(QWidget* parent, const QString& text, int left, int top, int width) {
    auto* box = new QLineEdit(text, parent);
    box->setReadOnly(true);
    box->setFocusPolicy(Qt::NoFocus);
    box->setAlignment(Qt::AlignCenter);
    const QPalette system = QApplication::palette();
    Paint(box, system.color(QPalette::Active, QPalette::Highlight),
          system.color(QPalette::Active, QPalette::HighlightedText));
    PlaceTwips(box, left, top, width, kTitleHeight);
    return box;
}

namespace {

// Closes the scope's window on Esc. It listens before the focus widget does: an embedded web
// page claims Esc for itself and no shortcut would see it.
class EscapeCloser : public QObject {
  public:
    explicit EscapeCloser(QWidget* scope) : QObject(scope), scope_(scope) {
        QApplication::instance()->installEventFilter(this);
    }

    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::ShortcutOverride ||
            static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape) {
            return false;
        }
        // The page's own item inside the focus widget gets the event: judge by the focus widget.
        const QWidget* focus = QApplication::focusWidget();
        if (!focus || !scope_->isAncestorOf(focus)) return false;
        event->accept();
        QTimer::singleShot(0, scope_->window(), &QWidget::close);
        return true;
    }

  private:
    QWidget* scope_;
};

}  // namespace

void CloseWindowOnEscape(QWidget* widget) {
    new EscapeCloser(widget);
}

namespace {

// The box's property that holds the frame drawn over it while it is at fault.
const char* const kFaultMark = "atFault";

// The red frame of a box at fault, drawn over the box by a child of its own: the box keeps its
// palette and style, so its text reads as before in every colour the screen paints it.
class FaultFrame : public QWidget {
  public:
    explicit FaultFrame(QWidget* box) : QWidget(box) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        setGeometry(box->rect());
        box->installEventFilter(this);
        raise();
        show();
    }

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
        return false;
    }
    void paintEvent(QPaintEvent*) override {
        constexpr int kWidth = 2;
        QPainter painter(this);
        painter.setPen(
            QPen(QColor(0xd0, 0, 0), kWidth, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        painter.drawRect(
            QRectF(rect()).adjusted(kWidth / 2.0, kWidth / 2.0, -kWidth / 2.0, -kWidth / 2.0));
    }
};

// Connects the box's own change signals to clearing its mark, once.
void ClearWhenChanged(QWidget* box) {
    const auto clear = [box] { ClearFaultMark(box); };
    const Qt::ConnectionType once = Qt::SingleShotConnection;
    if (auto* edit = qobject_cast<QLineEdit*>(box)) {
        QObject::connect(edit, &QLineEdit::textEdited, box, clear, once);
    } else if (auto* button = qobject_cast<QAbstractButton*>(box)) {
        QObject::connect(button, &QAbstractButton::toggled, box, clear, once);
    } else if (auto* combo = qobject_cast<QComboBox*>(box)) {
        QObject::connect(combo, &QComboBox::activated, box, clear, once);
    } else if (auto* view = qobject_cast<QAbstractItemView*>(box); view && view->model()) {
        QObject::connect(view->model(), &QAbstractItemModel::rowsInserted, box, clear, once);
        QObject::connect(view->model(), &QAbstractItemModel::rowsRemoved, box, clear, once);
    }
}

QWidget* FaultFrameOf(const QWidget* box) {
    return box->property(kFaultMark).value<QWidget*>();
}

}  // namespace

void MarkAtFault(QWidget* box) {
    if (!IsMarkedAtFault(box)) {
        box->setProperty(kFaultMark, QVariant::fromValue<QWidget*>(new FaultFrame(box)));
        ClearWhenChanged(box);
    }
    box->setFocus(Qt::OtherFocusReason);
}

void ClearFaultMark(QWidget* box) {
    delete FaultFrameOf(box);
    box->setProperty(kFaultMark, QVariant());
}

bool IsMarkedAtFault(const QWidget* box) {
    return FaultFrameOf(box) != nullptr;
}

}  // namespace Controls
