#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

// Holds the operator's input to a window for as long as it lives, while an action of that window
// waits for a device, so that no key or click starts another action meanwhile: keys, shortcuts,
// clicks and the wheel are dropped and closing the window is refused. Painting, timers and other
// windows (a question the action asks) go on. The pointer shows that the program is busy.
class InputHold : public QObject {
  public:
    explicit InputHold(QWidget* widget);
    ~InputHold() override;
    InputHold(const InputHold&) = delete;
    InputHold& operator=(const InputHold&) = delete;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QPointer<QWidget> window_;
};
