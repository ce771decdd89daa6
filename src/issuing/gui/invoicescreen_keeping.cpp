// The invoice screen's row for how a buyer keeps an e-invoice: carrier, donation code, printed
// proof, and the detail slip.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "common/consumer.h"
#include "common/gui/twips.h"
#include "core/activitylog.h"
#include "core/context.h"
#include "db/database.h"
#include "einvoice/consumer.h"
#include "issuing/consumersale.h"
#include "issuing/gui/allowancedialog.h"
#include "issuing/gui/invoicescreen.h"
#include "issuing/gui/screenparts.h"
#include "issuing/invoicerows.h"

using namespace ScreenParts;

namespace {

constexpr int kKeepingTop = 8790;
constexpr int kAllowanceTop = 7680;

}  // namespace

void InvoiceScreen::buildKeepingRow() {
    keepingRow_ = new QWidget(panel_);
    PlaceTwips(keepingRow_, 0, kKeepingTop, 6600, kBoxHeight + 30);
    Label(keepingRow_, QStringLiteral("載具"), 60, 0, 360);
    carrierType_ = new QComboBox(keepingRow_);
    carrierType_->setObjectName(QStringLiteral("CarrierType"));
    carrierType_->addItems(CarrierChoices());
    PlaceTwips(carrierType_, 420, 0, 1140, kBoxHeight);
    // A scanner types the code and Enter; the code is kept exactly as it came.
    carrierId_ = TextBox(keepingRow_, QStringLiteral("CarrierId"), 1590, 0, 1560);
    carrierId_->setToolTip(QStringLiteral("手機條碼或自然人憑證條碼 (可用掃描器)"));
    Label(keepingRow_, QStringLiteral("愛心碼"), 3180, 0, 540);
    donateCode_ = TextBox(keepingRow_, QStringLiteral("DonateCode"), 3750, 0, 720);
    printProof_ = new QCheckBox(QStringLiteral("列印證明聯"), keepingRow_);
    printProof_->setObjectName(QStringLiteral("PrintProof"));
    printProof_->setChecked(true);
    PlaceTwips(printProof_, 4500, 0, 1230, kBoxHeight);
    printDetails_ = new QPushButton(QStringLiteral("列印明細"), keepingRow_);
    printDetails_->setObjectName(QStringLiteral("PrintDetails"));
    printDetails_->setCheckable(true);
    printDetails_->setToolTip(
        QStringLiteral("按下後開立時另印交易明細; 已開立的電子發票按了立即列印"));
    PlaceTwips(printDetails_, 5760, 0, 840, kBoxHeight);
    // Beside the e-invoice marks, below the item count.
    allowance_ = new QPushButton(QStringLiteral("折讓"), panel_);
    allowance_->setObjectName(QStringLiteral("AllowanceButton"));
    allowance_->setToolTip(QStringLiteral("退貨或折讓: 開立或作廢這張電子發票的折讓證明單"));
    PlaceTwips(allowance_, 2300, kAllowanceTop, 660, kBoxHeight);

    connect(carrierId_, &QLineEdit::returnPressed, donateCode_,
            [this] { donateCode_->setFocus(); });
    connect(carrierType_, &QComboBox::currentIndexChanged, this, &InvoiceScreen::keepingChanged);
    for (QLineEdit* box : {carrierId_, donateCode_, businessNumber_}) {
        connect(box, &QLineEdit::textChanged, this, &InvoiceScreen::keepingChanged);
    }
    connect(printDetails_, &QPushButton::clicked, this, &InvoiceScreen::printDetailsClicked);
    connect(allowance_, &QPushButton::clicked, this, &InvoiceScreen::openAllowances);
    keepingRow_->hide();
    allowance_->hide();
}

void InvoiceScreen::showKeeping(const InvoiceKeeping& keeping, bool eInvoice, bool editable) {
    eInvoiceBox_ = eInvoice;
    // Shown values are no change of the operator's: the rules run once, below.
    const QSignalBlocker typeQuiet(carrierType_);
    const QSignalBlocker idQuiet(carrierId_);
    const QSignalBlocker donationQuiet(donateCode_);
    carrierType_->setCurrentText(CarrierChoiceOf(keeping.carrierType));
    carrierId_->setText(keeping.carrierId);
    donateCode_->setText(keeping.donateCode);
    printProof_->setChecked(keeping.printProof);
    printDetails_->setChecked(false);
    for (QWidget* control : {static_cast<QWidget*>(carrierType_), static_cast<QWidget*>(carrierId_),
                             static_cast<QWidget*>(donateCode_)}) {
        control->setEnabled(editable);
    }
    printProof_->setEnabled(editable);
    allowance_->setVisible(eInvoice);
    allowance_->setEnabled(eInvoice && IsIssuedStatus(status_->text()));
    keepingRow_->setVisible(eInvoice);
    // The totals follow once the whole invoice is on screen.
    consumerTotals_ = consumerSale();
    if (editable) keepingChanged();
}

InvoiceKeeping InvoiceScreen::keeping() const {
    if (!eInvoiceBox_) return {};
    return {CarrierTypeOf(carrierType_->currentText()), carrierId_->text(), donateCode_->text(),
            printProof_->isChecked()};
}

bool InvoiceScreen::consumerSale() const {
    return eInvoiceBox_ && IsConsumerNumber(businessNumber_->text());
}

void InvoiceScreen::keepingChanged() {
    if (consumerSale() != consumerTotals_) RecalculateTotals();
    // Only a blank invoice's boxes follow the rules; an issued one shows what was stored.
    if (!carrierType_->isEnabled()) return;
    const bool kept = carrierType_->currentIndex() > 0 || !donateCode_->text().isEmpty();
    if (!consumerSale()) {
        // A business buyer always gets the printed proof.
        printProof_->setChecked(true);
        printProof_->setEnabled(false);
    } else if (kept) {
        printProof_->setChecked(false);
        printProof_->setEnabled(false);
    } else if (!printProof_->isEnabled()) {
        printProof_->setChecked(true);
        printProof_->setEnabled(true);
    }
}

void InvoiceScreen::printDetailsClicked() {
    // On a blank invoice the button stays down and the slip comes with the invoice.
    if (!IsIssuedStatus(status_->text())) return;
    printDetails_->setChecked(false);
    printDetailsOf(snapshot());
}

void InvoiceScreen::printDetailsOf(const InvoiceSnapshot& invoice) {
    QString error;
    try {
        if (PrintInvoiceDetails(context_, invoice, &error)) {
            log(QStringLiteral("明細--列印交易明細"));
            return;
        }
    } catch (const DbError& fault) {
        error = fault.message();
    }
    log(QStringLiteral("明細--") + error);
}

void InvoiceScreen::openAllowances() {
    if (!allowance_->isEnabled()) return;
    AllowanceDialog dialog(context_, uploadReading(),
                           {year_->text(), period_->text(), track_->text(), number_->text()}, this);
    dialog.exec();
    // Returned goods changed the stock the lists show.
    LoadCurrentInvoice();
}
