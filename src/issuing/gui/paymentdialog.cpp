/*
 * Takes the payment of one invoice and shows the change while the operator types. Edits in the
 * amount boxes or the cash box run showChange, which builds a PaymentInput from the texts and
 * shows either the change or a dash. The record button sends the same kind of input to
 * RecordPayment; on success the boxes are locked and the button becomes a close button. recorded_
 * holds which of the two states the dialog is in, and the recorded signal passes the change on.
 */
#include "issuing/gui/paymentdialog.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/gui/controls.h"
#include "common/gui/messagebox.h"
#include "common/numbers.h"
#include "core/context.h"
#include "db/database.h"
#include "issuing/payments.h"

namespace {

// Object names of the amount boxes, matched to PayMethods by position. A method added there needs
// a name here at the same place, or the constructor's loop reads past the end.
const char* const kAmountNames[] = {"payCash", "payCard", "payMobile", "payVoucher", "payOther"};

QLabel* Large(const QString& text, int points, const QString& name) {
    auto* label = new QLabel(text);
    label->setObjectName(name);
    label->setFont(Controls::ControlFont(points));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

}  // namespace

PaymentDialog::PaymentDialog(Context& context, const InvoiceKey& invoice, double total,
                             QWidget* parent)
    : QDialog(parent), context_(context), invoice_(invoice), total_(total) {
    setObjectName(QStringLiteral("PaymentWindow"));
    setWindowTitle(QStringLiteral("收款 ") + invoice.track + invoice.number);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("發票"), new QLabel(invoice.track + invoice.number));
    form->addRow(QStringLiteral("應收金額"),
                 Large(WholeText(total), 20, QStringLiteral("payTotal")));
    // Builds a row per payment method. amounts_ grows in step with PayMethods, and the later loops
    // rely on the index meaning the same method in both.
    for (int i = 0; i < PayMethods().size(); ++i) {
        auto* box = new QLineEdit;
        box->setObjectName(QString::fromLatin1(kAmountNames[i]));
        box->setAlignment(Qt::AlignRight);
        form->addRow(PayMethodWord(PayMethods().at(i)), box);
        amounts_ << box;
        connect(box, &QLineEdit::textChanged, this, &PaymentDialog::showChange);
    }
    tendered_ = new QLineEdit;
    tendered_->setObjectName(QStringLiteral("payTendered"));
    tendered_->setAlignment(Qt::AlignRight);
    form->addRow(QStringLiteral("收現金額"), tendered_);
    connect(tendered_, &QLineEdit::textChanged, this, &PaymentDialog::showChange);
    change_ = Large(QString(), 36, QStringLiteral("payChange"));
    form->addRow(QStringLiteral("找零"), change_);

    record_ = new QPushButton(QStringLiteral("收款完成(&S)"));
    record_->setObjectName(QStringLiteral("payRecord"));
    record_->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("取消"));
    cancel->setObjectName(QStringLiteral("payCancel"));
    cancel->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(record_);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    connect(record_, &QPushButton::clicked, this, &PaymentDialog::record);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // A payment taken before is shown to be corrected; a new one starts as all of it in cash, as
    // most sales are paid.
    std::optional<SalePayment> stored;
    // Filling the boxes below fires textChanged and so showChange, which uses tendered_ and
    // change_. That is why the stored payment is put in only after all the widgets exist.
    try {
        Db db(context_.books());
        stored = PaymentOfSale(db, invoice);
    } catch (const DbError&) {
        // Recording will say what is wrong with the books.
    }
    // Also the case when the books could not be read. The first box gets the whole total, so cash
    // has to stay first in PayMethods.
    if (!stored) {
        amounts_.first()->setText(WholeText(total));
    } else {
        for (int i = 0; i < amounts_.size(); ++i) {
            const double amount = stored->amountOf(PayMethods().at(i));
            // Methods that were not used stay blank instead of showing a zero.
            if (amount != 0) amounts_.at(i)->setText(WholeText(amount));
        }
        // The cash handed over is filled in only when change was given; otherwise the box stays
        // empty.
        if (stored->change > 0) tendered_->setText(WholeText(stored->tendered));
    }
    tendered_->setFocus();
}

// Works on the texts alone and stores nothing, so it can run on every keystroke.
void PaymentDialog::showChange() {
    PaymentInput input{invoice_, {}, tendered_->text()};
    for (int i = 0; i < amounts_.size(); ++i)
        input.amounts.append({PayMethods().at(i), amounts_.at(i)->text()});
    // ChangeOf is asked only for input that passes the check. Otherwise a dash stands in for the
    // figure and the reason goes into the tooltip, so half-typed amounts do not raise a message
    // box. With good input the refusal is empty, which also clears an old tooltip.
    const QString refusal = PaymentRefusal(input, total_);
    change_->setText(refusal.isEmpty() ? WholeText(ChangeOf(input)) : QStringLiteral("—"));
    change_->setToolTip(refusal);
}

void PaymentDialog::record() {
    // The same button serves twice: the first successful click records, the next one closes. The
    // test is whether recorded_ holds a value, so a payment with a change of 0 counts as recorded
    // too.
    if (recorded_) {
        accept();
        return;
    }
    PaymentInput input{invoice_, {}, tendered_->text()};
    for (int i = 0; i < amounts_.size(); ++i)
        input.amounts.append({PayMethods().at(i), amounts_.at(i)->text()});
    PaymentOutcome outcome;
    std::optional<SalePayment> stored;
    // A refusal by RecordPayment and a database error end up in the same text, so one branch below
    // reports both and leaves the boxes open for correction. The connection lives only inside this
    // block and is gone before a message box waits for the operator.
    try {
        Db db(context_.books());
        outcome = RecordPayment(db, input, context_.till().shownName());
        // Read back so that the log describes the payment as stored, not as typed.
        if (outcome.refusal.isEmpty()) stored = PaymentOfSale(db, invoice_);
    } catch (const DbError& error) {
        outcome.refusal = error.message();
    }
    if (!outcome.refusal.isEmpty()) {
        MessageBox::inform(this, outcome.refusal);
        return;
    }
    if (stored) context_.log().write(PaymentLoggedMessage(invoice_, *stored), true);
    // From here on the dialog is in its closing state. Cancelling now still leaves recordedChange
    // filled, so a caller should go by that value and not by the dialog's result.
    recorded_ = outcome.change;
    change_->setText(WholeText(outcome.change));
    for (QLineEdit* box : amounts_) box->setReadOnly(true);
    tendered_->setReadOnly(true);
    record_->setText(QStringLiteral("關閉(&S)"));
    record_->setFocus();
    Q_EMIT recorded(outcome.change);
}
