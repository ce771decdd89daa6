#pragma once

#include <QDialog>

#include "core/settings.h"

class MainWindow;
class QLineEdit;

// The business's own data as typed at the first start.
struct CompanyEntry {
    QString name, businessNumber, taxRegistration, phone, address;
};

// Whether the business's own data is still the shipped example: the program has not been told
// whose invoices it issues.
bool IsFirstStart(const AppSettingsRecord& settings);
// The box of an entry that a refusal is about.
enum class CompanyBox { Name, BusinessNumber, TaxRegistration, Address };
// The first fault of the entry in the operator's words, or empty text; `box` tells which box.
QString CompanyEntryRefusal(const CompanyEntry& entry, CompanyBox* box = nullptr);
// Writes the entry into the business's own data and into the invoice header lines that still
// hold their example texts (lines the operator wrote stay).
void ApplyCompanyEntry(const CompanyEntry& entry, AppSettingsRecord& settings);

// The first-start dialog: asks for the business's own data; Cancel skips it.
class FirstStartDialog : public QDialog {
    Q_OBJECT
  public:
    explicit FirstStartDialog(QWidget* parent = nullptr);
    CompanyEntry entry() const;

  public Q_SLOTS:
    void accept() override;

  private:
    QLineEdit* name_;
    QLineEdit* businessNumber_;
    QLineEdit* taxRegistration_;
    QLineEdit* phone_;
    QLineEdit* address_;
};

// On a first start, over the shown main window: the dialog, and once the data is saved the
// invoice screen shows the new header and the operator is told what to do next.
void GuideFirstStart(MainWindow* window);
