/*
 * Shows one invoice at a time and lets the operator enter, print and step through invoices. The
 * year, period, track and number boxes name the invoice; LoadCurrentInvoice() reads its row, fills
 * the other boxes from it or from the settings, and works out the totals. The boxes and the item
 * list are themselves the working state: snapshot() copies them for printing, and a reload drops
 * items that were typed but not issued. Changes announced by the context lead to a reload, except
 * those the screen causes itself, which ownMove_ and printHold_ mark. DbErrors from its own reads
 * are caught and logged.
 */
#include "issuing/gui/invoicescreen.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPixmapCache>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>

#include "common/gui/controls.h"
#include "common/gui/inputhold.h"
#include "common/gui/messagebox.h"
#include "common/gui/reportlist.h"
#include "common/numbers.h"
#include "common/roc.h"
#include "common/wait.h"
#include "core/activitylog.h"
#include "core/context.h"
#include "core/program.h"
#include "core/settings.h"
#include "db/database.h"
#include "devices/devicequeue.h"
#include "devices/ports.h"
#include "einvoice/attention.h"
#include "einvoice/einvoicesettings.h"
#include "einvoice/uploadwatcher.h"
#include "issuing/consumersale.h"
#include "issuing/gui/jumpdialog.h"
#include "issuing/gui/printasking.h"
#include "issuing/gui/screenparts.h"
#include "issuing/invoicerows.h"
#include "issuing/itementry.h"
#include "issuing/printing.h"
#include "issuing/totals.h"

using namespace ScreenParts;

namespace {

// An issued invoice carries one of these as its status, which showInvoice() uses to tell it from a
// void one. The combo box is filled from the same list.
const QStringList& TaxTypes() {
    static const QStringList types{QStringLiteral("應稅"), QStringLiteral("免稅"),
                                   QStringLiteral("零稅")};
    return types;
}

// The place of the subtotal in the order RowTexts() gives a row.
constexpr int kSubtotalColumn = 4;
constexpr long long kLastNumber = 99999999;
constexpr int kStatusLineMilliseconds = 6000;

// A tax type the settings name that the screen does not know starts a new invoice as taxable.
QString DefaultTaxType(const AppSettingsRecord& s) {
    return TaxTypes().contains(s.TaxType) ? s.TaxType : TaxTypes().first();
}

// What the rule boxes and a new invoice take from the settings.
QStringList ScreenDefaults(const AppSettingsRecord& s) {
    // Compared as a whole by defaultsChanged() to see whether a saved setting matters to the
    // screen. A setting that showInvoice() or the rule boxes start to use has to be added here, or
    // its change would not appear until the next load.
    return {s.CheckBusinessNumber,
            s.ForceInteger,
            s.PriceIncludesTax,
            s.QuickEntry,
            s.HideNonPositiveStock,
            s.TaxType,
            s.TaxRate,
            s.Header1,
            s.Header2,
            s.Header3,
            s.Remark1,
            s.Remark2};
}

// The order of the list's columns. ItemRowOf() reads them back by the same positions, so the two
// change together.
QStringList RowTexts(const InvoiceItemRow& row) {
    return {row.name, row.quantity, row.unitPrice, row.unitCost, row.subtotal, row.code};
}

InvoiceItemRow ItemRowOf(const ReportList& list, int index) {
    const QStringList t = list.rowTexts(index);
    return {t.value(0), t.value(1), t.value(2), t.value(3), t.value(4), t.value(5)};
}

// A box lays its text out anew whenever it is set, the same text too; showing an invoice sets
// most boxes twice (the defaults, then the row), mostly to what they already show.
void ShowText(QLineEdit* box, const QString& text) {
    if (box->text() != text) box->setText(text);
}

// A text the box does not offer leaves the present choice as it is.
void SelectComboText(QComboBox* combo, const QString& text) {
    const int index = combo->findText(text);
    if (index >= 0) combo->setCurrentIndex(index);
}

// A loss of focus to another window, or to a pop-up, is not the operator leaving the box.
bool LeftTheBox(const QFocusEvent* event) {
    return event->reason() != Qt::ActiveWindowFocusReason &&
           event->reason() != Qt::PopupFocusReason;
}

}  // namespace

// The order matters. The widgets come first, then the signals; the tax types are filled in before
// the first load, which can only select an entry that exists; and the identity is copied before
// the log label and the load, which both read those boxes. The context is observed last, so its
// announcements reach a finished screen.
InvoiceScreen::InvoiceScreen(Context& context, QWidget* parent)
    : QWidget(parent), context_(context), devices_(std::make_unique<DeviceQueue>()) {
    // The icons live in the core library, which the linker would otherwise leave out.
    Q_INIT_RESOURCE(icons);
    setObjectName(QStringLiteral("Form1"));

    buildTopStrip();
    buildInvoicePanel();
    buildKeepingRow();
    buildRightSide();
    UseControlFont(this);
    connect(&context_.log(), &ActivityLog::shown, this, &InvoiceScreen::appendToLogBox);
    context_.log().setWatched(true);
    connect(devices_.get(), &DeviceQueue::displayShown, this, [this](const QString& nameOrReason) {
        log(QStringLiteral("來客顯示器--") + nameOrReason);
    });
    connectActions();
    connectLookupsAndQueue();
    watchFocus();
    setUpKeys();
    statusLineTimer_ = new QTimer(this);
    statusLineTimer_->setSingleShot(true);
    statusLineTimer_->setInterval(kStatusLineMilliseconds);
    connect(statusLineTimer_, &QTimer::timeout, this, [this] {
        statusLine_->clear();
        paymentLine_->show();
    });

    setUpLists();
    taxType_->addItems(TaxTypes());
    taxType_->setCurrentIndex(0);
    copyIdentityFromSettings();
    fillDeviceReadOuts();
    setRuleBoxesFromSettings();
    context_.log().setInvoiceLabel(track_->text() + number_->text());
    log(QStringLiteral("開始(v") + VersionText() + u')');
    LoadCurrentInvoice();
    observeContext();
}

// Takes back the watch set in the constructor. The log belongs to the context, which therefore has
// to outlive the screen.
InvoiceScreen::~InvoiceScreen() {
    context_.log().setWatched(false);
}

// Ties the context's announcements to reloads or to single read-outs. The three signals in the
// loop share one slot, since defaultsChanged() compares the settings itself and does not need to
// know which group changed.
void InvoiceScreen::observeContext() {
    connect(&context_, &Context::invoicePositionChanged, this, &InvoiceScreen::currentInvoiceMoved);
    for (const auto changed : {&Context::entryOptionsChanged, &Context::taxDefaultsChanged,
                               &Context::printTextsChanged}) {
        connect(&context_, changed, this, &InvoiceScreen::defaultsChanged);
    }
    connect(&context_, &Context::devicesChanged, this, &InvoiceScreen::fillDeviceReadOuts);
    connect(&context_, &Context::eInvoiceChanged, this, &InvoiceScreen::fillDeviceReadOuts);
    connect(&context_, &Context::invoiceWritten, this, &InvoiceScreen::invoiceRowWritten);
    connect(&context_, &Context::boxesMade, this, &InvoiceScreen::boxesMade);
    connect(&context_, &Context::pendingChanged, this, &InvoiceScreen::refillPendingList);
}

void InvoiceScreen::currentInvoiceMoved() {
    // A move made by this screen is already followed by its own load, and during a print the boxes
    // must keep the invoice being printed; showPrintEnd() takes over the new number afterwards.
    if (ownMove_ || printHold_) return;
    copyIdentityFromSettings();
    LoadCurrentInvoice();
}

// Reloading drops items being typed, so it happens only when a value the screen uses really
// differs from what it last took.
void InvoiceScreen::defaultsChanged() {
    // One save announces each group it changed; the first announcement takes them all.
    if (ScreenDefaults(context_.settings()) == shownDefaults_) return;
    setRuleBoxesFromSettings();
    LoadCurrentInvoice();
}

// Reloads only when all four parts of the key match the boxes; a row written for another invoice
// leaves the entry on screen alone.
void InvoiceScreen::invoiceRowWritten(const QString& year, const QString& period,
                                      const QString& track, const QString& number) {
    if (year == year_->text() && period == period_->text() && track == track_->text() &&
        number == number_->text()) {
        LoadCurrentInvoice();
    }
}

void InvoiceScreen::boxesMade() {
    // Boxes are only made of numbers without rows.
    if (status_->text() == u"不存在") LoadCurrentInvoice();
}

void InvoiceScreen::log(const QString& message) {
    context_.log().write(message, true);
}

void InvoiceScreen::connectActions() {
    connect(previous_, &QAbstractButton::clicked, this, &InvoiceScreen::previousNumber);
    connect(next_, &QAbstractButton::clicked, this, &InvoiceScreen::nextNumber);
    connect(nearestBlank_, &QAbstractButton::clicked, this, &InvoiceScreen::lowestBlankNumber);
    connect(jump_, &QAbstractButton::clicked, this, &InvoiceScreen::jumpToNumber);
    connect(today_, &QAbstractButton::clicked, this, &InvoiceScreen::dateToToday);
    connect(print_, &QAbstractButton::clicked, this, &InvoiceScreen::printCurrentInvoice);
    connect(addItem_, &QAbstractButton::clicked, this, [this] {
        // A refused item leaves the focus on the box at fault.
        if (AddInvoiceItem()) itemName_->setFocus();
    });
    connect(deleteItem_, &QAbstractButton::clicked, this, &InvoiceScreen::DeleteInvoiceItem);
    connect(quantity_, &QLineEdit::returnPressed, this, &InvoiceScreen::quantityEntered);
    connect(price_, &QLineEdit::returnPressed, this, &InvoiceScreen::priceEntered);
    connect(cost_, &QLineEdit::returnPressed, this, &InvoiceScreen::costEntered);
    // Only the operator's choice: loading an invoice sets the type and recalculates once after.
    connect(taxType_, &QComboBox::activated, this, &InvoiceScreen::RecalculateTotals);
}

// These are the boxes eventFilter() handles: the search and entry boxes for their colours and the
// Down key, the date and the rate for the work done on leaving them.
void InvoiceScreen::watchFocus() {
    for (QLineEdit* box :
         {itemName_, quantity_, price_, cost_, customerName_, businessNumber_, date_, rate_}) {
        box->installEventFilter(this);
    }
}

void InvoiceScreen::setUpKeys() {
    const std::pair<QAbstractButton*, Qt::Key> keys[] = {
        {search_, Qt::Key_F3}, {jump_, Qt::Key_F4},         {previous_, Qt::Key_F5},
        {next_, Qt::Key_F6},   {storePending_, Qt::Key_F7}, {fetchPending_, Qt::Key_F8},
        {print_, Qt::Key_F9},  {void_, Qt::Key_F12},
    };
    // Payment has no button in the table above, so its key calls the method directly.
    connect(new QShortcut(QKeySequence(Qt::Key_F11), this), &QShortcut::activated, this,
            &InvoiceScreen::takePayment);
    for (const auto& [button, key] : keys) {
        const QKeySequence sequence(key);
        button->setToolTip(button->toolTip() + QStringLiteral(" (") +
                           sequence.toString(QKeySequence::NativeText) + u')');
        // As a click: the button takes the focus first, so the box being left finishes its work.
        connect(new QShortcut(sequence, this), &QShortcut::activated, button, [button] {
            // The key of a disabled button does nothing and leaves the focus where it was.
            if (!button->isEnabled()) return;
            button->setFocus(Qt::ShortcutFocusReason);
            button->click();
        });
    }
}

QString InvoiceScreen::versionReadOutText() const {
    return versionReadOut_->text();
}

QAbstractButton* InvoiceScreen::searchButton() const {
    return search_;
}

QAbstractButton* InvoiceScreen::defaultsButton() const {
    return defaults_;
}

QAbstractButton* InvoiceScreen::portsButton() const {
    return ports_;
}

QAbstractButton* InvoiceScreen::textImportButton() const {
    return importPending_;
}

// ---- Refusals

QWidget* InvoiceScreen::boxOf(ScreenBox box) const {
    switch (box) {
        case ScreenBox::None:
            return nullptr;
        case ScreenBox::Printer:
            return printerReadOut_;
        case ScreenBox::Reprint:
            return reprint_;
        case ScreenBox::Header1:
            return header1_;
        case ScreenBox::Header2:
            return header2_;
        case ScreenBox::Header3:
            return header3_;
        case ScreenBox::CustomerName:
            return customerName_;
        case ScreenBox::BusinessNumber:
            return businessNumber_;
        case ScreenBox::ItemName:
            return itemName_;
        case ScreenBox::Quantity:
            return quantity_;
        case ScreenBox::Price:
            return price_;
        case ScreenBox::Cost:
            return cost_;
        case ScreenBox::Items:
            return items_;
        case ScreenBox::Remark1:
            return remark1_;
        case ScreenBox::Remark2:
            return remark2_;
        case ScreenBox::Rate:
            return rate_;
        case ScreenBox::Date:
            return date_;
    }
    return nullptr;
}

// Marks the box at fault and puts the reason where the payment line normally is. The timer brings
// the payment line back after six seconds; a second refusal restarts it and so gets the full time.
// The mark itself stays until clearRefusal().
void InvoiceScreen::showRefusal(const ScreenRefusal& refusal) {
    if (refusal.isEmpty()) return;
    if (QWidget* box = boxOf(refusal.box)) Controls::MarkAtFault(box);
    statusLine_->setText(refusal.message);
    paymentLine_->hide();
    statusLineTimer_->start();
}

// Goes through the values from 0 to Last, so the values of ScreenBox have to stay without gaps.
// The message is left to its timer.
void InvoiceScreen::clearRefusal() {
    for (int box = 0; box <= static_cast<int>(ScreenBox::Last); ++box) {
        if (QWidget* marked = boxOf(static_cast<ScreenBox>(box))) Controls::ClearFaultMark(marked);
    }
}

// ---- Identity, settings and read-outs

void InvoiceScreen::copyIdentityFromSettings() {
    const AppSettingsRecord& s = context_.settings();
    year_->setText(s.CurrentYear);
    period_->setText(s.CurrentPeriod);
    track_->setText(s.CurrentTrack);
    number_->setText(s.CurrentNumber);
}

void InvoiceScreen::fillDeviceReadOuts() {
    const AppSettingsRecord& s = context_.settings();
    // A drawer on the receipt printer is opened through it, whatever its own port says.
    const QString drawer =
        context_.eInvoice().drawerOnPrinter() ? QStringLiteral("收據印表機") : s.CashDrawerPort;
    drawerReadOut_->setText(QStringLiteral("電子錢櫃 (") + drawer + u')');
    displayReadOut_->setText(QStringLiteral("來客顯示器 (") + s.CustomerDisplayPort + u')');
    printerReadOut_->setText(QStringLiteral("發票列印設備 (") + s.InvoicePrinter + u')');
}

void InvoiceScreen::setRuleBoxesFromSettings() {
    const AppSettingsRecord& s = context_.settings();
    // Remembered together with the boxes being set, so that further announcements of the same save
    // find nothing changed.
    shownDefaults_ = ScreenDefaults(s);
    checkBusinessNumber_->setChecked(SettingIsOn(s.CheckBusinessNumber));
    forceInteger_->setChecked(SettingIsOn(s.ForceInteger));
    priceIncludesTax_->setChecked(SettingIsOn(s.PriceIncludesTax));
    quickEntry_->setChecked(SettingIsOn(s.QuickEntry));
    hideNonPositiveStock_->setChecked(SettingIsOn(s.HideNonPositiveStock));
}

// ---- The log box

void InvoiceScreen::appendToLogBox(const QString& line) {
    const QString joined = logText_ + line + QStringLiteral("\r\n");
    logText_ = TrimmedLogBoxText(joined);
    if (logText_.size() == joined.size()) {
        // Only the new line is laid out; the whole box again only when its start was cut off.
        QTextCursor end(logBox_->document());
        end.movePosition(QTextCursor::End);
        // The box's own cursor at the end moves on with the inserted line by itself; placing it
        // again would measure where it stands on screen for nothing.
        const QTextCursor shown = logBox_->textCursor();
        // Without a selection and already at the end, the box's cursor follows the insertion; in
        // other cases it is moved there afterwards.
        const bool atEnd = !shown.hasSelection() && shown.position() == end.position();
        end.insertText(line + u'\n');
        if (!atEnd) logBox_->moveCursor(QTextCursor::End);
    } else {
        QString shown = logText_;
        shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        logBox_->setPlainText(shown);
        logBox_->moveCursor(QTextCursor::End);
    }
    logBox_->verticalScrollBar()->setValue(logBox_->verticalScrollBar()->maximum());
}

// ---- Loading the current invoice

void InvoiceScreen::showInvoice(const std::optional<StoredInvoice>& row) {
    // Each box is set once, to the stored invoice's value or to what a new invoice starts with:
    // a box set twice is laid out twice, and a box that keeps its text is not touched.
    const AppSettingsRecord& s = context_.settings();
    // Null for a number without a row and for a blank one, which both start as a new invoice from
    // the settings. A void invoice counts as issued here and shows its stored texts and items.
    const StoredInvoice* issued = row && row->status != QStringLiteral("空白") ? &*row : nullptr;
    const auto pick = [issued](QString StoredInvoice::*field, const QString& otherwise) {
        return issued ? issued->*field : otherwise;
    };
    ShowText(status_, row ? row->status : QStringLiteral("不存在"));
    kind_->setText(row ? InvoiceKindText(row->eInvoice) : QString());
    // Set before the keeping, the upload status and the totals are shown, since these depend on
    // the kind of invoice.
    eInvoiceBox_ = row && row->eInvoice;
    if (row) {
        ShowText(track_, row->track);
        ShowText(number_, row->number);
    }
    ShowText(date_, pick(&StoredInvoice::date, TodayRoc()));
    ShowText(header1_, pick(&StoredInvoice::header1, s.Header1));
    ShowText(header2_, pick(&StoredInvoice::header2, s.Header2));
    ShowText(header3_, pick(&StoredInvoice::header3, s.Header3));
    ShowText(remark1_, pick(&StoredInvoice::remark1, s.Remark1));
    ShowText(remark2_, pick(&StoredInvoice::remark2, s.Remark2));
    ShowText(customerName_, pick(&StoredInvoice::customerName, {}));
    ShowText(businessNumber_, pick(&StoredInvoice::businessNumber, {}));
    ShowText(customerCode_, pick(&StoredInvoice::customerCode, QStringLiteral("0")));
    // An issued invoice shows its own tax type and rate, as on its paper; a void one keeps the
    // defaults.
    const bool ownRate = issued && TaxTypes().contains(issued->status);
    SelectComboText(taxType_, ownRate ? issued->status : DefaultTaxType(s));
    ShowText(rate_, ownRate ? issued->rate : s.TaxRate);
    if (issued) {
        // Only adds rows; the caller has emptied the list beforehand.
        for (const InvoiceItemRow& item : issued->items) items_->addRow(RowTexts(item));
    }
    showKeeping(issued ? issued->keeping : InvoiceKeeping{}, eInvoiceBox_, !issued);
}

// Keeps the watcher's address, so it has to live as long as the screen reads from it. Its reading
// first appears with the next update or load.
void InvoiceScreen::watchUploads(const UploadWatcher& watcher) {
    uploads_ = &watcher;
    connect(&watcher, &UploadWatcher::updated, this, &InvoiceScreen::showUploadStatus);
}

// Before a watcher is set, callers get an empty reading that stays valid after the call.
const UploadReading& InvoiceScreen::uploadReading() const {
    static const UploadReading none;
    return uploads_ ? uploads_->latest() : none;
}

// The upload text belongs to the invoice on screen and stays empty for a paper invoice, a blank
// number or a missing row. The lookup joins the track in capitals and the number without a hyphen,
// as in AB12345678. The attention line covers the whole reading, whichever invoice is shown.
void InvoiceScreen::showUploadStatus() {
    const bool issuedEInvoice =
        eInvoiceBox_ && status_->text() != u"空白" && status_->text() != u"不存在";
    const QString text =
        issuedEInvoice
            ? InvoiceUploadText(uploadReading(), track_->text().toUpper() + number_->text())
            : QString();
    uploadStatus_->setText(text);
    // Trouble stands out: a refused or late upload must be dealt with.
    const bool trouble =
        text.contains(QStringLiteral("失敗")) || text.contains(QStringLiteral("逾期"));
    uploadStatus_->setStyleSheet(trouble ? QStringLiteral("color: red") : QString());
    uploadStatus_->setToolTip(text.isEmpty() ? QString() : QStringLiteral("上傳: ") + text);
    const QString attention = AttentionLine(uploadReading());
    attention_->setText(attention);
    attention_->setToolTip(attention);
}

// Replaces all that is on screen with the invoice named by the four identity boxes. After a failed
// read, row stays empty and the screen shows the number as one without a row. The totals come late
// because they need the items, the tax type, the rate and the kind of invoice that showInvoice()
// sets.
void InvoiceScreen::LoadCurrentInvoice() {
    // The marks of a refusal belong to the invoice that was on screen.
    clearRefusal();
    items_->clear();
    std::optional<StoredInvoice> row;
    try {
        BusyCursor busy;
        Db db(context_.books());
        row = ReadInvoiceRow(db, {year_->text(), period_->text(), track_->text(), number_->text()});
    } catch (const DbError& error) {
        log(QStringLiteral("發票--") + error.message());
    }
    showInvoice(row);
    showStatusPicture(status_->text());
    colourDate();
    showItemCount();
    context_.log().setInvoiceLabel(track_->text() + number_->text());
    showUploadStatus();
    showPayment();
    RecalculateTotals();
    // In quick entry an invoice without a customer starts at the customer box; one that has a name
    // or business number leaves the focus alone.
    if (quickEntry_->isChecked() && customerName_->text().isEmpty() &&
        businessNumber_->text().isEmpty()) {
        customerName_->setFocus();
    }
}

// The status names the picture file in the program's folder, for example 空白.BMP, which becomes the
// background of the item list.
void InvoiceScreen::showStatusPicture(const QString& status) {
    const QString picture = status + QStringLiteral(".BMP");
    // The pictures are read once, not at every invoice shown.
    QPixmap pixmap;
    if (!QPixmapCache::find(AppFolder() + picture, &pixmap)) {
        pixmap.load(AppFolder() + picture);
        QPixmapCache::insert(AppFolder() + picture, pixmap);
    }
    // A missing picture leaves the list plain.
    QPalette palette = items_->viewport()->palette();
    const QBrush background = pixmap.isNull() ? QBrush(WindowColour()) : QBrush(pixmap);
    // Set for all three groups, or the picture would change when the window loses the focus or the
    // list is disabled.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setBrush(group, QPalette::Base, background);
    }
    items_->viewport()->setPalette(palette);
    items_->setProperty("statusPicture", picture);
}

// A date other than today's is shown in red; an invoice of an earlier day therefore is too.
void InvoiceScreen::colourDate() {
    Paint(date_, WindowColour(), date_->text() == TodayRoc() ? WindowTextColour() : Qt::red);
}

void InvoiceScreen::showItemCount() {
    itemCount_->setText(QString::number(items_->rowCount()) + QStringLiteral(" / 6"));
}

// ---- Totals and the customer display

void InvoiceScreen::RecalculateTotals() {
    QStringList subtotals;
    for (int i = 0; i < items_->rowCount(); ++i) subtotals << items_->text(i, kSubtotalColumn);
    // A consumer's e-invoice shows what the customer pays, tax included, worked out once.
    consumerTotals_ = consumerSale();
    // An e-invoice for a business and a paper invoice use different tax bases, so eInvoiceBox_
    // must already fit the number on screen.
    const TotalsTexts totals =
        consumerTotals_ ? ConsumerTotals(subtotals, rate_->text(), taxType_->currentText())
                        : ComputeTotals(subtotals, rate_->text(), taxType_->currentText(),
                                        eInvoiceBox_ ? TaxBase::WholeSales : TaxBase::UnroundedSum);
    untaxed_->setText(totals.untaxed);
    tax_->setText(totals.tax);
    total_->setText(totals.total);

    const QString& display = context_.settings().CustomerDisplayPort;
    // Only a port whose name starts with COM has a display to write to. It gets the name of the
    // last item, empty when the list is empty, and the total.
    if (!display.startsWith(QStringLiteral("COM"))) return;
    const int rows = items_->rowCount();
    devices_->showOnCustomerDisplay(
        PortNumberOf(display), rows > 0 ? items_->text(rows - 1, 0) : QString(), total_->text());
}

// ---- Item entry

bool InvoiceScreen::AddInvoiceItem() {
    const ItemEntry entry{itemName_->text(),
                          quantity_->text(),
                          price_->text(),
                          cost_->text(),
                          itemCode_->text(),
                          priceIncludesTax_->isChecked(),
                          forceInteger_->isChecked()};
    const ItemAddition addition = PrepareInvoiceItem(entry);
    if (addition.row) items_->addRow(RowTexts(*addition.row));
    for (const QString& line : addition.logLines) log(line);
    if (!addition.row) {
        showRefusal({addition.logLines.value(0), addition.refusedBox});
        return false;
    }

    itemName_->clear();
    quantity_->clear();
    price_->clear();
    cost_->clear();
    itemCode_->setText(QStringLiteral("0"));
    // The two rule boxes apply to the item just added; the next one starts from the settings
    // again.
    priceIncludesTax_->setChecked(SettingIsOn(context_.settings().PriceIncludesTax));
    forceInteger_->setChecked(SettingIsOn(context_.settings().ForceInteger));
    showItemCount();
    RecalculateTotals();
    return true;
}

void InvoiceScreen::DeleteInvoiceItem() {
    const int selected = items_->selectedRow();
    if (selected < 0) return;
    // Logged before the removal, as the texts are read from the row itself.
    log(ItemDeletedMessage(ItemRowOf(*items_, selected)));
    items_->removeSelectedRow();
    showItemCount();
    RecalculateTotals();
}

// In quick entry Enter leads from quantity to price to cost, and from cost into the list. An empty
// box keeps the focus, and without quick entry Enter does nothing here. The price is cleared
// first, so a value left from before is not taken over by mistake.
void InvoiceScreen::quantityEntered() {
    if (!quickEntry_->isChecked() || quantity_->text().isEmpty()) return;
    price_->clear();
    price_->setFocus();
}

void InvoiceScreen::priceEntered() {
    if (!quickEntry_->isChecked() || price_->text().isEmpty()) return;
    cost_->setFocus();
}

void InvoiceScreen::costEntered() {
    if (!quickEntry_->isChecked() || cost_->text().isEmpty()) return;
    if (AddInvoiceItem()) itemName_->setFocus();
}

// Numbers are selected so that typing replaces them; the name and business number boxes put the
// cursor at the end so that typing goes on.
void InvoiceScreen::focusInQuickEntry(QLineEdit* box) {
    Paint(box, TitleBarColour(), TitleTextColour());
    const bool selectAll = box == quantity_ || box == price_ || box == cost_;
    // After the box's own focus handling, which would otherwise redo the selection.
    QTimer::singleShot(0, box, [box, selectAll] {
        if (selectAll) {
            box->selectAll();
        } else {
            box->deselect();
            box->end(false);
        }
    });
}

// Apart from the Down key, which is used up here, events go on to the boxes as usual. A watched
// object that is not a line edit gives a null box, which matches none of the comparisons.
bool InvoiceScreen::eventFilter(QObject* watched, QEvent* event) {
    auto* box = qobject_cast<QLineEdit*>(watched);
    // Down from a search box goes into its list of hits, where arrows and Enter pick.
    ReportList* hits = box == itemName_                                 ? stock_
                       : box == customerName_ || box == businessNumber_ ? customers_
                                                                        : nullptr;
    if (event->type() == QEvent::KeyPress && hits && hits->rowCount() > 0 &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Down) {
        // A hit chosen earlier stays chosen; otherwise the first one is taken, so that Enter has
        // something to pick.
        if (hits->selectedRow() < 0) hits->selectRow(0);
        hits->setFocus(Qt::TabFocusReason);
        return true;
    }
    const bool inChain = box == itemName_ || box == quantity_ || box == price_ || box == cost_ ||
                         box == customerName_ || box == businessNumber_;
    if (event->type() == QEvent::FocusIn && inChain && quickEntry_->isChecked()) {
        focusInQuickEntry(box);
    } else if (event->type() == QEvent::FocusOut) {
        // The colours go back at any loss of focus, even to another window and even when quick
        // entry was switched off meanwhile. The log lines and recalculation below wait for the
        // operator really to leave the box.
        if (inChain) Paint(box, WindowColour(), WindowTextColour());
        if (LeftTheBox(static_cast<QFocusEvent*>(event))) {
            if (box == date_) dateChanged();
            if (box == rate_) rateChanged();
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---- Navigation and the header boxes

void InvoiceScreen::moveToNumber(long long number, const QString& message) {
    const QString text = EightDigit(number);
    number_->setText(text);
    saveCurrentNumber(text);
    log(message);
    LoadCurrentInvoice();
}

// Saves a copy of the settings that differs in the number alone. A failure is shown but does not
// undo the move on screen.
void InvoiceScreen::saveCurrentNumber(const QString& number) {
    AppSettingsRecord settings = context_.settings();
    settings.CurrentNumber = number;
    QString failure;
    {
        // Ends before a failure is shown, so a move announced from then on is followed again.
        const QScopedValueRollback own(ownMove_, true);
        failure = context_.saveSettings(settings);
    }
    if (!failure.isEmpty()) MessageBox::inform(this, failure);
}

// Stays at 00000000 when there is nothing before it: 0 less 1 gives -1, which is raised to 0.
void InvoiceScreen::previousNumber() {
    const long long number = WholeVal(number_->text()) - 1;
    moveToNumber(std::max(number, 0LL), QStringLiteral("發票--往上後退一號"));
}

// Stops at 99999999, the largest number of eight digits; one more would no longer fit the box's
// format.
void InvoiceScreen::nextNumber() {
    const long long number = WholeVal(number_->text()) + 1;
    moveToNumber(std::min(number, kLastNumber), QStringLiteral("發票--往下前進一號"));
}

// Searches the track on screen. When there is no blank number or the read fails, the number stays
// and the same invoice is loaded again.
void InvoiceScreen::lowestBlankNumber() {
    std::optional<QString> blank;
    try {
        BusyCursor busy;
        Db db(context_.books());
        blank = LowestBlankNumber(db, year_->text(), period_->text(), track_->text());
    } catch (const DbError& error) {
        log(QStringLiteral("發票--") + error.message());
    }
    if (blank) {
        number_->setText(*blank);
        saveCurrentNumber(*blank);
    }
    log(QStringLiteral("發票--跳到最接近的空白發票"));
    LoadCurrentInvoice();
}

void InvoiceScreen::jumpToNumber() {
    JumpDialog dialog(context_, this);
    {
        // The dialog can move the current number while it is open. The announcements are ignored
        // until it closes, and the identity is then taken over once, whichever way it was closed.
        const QScopedValueRollback own(ownMove_, true);
        dialog.exec();
    }
    copyIdentityFromSettings();
    LoadCurrentInvoice();
}

void InvoiceScreen::dateToToday() {
    date_->setText(TodayRoc());
    LoadCurrentInvoice();
}

void InvoiceScreen::dateChanged() {
    colourDate();
    log(QStringLiteral("發票--變更日期為") + date_->text());
}

// Text that is not one number, and a rate of zero or below, go back to the rate of the settings:
// abc, 0 and -5 all end as the default. The totals are worked out after the correction, so they
// use the rate finally shown.
void InvoiceScreen::rateChanged() {
    const QString& defaultRate = context_.settings().TaxRate;
    if (!IsSingleNumber(rate_->text())) rate_->setText(defaultRate);
    if (Val(rate_->text()) <= 0) rate_->setText(defaultRate);
    log(QStringLiteral("發票--變更稅率為") + rate_->text());
    RecalculateTotals();
}

// ---- What other operations read and set

InvoiceSnapshot InvoiceScreen::snapshot() const {
    InvoiceSnapshot s;
    s.year = year_->text();
    s.period = period_->text();
    s.track = track_->text();
    s.number = number_->text();
    s.date = date_->text();
    s.header1 = header1_->text();
    s.header2 = header2_->text();
    s.header3 = header3_->text();
    s.customerName = customerName_->text();
    s.businessNumber = businessNumber_->text();
    s.customerCode = customerCode_->text();
    for (int i = 0; i < items_->rowCount(); ++i) s.items << ItemRowOf(*items_, i);
    s.remark1 = remark1_->text();
    s.remark2 = remark2_->text();
    s.untaxed = untaxed_->text();
    s.tax = tax_->text();
    s.total = total_->text();
    s.rate = rate_->text();
    s.taxType = taxType_->currentText();
    s.status = status_->text();
    s.keeping = keeping();
    return s;
}

bool InvoiceScreen::reprintTicked() const {
    return reprint_->isChecked();
}

void InvoiceScreen::untickReprint() {
    reprint_->setChecked(false);
}

bool InvoiceScreen::businessNumberCheckTicked() const {
    return checkBusinessNumber_->isChecked();
}

void InvoiceScreen::setCustomerCode(const QString& code) {
    customerCode_->setText(code);
}

void InvoiceScreen::setNumberBox(const QString& number) {
    number_->setText(number);
}

// The snapshot is taken before anything else and handed to the end as well, so the details printed
// there are those of the invoice that was sent, whatever the boxes show by then.
void InvoiceScreen::printCurrentInvoice() {
    const InvoiceSnapshot invoice = snapshot();
    // A key or click meanwhile would act on a screen the print is about to reload.
    printHold_ = std::make_unique<InputHold>(this);
    // The hold is set before this call, since the end may be reported within it or later. It is
    // released first thing in the callback, so the screen is usable again when the result is
    // shown.
    IssueInvoiceAsking(context_, invoice, reprintTicked(), businessNumberCheckTicked(), *devices_,
                       this, [this, invoice](const PrintResult& result) {
                           printHold_.reset();
                           showPrintEnd(invoice, result);
                       });
}

// Carries the result back to the screen. A recorded or reprinted invoice ends in a reload; other
// results keep the typed items, so the operator can correct the entry and print again.
void InvoiceScreen::showPrintEnd(const InvoiceSnapshot& invoice, const PrintResult& result) {
    if (result.customerCode != invoice.customerCode) setCustomerCode(result.customerCode);
    // In both cases the settings hold a new current number. After Taken the items stay on screen
    // under that number, ready for another try.
    if (result.end == PrintEnd::Recorded || result.end == PrintEnd::Taken) {
        setNumberBox(context_.settings().CurrentNumber);
    }
    if (result.end == PrintEnd::Refused) showRefusal(result.refusal);
    if (result.end != PrintEnd::Recorded && result.end != PrintEnd::Reprinted) return;
    // The details follow a newly recorded invoice only, not a reprint. They are made from the
    // snapshot and do not depend on the reload below.
    if (result.end == PrintEnd::Recorded && printDetails_->isChecked()) printDetailsOf(invoice);
    untickReprint();
    LoadCurrentInvoice();
}
