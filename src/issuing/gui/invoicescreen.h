#pragma once

#include <QStringList>
#include <QWidget>
#include <memory>
#include <optional>

#include "issuing/invoicesnapshot.h"

class Context;
class DeviceQueue;
class InputHold;
class QAbstractButton;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class QToolButton;
class ReportList;
class UploadWatcher;
struct UploadReading;
struct PrintResult;
struct StoredInvoice;

// The invoice screen (Form1): the main window's only child for the whole run. It shows the
// current invoice, identified by the year, period, track and number of the settings, and the
// entries for filling it; its controls are the only record of the invoice on screen. It follows
// the context by itself: another window's change of the settings, the books or the queue shows
// here at once.
class InvoiceScreen : public QWidget {
    Q_OBJECT
  public:
    explicit InvoiceScreen(Context& context, QWidget* parent = nullptr);
    Context& context() const { return context_; }
    ~InvoiceScreen() override;

    // Shows the stored row of the invoice in the identity boxes, or the defaults.
    void LoadCurrentInvoice();
    // The device thread of the screen's ports, for a window that prints on the invoice printer.
    DeviceQueue& devices() { return *devices_; }
    // Sums the items into the three amounts and queues the last item and the total for the
    // customer display, which shows them while the screen goes on.
    void RecalculateTotals();
    // Adds the item in the entry boxes to the items list; false when a check refused it.
    bool AddInvoiceItem();
    // Deletes the selected row of the items list.
    void DeleteInvoiceItem();

    // What the screen shows, for the operations that work on the invoice.
    InvoiceSnapshot snapshot() const;
    bool reprintTicked() const;
    void untickReprint();
    bool businessNumberCheckTicked() const;
    void setCustomerCode(const QString& code);
    void setNumberBox(const QString& number);

    void copyIdentityFromSettings();
    // Shows the watcher's readings from now on (the shell's watcher; none in a screen alone).
    void watchUploads(const UploadWatcher& watcher);
    void setRuleBoxesFromSettings();

    // The text of the version read-out (Text22), which the exit log line quotes.
    QString versionReadOutText() const;

    // The buttons that open other subsystems' windows; the shell wires them.
    QAbstractButton* searchButton() const;
    QAbstractButton* defaultsButton() const;
    QAbstractButton* portsButton() const;
    QAbstractButton* textImportButton() const;

    // Tells a refusal beyond its log line: the box at fault takes the focus and a red frame, and
    // the status line under the invoice shows the sentence in red for a few seconds.
    void showRefusal(const ScreenRefusal& refusal);

  public Q_SLOTS:
    // What the screen does on the context's signals, connected by the screen itself.
    // invoicePositionChanged: shows the new current invoice; not on the screen's own move, nor
    // while a print of the screen's records its number (the print's end shows the next one).
    void currentInvoiceMoved();
    // entryOptionsChanged, taxDefaultsChanged, printTextsChanged: the rule boxes and what a new
    // invoice starts with, the invoice shown again; once for one save that changed several.
    void defaultsChanged();
    // devicesChanged, eInvoiceChanged (a drawer may hang on the receipt printer).
    void fillDeviceReadOuts();
    // invoiceWritten: the invoice shown again when it is the one on screen.
    void invoiceRowWritten(const QString& year, const QString& period, const QString& track,
                           const QString& number);
    // boxesMade: a number shown as missing may be in a new box now. A box made current moves
    // the current invoice, which shows it already.
    void boxesMade();
    // pendingChanged: the pending-print queue list refilled from the table.
    void refillPendingList();
    // The shown e-invoice's upload status as last read; empty for paper and blank invoices.
    void showUploadStatus();

  protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void buildTopStrip();
    void buildInvoicePanel();
    void buildCustomerFrame(QWidget* panel);
    void buildItemFrame(QWidget* panel);
    void buildTotalsBlock(QWidget* panel);
    void buildRightSide();
    void setUpLists();
    void connectActions();
    void connectLookupsAndQueue();
    void buildKeepingRow();
    void watchFocus();
    void setUpKeys();
    void clearRefusal();
    QWidget* boxOf(ScreenBox box) const;

    void observeContext();
    // A line of the log, also shown in the log box.
    void log(const QString& message);
    void appendToLogBox(const QString& line);
    // Saves the number as the current invoice's, told of as the screen's own move.
    void saveCurrentNumber(const QString& number);
    void showInvoice(const std::optional<StoredInvoice>& row);
    void showStatusPicture(const QString& status);
    void colourDate();
    void showItemCount();
    void focusInQuickEntry(QLineEdit* box);

    void previousNumber();
    void nextNumber();
    void moveToNumber(long long number, const QString& message);
    void lowestBlankNumber();
    void jumpToNumber();
    void dateToToday();
    // The print button: issues the invoice on screen, the screen's input held until the print
    // has ended; once printed, unticks the reprint box and reloads, which after a recording
    // shows the next number.
    void printCurrentInvoice();
    void showPrintEnd(const InvoiceSnapshot& invoice, const PrintResult& result);
    void dateChanged();
    void rateChanged();
    void quantityEntered();
    void priceEntered();
    void costEntered();

    // How a buyer keeps an e-invoice (invoicescreen_keeping.cpp): the row shows in an e-invoice
    // box only, editable while the invoice is blank.
    void showKeeping(const InvoiceKeeping& keeping, bool eInvoice, bool editable);
    InvoiceKeeping keeping() const;
    // The consumer rules of the proof box, and the totals again when the buyer turns from a
    // business into a consumer or back.
    void keepingChanged();
    bool consumerSale() const;
    void printDetailsClicked();
    void printDetailsOf(const InvoiceSnapshot& invoice);

    // Customers, stock, voiding and the queue (invoicescreen_lookups.cpp).
    void searchCustomers(bool byName);
    void takeOverCustomer(int row);
    // The operator's change of the name or number box.
    void customerEdited();
    void pickCustomer();
    void resetCustomerTotals();
    void searchStock();
    // Products sold by a scanned barcode or a typed code (invoicescreen_products.cpp): true when
    // the text was taken as a code, whether or not it named a product.
    bool sellByCode(const QString& text);
    // F11: records how the sale on screen, or the one just printed, was paid.
    void takePayment();
    // The loaded invoice's payment on the payment line, under the refusals' status line.
    void showPayment();
    void showChangeOnDisplay(double change, double total);
    void takeOverStock(int row);
    void pickStock();
    void deleteExhaustedStock();
    void voidInvoice();
    void openAllowances();
    void storePending();
    void fetchPending();
    void listPending();
    void deletePending();
    // The watcher's latest reading; an empty one without a watcher.
    const UploadReading& uploadReading() const;

    const UploadWatcher* uploads_ = nullptr;
    // Top strip
    QToolButton* void_ = nullptr;          // Command9
    QToolButton* search_ = nullptr;        // Command6
    QToolButton* defaults_ = nullptr;      // Command14
    QToolButton* jump_ = nullptr;          // Command8
    QToolButton* print_ = nullptr;         // Command2
    QToolButton* nearestBlank_ = nullptr;  // Command18
    QToolButton* ports_ = nullptr;         // Command10
    QCheckBox* reprint_ = nullptr;         // Check1
    QLineEdit* drawerReadOut_ = nullptr;   // Text26
    QLineEdit* displayReadOut_ = nullptr;  // Text27
    QLineEdit* printerReadOut_ = nullptr;  // Text29
    QLineEdit* versionReadOut_ = nullptr;  // Text22

    // Invoice panel
    QWidget* panel_ = nullptr;
    QLineEdit* year_ = nullptr;                 // Text30
    QLineEdit* period_ = nullptr;               // Text31
    QLineEdit* track_ = nullptr;                // Text23
    QLineEdit* number_ = nullptr;               // Text24
    QComboBox* taxType_ = nullptr;              // Combo1
    QLineEdit* date_ = nullptr;                 // Text17
    QToolButton* today_ = nullptr;              // Command15
    QToolButton* previous_ = nullptr;           // Command1
    QToolButton* next_ = nullptr;               // Command5
    QLineEdit* header1_ = nullptr;              // Text12
    QLineEdit* header2_ = nullptr;              // Text13
    QLineEdit* header3_ = nullptr;              // Text14
    QLineEdit* customerName_ = nullptr;         // Text15
    QLineEdit* businessNumber_ = nullptr;       // Text16
    QLineEdit* customerCode_ = nullptr;         // Text25
    QLineEdit* itemName_ = nullptr;             // Text21
    QLineEdit* quantity_ = nullptr;             // Text8
    QLineEdit* price_ = nullptr;                // Text9
    QLineEdit* itemCode_ = nullptr;             // Text20
    QLineEdit* cost_ = nullptr;                 // Text28
    QPushButton* addItem_ = nullptr;            // Command3
    QPushButton* deleteItem_ = nullptr;         // Command7
    QCheckBox* quickEntry_ = nullptr;           // Check2
    QCheckBox* checkBusinessNumber_ = nullptr;  // Check6
    QCheckBox* priceIncludesTax_ = nullptr;     // Check3
    QCheckBox* forceInteger_ = nullptr;         // Check5
    ReportList* items_ = nullptr;               // ListView1
    QLineEdit* remark1_ = nullptr;              // Text6
    QLineEdit* remark2_ = nullptr;              // Text18
    QLineEdit* itemCount_ = nullptr;            // Text7
    QLineEdit* rate_ = nullptr;                 // Text2
    QLineEdit* status_ = nullptr;               // Text32
    QLabel* kind_ = nullptr;                    // 電子發票 or 紙本, beside the status
    QLabel* uploadStatus_ = nullptr;            // where the e-invoice's upload stands
    QLabel* attention_ = nullptr;               // e-invoice matters the operator must deal with
    bool eInvoiceBox_ = false;                  // the number on screen is of an e-invoice box
    QLineEdit* untaxed_ = nullptr;              // Text3
    QLineEdit* tax_ = nullptr;                  // Text4
    QLineEdit* total_ = nullptr;                // Text5
    QWidget* keepingRow_ = nullptr;
    QComboBox* carrierType_ = nullptr;     // CarrierType
    QLineEdit* carrierId_ = nullptr;       // CarrierId
    QLineEdit* donateCode_ = nullptr;      // DonateCode
    QCheckBox* printProof_ = nullptr;      // PrintProof
    QPushButton* printDetails_ = nullptr;  // PrintDetails: with the next invoice, or now
    QPushButton* allowance_ = nullptr;     // AllowanceButton: the allowances of an issued one
    bool consumerTotals_ = false;
    QLabel* statusLine_ = nullptr;  // the latest refusal, in red for a few seconds
    QLabel* paymentLine_ =
        nullptr;  // PaymentLine: how the invoice was paid, while no refusal shows
    QTimer* statusLineTimer_ = nullptr;

    // Right side
    QPlainTextEdit* logBox_ = nullptr;           // Text10
    ReportList* customers_ = nullptr;            // ListView2
    ReportList* stock_ = nullptr;                // ListView3
    QToolButton* fetchPending_ = nullptr;        // Command11
    QToolButton* storePending_ = nullptr;        // Command4
    QToolButton* importPending_ = nullptr;       // Command19
    QToolButton* listPending_ = nullptr;         // Command12
    QToolButton* deletePending_ = nullptr;       // Command13
    QToolButton* resetCustomers_ = nullptr;      // Command16
    QToolButton* purgeStock_ = nullptr;          // Command17
    ReportList* pending_ = nullptr;              // ListView4
    QCheckBox* hideNonPositiveStock_ = nullptr;  // Check4

    Context& context_;
    // The settings the rule boxes and a new invoice's defaults were last taken from.
    QStringList shownDefaults_;
    // The screen saves or opens the window that saves the current number and shows the invoice
    // itself.
    bool ownMove_ = false;

    // The log box's text as written, CR LF line ends counted as two characters.
    QString logText_;
    // The screen's input while a print waits for its devices.
    std::unique_ptr<InputHold> printHold_;
    // The customer display, the cash drawer on its port and the serial printer; first to go, so
    // that nothing reports back to a screen being taken apart.
    std::unique_ptr<DeviceQueue> devices_;
};
