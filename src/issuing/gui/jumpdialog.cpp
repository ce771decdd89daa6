/*
 * Lets the operator pick the invoice that counts as the current one. The constructor fills the
 * boxes from the settings held by the context; confirm checks the typed values, writes them back
 * through that same context, logs the jump and closes the dialog with accept. A refused value
 * keeps the dialog open with its text untouched.
 */
#include "issuing/gui/jumpdialog.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "common/gui/messagebox.h"
#include "common/gui/twips.h"
#include "common/roc.h"
#include "core/context.h"
#include "issuing/gui/screenparts.h"

JumpDialog::JumpDialog(Context& context, QWidget* parent) : QDialog(parent), context_(context) {
    setObjectName(QStringLiteral("Form13"));
    setWindowTitle(QStringLiteral("跳到指定的發票號碼"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    // Measured in twips like the controls: the button starts at 3900 and is 1455 wide, so it ends
    // at 5355 and leaves 120 to the right edge. Widening a box means moving everything right of it
    // and this size too.
    setFixedSize(Twips(5475), Twips(885));

    ScreenParts::TitleBox(this, QStringLiteral("年度"), 60, 60, 750);
    ScreenParts::TitleBox(this, QStringLiteral("月份"), 840, 60, 900);
    ScreenParts::TitleBox(this, QStringLiteral("字軌"), 1770, 60, 750);
    ScreenParts::TitleBox(this, QStringLiteral("發票八碼"), 2550, 60, 1200);

    year_ = ScreenParts::TextBox(this, QStringLiteral("Text1"), 60, 390, 750);
    period_ = new QComboBox(this);
    period_->setObjectName(QStringLiteral("Combo1"));
    PlaceTwips(period_, 840, 390, 900, ScreenParts::kBoxHeight);
    track_ = ScreenParts::TextBox(this, QStringLiteral("Text3"), 1770, 390, 750);
    number_ = ScreenParts::TextBox(this, QStringLiteral("Text4"), 2550, 390, 1200);

    auto* ok = new QPushButton(QStringLiteral("確定"), this);
    ok->setObjectName(QStringLiteral("Command2"));
    ok->setDefault(true);
    PlaceTwips(ok, 3900, 60, 1455, 660);
    connect(ok, &QPushButton::clicked, this, &JumpDialog::confirm);
    ScreenParts::UseControlFont(this);

    // The first period stays selected when the current one is not among the six.
    period_->addItems(Periods());
    period_->setCurrentIndex(0);
    const AppSettingsRecord& s = context_.settings();
    year_->setText(s.CurrentYear);
    // findText gives -1 for a period that is not in the list.
    const int current = period_->findText(s.CurrentPeriod);
    if (current >= 0) period_->setCurrentIndex(current);
    track_->setText(s.CurrentTrack);
    number_->setText(s.CurrentNumber);
}

void JumpDialog::confirm() {
    QString refusal;
    // The checks run from left to right and stop at the first bad box, so one message is shown at
    // a time. The period needs no check because it can only be picked from the list.
    if (!IsValidYearText(year_->text())) {
        refusal = QStringLiteral("年度不正確");
    } else if (!IsValidTrack(track_->text())) {
        refusal = QStringLiteral("字軌不正確");
    } else if (!IsEightDigitNumber(number_->text())) {
        refusal = QStringLiteral("發票八碼不正確");
    }
    if (!refusal.isEmpty()) {
        MessageBox::inform(this, refusal);
        return;
    }
    // Works on a copy of all the settings, so those not shown here are saved back as they were.
    AppSettingsRecord s = context_.settings();
    s.CurrentYear = year_->text();
    s.CurrentPeriod = period_->currentText();
    // The track is checked as typed and put into capitals only for storing.
    s.CurrentTrack = track_->text().toUpper();
    s.CurrentNumber = number_->text();
    if (const QString failure = context_.saveSettings(s); !failure.isEmpty()) {
        MessageBox::inform(this, failure);
    }
    context_.log().write(QStringLiteral("發票--指定發票號碼"), true);
    accept();
}
