#pragma once

#include <QDialog>

#include "einvoice/einvoicesettings.h"

class Context;
class QCheckBox;
class QComboBox;
class QFormLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;

// The e-invoice settings window: on/off, the upload client's folder, the seller, the QR-code key
// (masked), the proof's paper and printer (a system printer or a receipt printer), the zero-rate
// codes, and the period's blank numbers.
class EInvoiceSettingsDialog : public QDialog {
    Q_OBJECT

  public:
    explicit EInvoiceSettingsDialog(Context& context, QWidget* parent = nullptr);

  private:
    void pickFolder(QLineEdit* box);
    static QHBoxLayout* FolderRow(EInvoiceSettingsDialog* dialog, QLineEdit* box,
                                  const char* pickName);
    void save();
    void writeBlankNumbers();
    void showBlankState();
    void addReceiptPrinterRows(QFormLayout* form);
    void showReceiptPrinterKind();
    EInvoiceSettingsRecord typed() const;

    Context& context_;
    QCheckBox* enabled_ = nullptr;
    QLineEdit* folder_ = nullptr;
    QLineEdit* storageFolder_ = nullptr;
    QLineEdit* messageFolder_ = nullptr;
    QLineEdit* resultFolder_ = nullptr;
    QLineEdit* sellerName_ = nullptr;
    QLineEdit* sellerAddress_ = nullptr;
    QLineEdit* key_ = nullptr;
    QComboBox* paper_ = nullptr;
    QComboBox* printer_ = nullptr;
    // The receipt printer: how it is reached, its paper, its commands, the drawer on it.
    QComboBox* receiptKind_ = nullptr;
    QLineEdit* receiptPort_ = nullptr;
    QComboBox* receiptBaud_ = nullptr;
    QComboBox* receiptWidth_ = nullptr;
    QComboBox* receiptProfile_ = nullptr;
    QComboBox* receiptCut_ = nullptr;
    QCheckBox* drawerOnPrinter_ = nullptr;
    QComboBox* customs_ = nullptr;
    QComboBox* zeroReason_ = nullptr;
    QLineEdit* blankYear_ = nullptr;
    QComboBox* blankPeriod_ = nullptr;
    QLabel* blankState_ = nullptr;
};
