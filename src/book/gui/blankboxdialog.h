#pragma once

#include <QDialog>

class Context;
class QComboBox;
class QLineEdit;
class QPushButton;
struct BlankBox;

// The blank invoice generation window (Form2): makes the rows of one box of new invoice numbers.
class BlankBoxDialog : public QDialog {
    Q_OBJECT
  public:
    explicit BlankBoxDialog(Context& context, QWidget* parent = nullptr);

    // "開始產生": checks the typed values, asks, and writes the box; a box written becomes the
    // current invoice and is announced by the context's boxesMade.
    void startGenerating();

  public Q_SLOTS:
    // Closing waits until a box being written is done.
    void reject() override;

  private:
    // Writes the rows; false (after telling the operator) when nothing was written.
    bool writeBox(const BlankBox& box);
    void showBoxDone(const BlankBox& box);

    Context& context_;
    QLineEdit* year_;
    QComboBox* period_;
    QLineEdit* track_;
    QLineEdit* firstNumber_;
    QComboBox* count_;
    QComboBox* givenTo_;  // e-invoice boxes only: the till the box is given to
    QLineEdit* progress_;
    QPushButton* startButton_;
    bool writing_ = false;
};
