/*
 * Lets the operator return units of one issued e-invoice's items or reduce their amounts, and void
 * allowances already made on it. load() reads the invoice into source_ and fills both tables from
 * it; request() gathers what was typed, and issue() checks it, writes it to the books and prints
 * the slip. Item rows follow the order of source_->items, so a row number is also an item's index.
 * filling_ tells the program's own writes to the cells from the operator's typing. After an
 * allowance is issued or a voiding is tried, load() runs again and the dialog stays open.
 */
#include "issuing/gui/allowancedialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "common/gui/messagebox.h"
#include "common/gui/reportlist.h"
#include "common/numbers.h"
#include "common/roc.h"
#include "common/wait.h"
#include "core/context.h"
#include "core/program.h"
#include "db/database.h"
#include "einvoice/uploadstatus.h"
#include "issuing/einvoiceprint.h"
#include "issuing/gui/printasking.h"

namespace {

// The header labels in the constructor and the cells set in load() follow this order. kColumns is
// the number of columns and has to stay last.
enum Column { kName, kQuantity, kPrice, kAmount, kReturned, kReduced, kColumns };
// Marks an amount the program worked out from the units, as against one the operator typed.
constexpr int kWorkedOut = Qt::UserRole;

QTableWidgetItem* ReadOnlyCell(const QString& text, bool number) {
    auto* cell = new QTableWidgetItem(text);
    cell->setFlags(cell->flags() & ~Qt::ItemIsEditable);
    if (number) cell->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return cell;
}

// Falls back to the system's date when the program's day does not read as a real date; the time of
// day comes from the system clock either way.
QDateTime Now() {
    // The program's day, as every record it makes takes it.
    return QDateTime(RealRocDate(TodayRoc()).value_or(QDate::currentDate()), QTime::currentTime());
}

}  // namespace

// The context and the upload reading are kept by reference, so both must outlive the dialog.
AllowanceDialog::AllowanceDialog(Context& context, const UploadReading& uploads,
                                 const InvoiceKey& key, QWidget* parent)
    : QDialog(parent), context_(context), uploads_(uploads), key_(key) {
    setObjectName(QStringLiteral("AllowanceDialog"));
    setWindowTitle(QStringLiteral("折讓 ") + key.track.toUpper() + u'-' + key.number);
    auto* layout = new QVBoxLayout(this);
    invoice_ = new QLabel(this);
    invoice_->setObjectName(QStringLiteral("AllowanceInvoice"));
    invoice_->setTextFormat(Qt::PlainText);
    invoice_->setWordWrap(true);
    layout->addWidget(invoice_);

    items_ = new QTableWidget(0, kColumns, this);
    items_->setObjectName(QStringLiteral("AllowanceItems"));
    items_->setHorizontalHeaderLabels(
        {QStringLiteral("品名"), QStringLiteral("數量"), QStringLiteral("單價"),
         QStringLiteral("金額"), QStringLiteral("退回數量"), QStringLiteral("折讓金額(未稅)")});
    items_->horizontalHeader()->setSectionResizeMode(kName, QHeaderView::Stretch);
    items_->verticalHeader()->hide();
    connect(items_, &QTableWidget::cellChanged, this, &AllowanceDialog::cellChanged);
    layout->addWidget(items_, 1);

    auto* options = new QHBoxLayout;
    options->addWidget(new QLabel(QStringLiteral("折讓原因"), this));
    reason_ = new QLineEdit(this);
    reason_->setObjectName(QStringLiteral("AllowanceReason"));
    reason_->setMaxLength(kMaxAllowanceReasonLength);
    options->addWidget(reason_, 1);
    toStock_ = new QCheckBox(QStringLiteral("退回的商品加回庫存"), this);
    toStock_->setObjectName(QStringLiteral("AllowanceToStock"));
    toStock_->setChecked(true);
    options->addWidget(toStock_);
    options->addWidget(new QLabel(QStringLiteral("買方同意"), this));
    agreedBy_ = new QComboBox(this);
    agreedBy_->setObjectName(QStringLiteral("AllowanceAgreedBy"));
    agreedBy_->addItems(AllowanceAgreementWays());
    options->addWidget(agreedBy_);
    // Starts at the moment the dialog opened and does not move on by itself; the operator types
    // over it when the buyer agreed at another time.
    agreedAt_ = new QLineEdit(AgreementTimeText(Now()), this);
    agreedAt_->setObjectName(QStringLiteral("AllowanceAgreedAt"));
    agreedAt_->setToolTip(QStringLiteral("買方同意的日期與時間, 例如 ") + agreedAt_->text());
    options->addWidget(agreedAt_);
    issue_ = new QPushButton(QStringLiteral("開立折讓"), this);
    issue_->setObjectName(QStringLiteral("AllowanceIssue"));
    options->addWidget(issue_);
    layout->addLayout(options);

    layout->addWidget(new QLabel(QStringLiteral("這張發票的折讓單"), this));
    list_ = new ReportList(this);
    list_->setObjectName(QStringLiteral("AllowanceList"));
    list_->setColumns({{QStringLiteral("折讓單號"), 2400},
                       {QStringLiteral("日期"), 1200},
                       {QStringLiteral("金額(未稅)"), 1400, true},
                       {QStringLiteral("稅額"), 1000, true},
                       {QStringLiteral("狀態"), 900},
                       {QStringLiteral("買方同意"), 2600}});
    layout->addWidget(list_, 1);
    auto* actions = new QHBoxLayout;
    void_ = new QPushButton(QStringLiteral("作廢折讓"), this);
    void_->setObjectName(QStringLiteral("AllowanceVoid"));
    actions->addWidget(void_);
    actions->addStretch(1);
    auto* close = new QPushButton(QStringLiteral("關閉"), this);
    actions->addWidget(close);
    layout->addLayout(actions);

    connect(issue_, &QPushButton::clicked, this, &AllowanceDialog::issue);
    connect(void_, &QPushButton::clicked, this, &AllowanceDialog::voidChosen);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    // Runs once the widgets exist, since load() writes to the label, both tables and two of the
    // buttons.
    load();
    resize(760, 520);
}

void AllowanceDialog::load() {
    QString refusal;
    try {
        Db db(context_.books());
        // Without a source the reason is in refusal, which then takes the place of the invoice's
        // own line.
        source_ = ReadAllowanceSource(db, key_, context_.settings(), context_.eInvoice(), &refusal);
    } catch (const DbError& error) {
        // The exception leaves the assignment undone, so the source of an earlier load would
        // otherwise stay and could be used for another allowance.
        source_.reset();
        refusal = error.message();
    }
    // Placing items in the table emits cellChanged, which the flag makes the handler ignore. Both
    // ways out of this method lower it again; otherwise later typing would be ignored too.
    filling_ = true;
    items_->setRowCount(0);
    list_->clear();
    if (!source_) {
        invoice_->setText(refusal);
        issue_->setEnabled(false);
        void_->setEnabled(false);
        filling_ = false;
        return;
    }
    const AllowanceSource& s = *source_;
    invoice_->setText(
        QStringLiteral("發票 %1  日期 %2  買方 %3  可折讓 %4 元%5")
            .arg(s.invoice.number, s.date,
                 s.consumer ? QStringLiteral("消費者") : s.customerName + u' ' + s.businessNumber)
            .arg(s.salesLeft)
            .arg(s.consumer ? QStringLiteral(" (含稅)") : QString()));
    for (const AllowanceSourceItem& item : s.items) {
        const int row = items_->rowCount();
        items_->insertRow(row);
        items_->setItem(row, kName, ReadOnlyCell(item.name, false));
        items_->setItem(row, kQuantity, ReadOnlyCell(GeneralNumber(item.quantity), true));
        items_->setItem(row, kPrice, ReadOnlyCell(item.unitPrice, true));
        items_->setItem(row, kAmount, ReadOnlyCell(QString::number(item.amount), true));
        // Both editable cells get an item even while they are empty, because cellChanged() and
        // request() use the items of a row directly.
        for (int c : {kReturned, kReduced}) {
            auto* cell = new QTableWidgetItem;
            cell->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            cell->setToolTip(QStringLiteral("還能退回 %1, 還能折讓 %2 元")
                                 .arg(GeneralNumber(item.quantityLeft))
                                 .arg(item.amountLeft));
            items_->setItem(row, c, cell);
        }
    }
    for (const AllowanceSummary& a : s.allowances) {
        // An empty status is shown as 開立. The number has to stay in the first column, where
        // voidChosen() reads it.
        list_->addRow({a.number, a.date, QString::number(a.amount), QString::number(a.tax),
                       a.status.isEmpty() ? QStringLiteral("開立") : a.status, a.agreement});
    }
    issue_->setEnabled(true);
    void_->setEnabled(!s.allowances.isEmpty());
    filling_ = false;
}

// Keeps the amount in step with the units. Units that yield an amount replace what the amount cell
// holds and mark it as worked out; typing an amount takes the mark away. When the units yield
// nothing, only a marked amount is emptied: 190 worked out from 2 units disappears, while a typed
// 150 stays.
void AllowanceDialog::cellChanged(int row, int column) {
    if (filling_ || !source_ || row >= source_->items.size()) return;
    // The writes below emit cellChanged again. Without the flag that would pass for an amount
    // typed by the operator and clear the mark just set.
    filling_ = true;
    QTableWidgetItem* reduced = items_->item(row, kReduced);
    if (column == kReduced) {
        reduced->setData(kWorkedOut, false);
    } else if (column == kReturned) {
        const std::optional<AllowanceAmounts> amounts = AmountsForUnits(
            *source_, source_->items.at(row).sequence, items_->item(row, kReturned)->text());
        if (amounts) {
            reduced->setText(QString::number(amounts->amount));
            reduced->setData(kWorkedOut, true);
        } else if (reduced->data(kWorkedOut).toBool()) {
            reduced->setText({});
        }
    }
    filling_ = false;
}

// Needs source_, which issue() checks first. Each item gives a line, an untouched one with empty
// texts, and the sequence ties the line to the invoice's item.
AllowanceRequest AllowanceDialog::request() const {
    AllowanceRequest request;
    for (int row = 0; row < items_->rowCount() && row < source_->items.size(); ++row) {
        const QTableWidgetItem* reduced = items_->item(row, kReduced);
        // An amount worked out from the units is worked out again, with its exact tax.
        request.lines.append({source_->items.at(row).sequence, items_->item(row, kReturned)->text(),
                              reduced->data(kWorkedOut).toBool() ? QString() : reduced->text()});
    }
    request.reason = reason_->text();
    request.toStock = toStock_->isChecked();
    request.agreedBy = agreedBy_->currentText();
    request.agreedAt = agreedAt_->text();
    return request;
}

void AllowanceDialog::refuse(const QString& message) {
    context_.log().write(QStringLiteral("折讓--") + message, true);
    MessageBox::inform(this, message);
}

// Goes from the checks to the write: the e-invoice settings, the typed values, the state of the
// upload, then the books. A refusal on the way returns before load(), so the typed units, amounts
// and reason stay for correction.
void AllowanceDialog::issue() {
    if (!source_) return;
    if (const QString problem = context_.eInvoiceProblem(); !problem.isEmpty()) {
        return refuse(problem);
    }
    const EInvoiceSettingsRecord settings = context_.eInvoice();
    // What the operator typed is checked before the question about the upload: answering it and
    // then being refused for a missing reason or a wrong amount wastes the answer. The issue
    // checks it again against the row as it then stands.
    PlannedAllowance planned;
    if (const QString wrong = PlanAllowance(*source_, request(), Now(), &planned);
        !wrong.isEmpty()) {
        return refuse(wrong);
    }
    QString warning;
    const QString held = AllowanceUploadRefusal(uploads_, source_->invoice.number, &warning);
    if (!held.isEmpty()) return refuse(held);
    if (!warning.isEmpty() && !MessageBox::ask(this, warning + QStringLiteral("\n仍要開立折讓單?"),
                                               QStringLiteral("折讓"))) {
        return;
    }
    EInvoiceAllowance allowance;
    QString refusal;
    try {
        // The busy cursor ends with this block, before a refusal is shown.
        BusyCursor busy;
        Db db(context_.books());
        refusal = IssueAllowance(db, key_, request(), context_.settings(), settings,
                                 context_.till().shownName(), Now(), context_.log(), &allowance);
    } catch (const DbError& error) {
        refusal = error.message();
    }
    if (!refusal.isEmpty()) return refuse(refusal);
    QString error;
    // The allowance is already in the books here, so a slip that fails to print is only reported.
    // The reload still follows and empties the cells; returning early would leave the same units
    // ready to be issued a second time.
    if (!PrintAllowanceSlip(context_.printer(), allowance, settings, &error)) {
        refuse(QStringLiteral("折讓單 ") + allowance.number +
               QStringLiteral(" 已開立, 但證明單無法列印: ") + error);
    }
    reason_->clear();
    load();
}

void AllowanceDialog::voidChosen() {
    const int row = list_->selectedRow();
    if (row < 0) return refuse(QStringLiteral("請先在清單中選擇要作廢的折讓單"));
    // Taken from the list before the reason is asked for. Without a reason the operator has backed
    // out and nothing is voided.
    const QString number = list_->text(row, 0);
    const std::optional<QString> reason = AskVoidReason(this, QStringLiteral("作廢折讓單"));
    if (!reason) return;
    QString refusal;
    try {
        BusyCursor busy;
        Db db(context_.books());
        refusal = VoidAllowance(db, number, *reason, context_.eInvoice(),
                                context_.settings().MyBusinessNumber, context_.till().shownName(),
                                Now(), context_.log());
    } catch (const DbError& error) {
        refusal = error.message();
    }
    if (!refusal.isEmpty()) refuse(refusal);
    // Runs after a refusal as well, so the list shows the allowances as the books now hold them.
    load();
}
