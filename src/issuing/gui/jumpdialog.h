#pragma once

#include <QDialog>

class Context;
class QComboBox;
class QLineEdit;

// The jump dialog (Form13): year, period, track and number of the invoice to show. "確定"
// checks them, stores them as the current invoice and saves the settings.
class JumpDialog : public QDialog {
    Q_OBJECT
  public:
    explicit JumpDialog(Context& context, QWidget* parent = nullptr);

  private:
    void confirm();

    Context& context_;
    QLineEdit* year_ = nullptr;    // Text1
    QComboBox* period_ = nullptr;  // Combo1
    QLineEdit* track_ = nullptr;   // Text3
    QLineEdit* number_ = nullptr;  // Text4
};
