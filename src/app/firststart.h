#pragma once

#include <QWizard>

#include "core/settings.h"

class Context;
class MainWindow;
class QCheckBox;
class QLineEdit;
class QRadioButton;
class QVBoxLayout;

// The business's own data as typed at the first start.
struct CompanyEntry {
    QString name, businessNumber, taxRegistration, phone, address;
};

// Whether the business's own data is still the shipped example: the program has not been told
// whose invoices it issues.
bool IsFirstStart(const AppSettingsRecord& settings);
// The box of an entry that a refusal is about.
enum class CompanyBox { Name, BusinessNumber, TaxRegistration, Phone, Address };
// The first fault of the entry in the operator's words, or empty text; `box` tells which box.
QString CompanyEntryRefusal(const CompanyEntry& entry, CompanyBox* box = nullptr);

// The lines every new invoice starts from.
struct InvoiceLines {
    QString header1, header2, header3, remark1, remark2;
};
// The lines the guide offers: header lines still at their examples become the company's name,
// address, and phone with business number in a form that fits a line; the example remarks,
// which would print on every invoice, become empty. Lines the operator wrote stay.
InvoiceLines SuggestedInvoiceLines(const CompanyEntry& entry, const AppSettingsRecord& settings);
// The first fault of the lines as the invoice defaults judge them (34 bytes, characters the
// settings file holds) beside the other defaults of the settings, or empty text; `line` tells
// which (0 to 4, headers first).
QString InvoiceLinesRefusal(const InvoiceLines& lines, const AppSettingsRecord& settings,
                            int* line = nullptr);

// How the shop types unit prices on the invoice screen.
enum class PriceForm { NotAsked, TaxIncluded, WithoutTax };

// Everything the guide asks, as it goes into the settings.
struct FirstStartEntry {
    CompanyEntry company;
    InvoiceLines lines;
    PriceForm prices = PriceForm::NotAsked;
};
// Writes the entry into the business's own data, the invoice defaults and PriceIncludesTax.
void ApplyFirstStart(const FirstStartEntry& entry, AppSettingsRecord& settings);

// The first-start guide: the business's own data, the lines of every invoice, how prices are
// typed, and where the devices are set; Cancel ("略過") skips it and changes nothing.
class FirstStartGuide : public QWizard {
    Q_OBJECT
  public:
    enum Page { CompanyPage, LinesPage, PricesPage, DevicesPage };

    explicit FirstStartGuide(Context& context, QWidget* parent = nullptr);
    FirstStartEntry entry() const;
    // Whether the operator wants the port and printer settings opened once the guide is saved.
    bool opensPortSettings() const;

    bool validateCurrentPage() override;
    void initializePage(int id) override;

  public Q_SLOTS:
    void accept() override;

  private:
    // A page with its title and opening words; what it asks goes into the layout given back.
    QVBoxLayout* addPage(Page id, const QString& title, const QString& intro);
    void buildCompanyPage();
    void buildLinesPage();
    void buildPricesPage();
    void buildDevicesPage();
    InvoiceLines typedLines() const;

    Context& context_;

    QLineEdit* name_;
    QLineEdit* businessNumber_;
    QLineEdit* taxRegistration_;
    QLineEdit* phone_;
    QLineEdit* address_;
    QLineEdit* lines_[5];
    // What the lines page last offered: a line still showing it follows a changed company.
    InvoiceLines offered_;
    QRadioButton* withTax_;
    QRadioButton* withoutTax_;
    QCheckBox* openPorts_;
};

// On a first start, over the shown main window: the guide; once it is saved the invoice screen
// shows the new header and price rule, and the port and printer settings open if asked for.
void GuideFirstStart(MainWindow* window);
