#pragma once

#include <QDialog>
#include <optional>

#include "issuing/allowance.h"

class Context;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class ReportList;
struct UploadReading;

// The allowances of one issued e-invoice: its items with the units to return and the amount to
// reduce edited in place, the reason and whether returned goods go back to stock; the
// allowances made so far, one of which can be voided. Stays open after each allowance. uploads:
// the upload watcher's latest reading, which an allowance consults as it stands then.
class AllowanceDialog : public QDialog {
    Q_OBJECT

  public:
    AllowanceDialog(Context& context, const UploadReading& uploads, const InvoiceKey& key,
                    QWidget* parent = nullptr);

  private:
    void load();
    void cellChanged(int row, int column);
    void issue();
    void voidChosen();
    AllowanceRequest request() const;
    void refuse(const QString& message);

    Context& context_;
    const UploadReading& uploads_;
    InvoiceKey key_;
    std::optional<AllowanceSource> source_;
    bool filling_ = false;
    QLabel* invoice_ = nullptr;
    QTableWidget* items_ = nullptr;
    QLineEdit* reason_ = nullptr;
    QComboBox* agreedBy_ = nullptr;
    QLineEdit* agreedAt_ = nullptr;
    QCheckBox* toStock_ = nullptr;
    QPushButton* issue_ = nullptr;
    ReportList* list_ = nullptr;
    QPushButton* void_ = nullptr;
};
