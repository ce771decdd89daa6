/*
 * Lets the operator edit the defaults for new invoices: headers, remarks, tax type and rate, and
 * the entry rules. The constructor builds the controls at fixed twip positions and fills them from
 * the context's settings. Confirming reads them back, has the values checked and saves them; the
 * dialog closes as accepted only when all of that worked. Closing it any other way saves nothing.
 */
#include "app/defaultsdialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "app/invoicedefaults.h"
#include "common/gui/controls.h"
#include "common/gui/messagebox.h"
#include "common/gui/twips.h"
#include "core/context.h"

namespace {

// Leaves room for the label column: labels start 1260 twips before their box, here at 120, the
// left margin of the dialog.
constexpr int kBoxLeft = 1380;
// Puts the right edge at 1380 + 4950 = 6330, shared by the tax rate box (5130 + 1200) and the
// rules frame (120 + 6210). Change them together.
constexpr int kBoxWidth = 4950;

// A box with its label right-aligned in the 1200-twip column before it.
QLineEdit* LabelledBox(QWidget* parent, const char* name, const QString& label, int left, int top,
                       int width) {
    // The label ends 60 twips before the box: for the tax rate box at 5130 it runs from 3870 to
    // 5070.
    Controls::Label(parent, label, left - 1260, top, 1200, Qt::AlignRight);
    return Controls::TextBox(parent, QString::fromLatin1(name), left, top, width);
}

QCheckBox* CheckBox(QWidget* parent, const char* name, const QString& caption, int left, int top,
                    int width) {
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(QString::fromLatin1(name));
    PlaceTwips(box, left, top, width, Controls::kBoxHeight);
    return box;
}

}  // namespace

DefaultsDialog::DefaultsDialog(Context& context, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      context_(context),
      header1_(LabelledBox(this, "Text12", QStringLiteral("抬頭一"), kBoxLeft, 90, kBoxWidth)),
      header2_(LabelledBox(this, "Text13", QStringLiteral("抬頭二"), kBoxLeft, 480, kBoxWidth)),
      header3_(LabelledBox(this, "Text14", QStringLiteral("抬頭三"), kBoxLeft, 870, kBoxWidth)),
      remark1_(LabelledBox(this, "Text6", QStringLiteral("備註一"), kBoxLeft, 1290, kBoxWidth)),
      remark2_(LabelledBox(this, "Text18", QStringLiteral("備註二"), kBoxLeft, 1680, kBoxWidth)),
      taxType_(new QComboBox(this)),
      taxRate_(LabelledBox(this, "Text2", QStringLiteral("稅率"), 5130, 2100, 1200)) {
    setObjectName(QStringLiteral("Form14"));
    setWindowTitle(QStringLiteral("發票內定值"));

    // Repeats the label offsets of LabelledBox by hand, since that helper makes only line edits.
    Controls::Label(this, QStringLiteral("稅別"), kBoxLeft - 1260, 2100, 1200, Qt::AlignRight);
    taxType_->setObjectName(QStringLiteral("Combo1"));
    taxType_->addItems({QStringLiteral("應稅"), QStringLiteral("免稅"), QStringLiteral("零稅")});
    taxType_->setCurrentIndex(0);
    PlaceTwips(taxType_, kBoxLeft, 2100, 1440, Controls::kBoxHeight);
    taxRate_->setAlignment(Qt::AlignCenter);

    auto* rules = new QGroupBox(QStringLiteral("規則"), this);
    PlaceTwips(rules, 120, 2580, 6210, 1185);
    // Positions inside the frame count from its own corner, so 180, 330 lies at 300, 2910 in the
    // dialog. The two boxes below the frame have the dialog as parent and count from the dialog's
    // corner.
    quickEntry_ = CheckBox(rules, "Check2", QStringLiteral("專業級快速輸入(&Q)"), 180, 330, 2880);
    checkBusinessNumber_ =
        CheckBox(rules, "Check6", QStringLiteral("統編檢查(&C)"), 3180, 330, 2880);
    priceIncludesTax_ =
        CheckBox(rules, "Check3", QStringLiteral("以含稅金額反算(&U)"), 180, 750, 2880);
    forceInteger_ = CheckBox(rules, "Check5", QStringLiteral("強制整數(&I)"), 3180, 750, 2880);
    hideNonPositiveStock_ =
        CheckBox(this, "Check4", QStringLiteral("留抵數量低於零不顯示(&Z)"), 150, 3930, 3360);
    backupAfterPrint_ =
        CheckBox(this, "Check1", QStringLiteral("發票列印成功即建立備份(&B)"), 3570, 3930, 3600);

    auto* ok = new QPushButton(QStringLiteral("確定"), this);
    ok->setObjectName(QStringLiteral("Command2"));
    // Enter in one of the text boxes confirms the dialog.
    ok->setDefault(true);
    PlaceTwips(ok, 6570, 210, 1080, 900);
    connect(ok, &QPushButton::clicked, this, &DefaultsDialog::confirm);

    setFixedSize(Twips(7800), Twips(4410));
    // Comes last, because showDefaults writes to the check boxes, which exist only from the lines
    // above.
    showDefaults(DefaultsFromSettings(context_.settings()));
}

// The counterpart of typed. A new field must be added to both: left out here it shows a wrong
// state, left out there confirm would save the struct's initial value in place of the operator's.
void DefaultsDialog::showDefaults(const InvoiceDefaults& d) {
    header1_->setText(d.header1);
    header2_->setText(d.header2);
    header3_->setText(d.header3);
    remark1_->setText(d.remark1);
    remark2_->setText(d.remark2);
    // An unknown tax type leaves the first entry selected.
    if (taxType_->findText(d.taxType) >= 0) taxType_->setCurrentText(d.taxType);
    taxRate_->setText(d.taxRate);
    quickEntry_->setChecked(d.quickEntry);
    checkBusinessNumber_->setChecked(d.checkBusinessNumber);
    priceIncludesTax_->setChecked(d.priceIncludesTax);
    forceInteger_->setChecked(d.forceInteger);
    hideNonPositiveStock_->setChecked(d.hideNonPositiveStock);
    backupAfterPrint_->setChecked(d.backupAfterPrint);
    for (QLineEdit* box : {header1_, header2_, header3_, remark1_, remark2_}) {
        // setText leaves the cursor at the end, which would scroll a long header out of view;
        // moving it back shows the beginning.
        box->setCursorPosition(0);
    }
}

InvoiceDefaults DefaultsDialog::typed() const {
    InvoiceDefaults d;
    d.header1 = header1_->text();
    d.header2 = header2_->text();
    d.header3 = header3_->text();
    d.remark1 = remark1_->text();
    d.remark2 = remark2_->text();
    // Taken from the list as shown. A stored type that the list lacks was displayed as the first
    // entry, 應稅, so confirming without a choice saves 應稅.
    d.taxType = taxType_->currentText();
    d.taxRate = taxRate_->text();
    d.quickEntry = quickEntry_->isChecked();
    d.checkBusinessNumber = checkBusinessNumber_->isChecked();
    d.priceIncludesTax = priceIncludesTax_->isChecked();
    d.forceInteger = forceInteger_->isChecked();
    d.hideNonPositiveStock = hideNonPositiveStock_->isChecked();
    d.backupAfterPrint = backupAfterPrint_->isChecked();
    return d;
}

void DefaultsDialog::confirm() {
    const InvoiceDefaults d = typed();
    // Judges the values exactly as typed, before anything is stored. An empty text means no
    // objection; otherwise the dialog stays open with the operator's entries intact.
    const QString refusal = InvoiceDefaultsRefusal(d);
    if (!refusal.isEmpty()) {
        MessageBox::inform(this, refusal);
        return;
    }
    // A copy of the whole record, so settings that this dialog does not show are saved back
    // unchanged, and a failed save leaves the context's own record alone.
    AppSettingsRecord settings = context_.settings();
    WriteDefaultsToSettings(d, settings);
    // A file that cannot be written keeps the run on the old defaults too, and the dialog open
    // for another try.
    if (const QString failure = context_.saveSettings(settings); !failure.isEmpty()) {
        MessageBox::inform(this, failure);
        return;
    }
    // Reached only after the save, so the log names no change that was not stored.
    context_.log().write(QStringLiteral("設定--變更內定值"));
    accept();
}
