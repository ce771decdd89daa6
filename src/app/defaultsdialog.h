#pragma once

#include <QDialog>

class Context;
class QCheckBox;
class QComboBox;
class QLineEdit;
struct InvoiceDefaults;

// The invoice defaults dialog (Form14): the header lines, remarks, tax type and rate every new
// invoice starts from, the rule switches of the invoice screen and the backup switch. "確定"
// checks, writes and saves the settings; the close box writes nothing.
class DefaultsDialog : public QDialog {
    Q_OBJECT
  public:
    explicit DefaultsDialog(Context& context, QWidget* parent = nullptr);

    // "確定": keeps the defaults and closes, or tells the first fault and stays open.
    void confirm();

  private:
    void showDefaults(const InvoiceDefaults& defaults);
    InvoiceDefaults typed() const;

    Context& context_;

    QLineEdit* header1_;               // Text12
    QLineEdit* header2_;               // Text13
    QLineEdit* header3_;               // Text14
    QLineEdit* remark1_;               // Text6
    QLineEdit* remark2_;               // Text18
    QComboBox* taxType_;               // Combo1
    QLineEdit* taxRate_;               // Text2
    QCheckBox* quickEntry_;            // Check2
    QCheckBox* checkBusinessNumber_;   // Check6
    QCheckBox* priceIncludesTax_;      // Check3
    QCheckBox* forceInteger_;          // Check5
    QCheckBox* hideNonPositiveStock_;  // Check4
    QCheckBox* backupAfterPrint_;      // Check1
};
