#pragma once

#include <QObject>
#include <QString>
#include <memory>

#include "core/activitylog.h"
#include "core/books.h"
#include "core/einvoicesettings.h"
#include "core/settings.h"
#include "core/systemprinter.h"

// The state one run of the program shares between its windows and operations: made once in main
// (a test makes its own) and handed to whoever needs it. It reads its files once; a change is saved
// here and announced by the group it touches, so that every window showing it can refresh itself.
class Context : public QObject {
    Q_OBJECT
  public:
    // Reads the settings file (written with the defaults when missing), the till file and the
    // e-invoice settings of the app folder. commandLineBooks: --database, which wins over the till
    // file.
    explicit Context(const QString& commandLineBooks = {}, QObject* parent = nullptr);
    ~Context() override;

    const AppSettingsRecord& settings() const { return settings_; }
    // Replaces the settings file whole. Empty on success, after the groups that changed announced
    // it; else the reason in the operator's words, and the file and these settings stay as they
    // were.
    QString saveSettings(const AppSettingsRecord& settings);

    const EInvoiceSettingsRecord& eInvoice() const { return eInvoice_; }
    // Why the e-invoice settings file could not be read sensibly, empty when it could.
    const QString& eInvoiceProblem() const { return eInvoiceProblem_; }
    // As saveSettings, for the e-invoice settings file.
    QString saveEInvoice(const EInvoiceSettingsRecord& settings);

    // The books of this run: the server the till file or --database names, else the database
    // file beside the settings file. A CONNINFO that is refused gives books that say why.
    const Books& books() const { return books_; }
    const TillFacts& till() const { return till_; }

    ActivityLog& log() { return log_; }

    // The system's printers, for the operations that print on them: none until the program's
    // windows hand theirs over.
    SystemPrinter& printer() { return *printer_; }
    void setPrinter(std::unique_ptr<SystemPrinter> printer);

  Q_SIGNALS:
    void windowPlaceChanged();
    // Year, period, track and number of the invoice on screen.
    void invoicePositionChanged();
    // The checks and ways of entry: business number check, prices with tax, integers, quick
    // entry, stock without goods.
    void entryOptionsChanged();
    void taxDefaultsChanged();
    // The invoice's header and remark lines.
    void printTextsChanged();
    // Backup after print, cash drawer, customer display, invoice printer, the line check.
    void devicesChanged();
    void importFolderChanged();
    void companyChanged();
    void eInvoiceChanged();

    // The books changed by a window other than the invoice screen, for those that show them
    // (emitted by that window): an invoice row written, new boxes of blank numbers, the queue of
    // invoices waiting to be printed.
    void invoiceWritten(const QString& year, const QString& period, const QString& track,
                        const QString& number);
    void boxesMade();
    void pendingChanged();

  private:
    void announceChanges(const AppSettingsRecord& before);

    AppSettingsRecord settings_;
    AppSettingsRecord saved_;
    EInvoiceSettingsRecord eInvoice_;
    QString eInvoiceProblem_;
    TillFacts till_;
    Books books_;
    ActivityLog log_;
    std::unique_ptr<SystemPrinter> printer_ = std::make_unique<NoSystemPrinter>();
};
