#include "common/gui/messagebox.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <utility>

namespace MessageBox {
namespace {

struct TestSeam {
    bool on = false;
    QList<Answer> answers;
    QList<Shown> shown;
};

TestSeam& seam() {
    static TestSeam instance;
    return instance;
}

QString titleOrDefault(const QString& title) {
    return title.isEmpty() ? QGuiApplication::applicationDisplayName() : title;
}

}  // namespace

void inform(QWidget* parent, const QString& text, const QString& title) {
    if (seam().on) {
        seam().shown.append({titleOrDefault(title), text, false});
        return;
    }
    QMessageBox box(QMessageBox::Information, titleOrDefault(title), text, QMessageBox::Ok, parent);
    // Names and other data from the books are shown as typed, never read as markup.
    box.setTextFormat(Qt::PlainText);
    box.button(QMessageBox::Ok)->setText(QStringLiteral("確定"));
    box.exec();
}

bool ask(QWidget* parent, const QString& text, const QString& title, bool cancelIsDefault) {
    if (seam().on) {
        seam().shown.append({titleOrDefault(title), text, true});
        return !seam().answers.isEmpty() && seam().answers.takeFirst() == Answer::Ok;
    }
    QMessageBox box(QMessageBox::Question, titleOrDefault(title), text,
                    QMessageBox::Ok | QMessageBox::Cancel, parent);
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(cancelIsDefault ? QMessageBox::Cancel : QMessageBox::Ok);
    box.button(QMessageBox::Ok)->setText(QStringLiteral("確定"));
    box.button(QMessageBox::Cancel)->setText(QStringLiteral("取消"));
    return box.exec() == QMessageBox::Ok;
}

void setTestMode(bool on) {
    seam() = TestSeam{};
    seam().on = on;
}

void setNextAnswer(Answer answer) {
    seam().answers.append(answer);
}

QList<Shown> takeShown() {
    return std::exchange(seam().shown, {});
}

}  // namespace MessageBox
