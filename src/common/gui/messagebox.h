#pragma once

#include <QList>
#include <QString>

class QWidget;

// Every window shows its messages through here, so that tests can answer and read them.
namespace MessageBox {

enum class Answer { Ok, Cancel };

struct Shown {
    QString title;
    QString text;
    bool question = false;
};

// A notice with an OK button; an empty title gives the program's default title.
void inform(QWidget* parent, const QString& text, const QString& title = {});
// A question with OK and Cancel; true only for OK.
bool ask(QWidget* parent, const QString& text, const QString& title, bool cancelIsDefault = false);

// Test seam: in test mode nothing is shown; questions take the queued answers (Cancel when the
// queue is empty) and every box is recorded.
void setTestMode(bool on);
void setNextAnswer(Answer answer);
QList<Shown> takeShown();

}  // namespace MessageBox
