/*
 * Loads the till file, the settings and the e-invoice settings once, works out from the till's
 * facts which books to open, and ties the log to those books. Saves go to disk first: memory
 * changes only once the file is written, and then a signal goes out for each group whose fields
 * differ from the last saved record. Slots therefore already read the new values from this object.
 */
#include "core/context.h"

#include "core/dberror.h"

namespace {

// The books a till's facts name; a CONNINFO that is refused gives books that say why.
Books BooksOf(const TillFacts& till) {
    if (till.serverBooks.isEmpty()) return FileBooks(DatabaseFilePath());
    try {
        return ServerBooksAt(till.serverBooks);
    } catch (const DbError& refused) {
        // The engine stays Server although nothing can be opened, so a mistyped CONNINFO does not
        // quietly turn into the local database file.
        Books books;
        books.engine = Engine::Server;
        books.refusal = refused.message();
        return books;
    }
}

using Field = QString AppSettingsRecord::*;
using R = AppSettingsRecord;

// Compares only the listed fields, through member pointers, and stops at the first difference.
bool Differ(const R& a, const R& b, std::initializer_list<Field> fields) {
    for (const Field field : fields) {
        if (a.*field != b.*field) return true;
    }
    return false;
}

}  // namespace

Context::Context(const QString& commandLineBooks, QObject* parent)
    : QObject(parent),
      settings_(ReadSettingsFile()),
      saved_(settings_),
      till_(ReadTillFile(commandLineBooks)),
      books_(BooksOf(till_)) {
    // Read in the body, not the initializer list: eInvoiceProblem_ is declared after eInvoice_, so
    // it would not be constructed yet when its address is passed.
    eInvoice_ = ReadEInvoiceSettingsFile(&eInvoiceProblem_);
    books_.till = till_.shownName();
    // Copies of books_ carry this pointer too, so they must not log after this Context is gone.
    books_.log = &log_;
    log_.setTill(till_.nameInLog());
}

Context::~Context() = default;

QString Context::saveSettings(const AppSettingsRecord& settings) {
    const QString failure = WriteSettingsFile(settings);
    if (!failure.isEmpty()) {
        settings_ = saved_;
        return failure;
    }
    // Copied before saved_ is overwritten; announceChanges compares it with settings_, which must
    // hold the new values by then.
    const AppSettingsRecord before = saved_;
    settings_ = settings;
    saved_ = settings;
    announceChanges(before);
    return {};
}

// One save may emit several signals, or none when nothing differs: changing only TaxRate emits
// taxDefaultsChanged alone. A new settings field must join one of these lists, or its changes go
// unannounced.
void Context::announceChanges(const AppSettingsRecord& before) {
    const R& now = settings_;
    if (Differ(before, now, {&R::WindowTop, &R::WindowLeft, &R::WindowWidth, &R::WindowHeight}))
        Q_EMIT windowPlaceChanged();
    if (Differ(before, now,
               {&R::CurrentYear, &R::CurrentPeriod, &R::CurrentTrack, &R::CurrentNumber}))
        Q_EMIT invoicePositionChanged();
    if (Differ(before, now,
               {&R::CheckBusinessNumber, &R::PriceIncludesTax, &R::ForceInteger, &R::QuickEntry,
                &R::HideNonPositiveStock}))
        Q_EMIT entryOptionsChanged();
    if (Differ(before, now, {&R::TaxType, &R::TaxRate})) Q_EMIT taxDefaultsChanged();
    if (Differ(before, now, {&R::Header1, &R::Header2, &R::Header3, &R::Remark1, &R::Remark2}))
        Q_EMIT printTextsChanged();
    if (Differ(before, now,
               {&R::BackupAfterPrint, &R::CashDrawerPort, &R::CustomerDisplayPort,
                &R::InvoicePrinter, &R::CheckComConnection}))
        Q_EMIT devicesChanged();
    if (Differ(before, now, {&R::ImportFolder})) Q_EMIT importFolderChanged();
    if (Differ(before, now,
               {&R::MyCompanyName, &R::MyBusinessNumber, &R::MyTaxRegistration, &R::MyPhone,
                &R::MyAddress}))
        Q_EMIT companyChanged();
}

void Context::setPrinter(std::unique_ptr<SystemPrinter> printer) {
    // The former printer is destroyed here, so references obtained from printer() earlier end with
    // it; printer() dereferences without a check, so null must not be handed over.
    printer_ = std::move(printer);
}

QString Context::saveEInvoice(const EInvoiceSettingsRecord& settings) {
    QString failure;
    if (!WriteEInvoiceSettingsFile(settings, &failure)) return failure;
    // A standing problem counts as a change even when the values are equal, because this save
    // clears it and windows showing it must refresh.
    const bool changed = !(settings == eInvoice_) || !eInvoiceProblem_.isEmpty();
    eInvoice_ = settings;
    eInvoiceProblem_.clear();
    if (changed) Q_EMIT eInvoiceChanged();
    return {};
}
