/*
 * Lets the operator pick a span of time, either a year and period or two dates, and turns the
 * choice into a SalesRange. The constructor fills in both ways from today's date, and range()
 * reads the one whose radio button is checked.
 */
#include "reports/gui/salesrangebox.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include "common/roc.h"
#include "core/program.h"

namespace {

// The width is counted in zeros plus 16 pixels for the edges: ten characters of 7 pixels make 86.
// It sets the size on screen, not how much can be typed.
QLineEdit* Box(QWidget* parent, const QString& name, int characters) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setFixedWidth(box->fontMetrics().horizontalAdvance(u'0') * characters + 16);
    return box;
}

}  // namespace

SalesRangeBox::SalesRangeBox(QWidget* parent) : QGroupBox(QStringLiteral("範圍"), parent) {
    setObjectName(QStringLiteral("FrameRange"));
    byPeriod_ = new QRadioButton(QStringLiteral("期別(&P)"), this);
    byPeriod_->setObjectName(QStringLiteral("OptionPeriod"));
    byDates_ = new QRadioButton(QStringLiteral("日期(&D)"), this);
    byDates_->setObjectName(QStringLiteral("OptionDates"));
    year_ = Box(this, QStringLiteral("TextYear"), 4);
    period_ = new QComboBox(this);
    period_->setObjectName(QStringLiteral("ComboPeriod"));
    period_->addItems(Periods());
    from_ = Box(this, QStringLiteral("TextFrom"), 10);
    to_ = Box(this, QStringLiteral("TextTo"), 10);

    auto* grid = new QGridLayout(this);
    grid->addWidget(byPeriod_, 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("年度"), this), 0, 1);
    grid->addWidget(year_, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("月份"), this), 0, 3);
    grid->addWidget(period_, 0, 4);
    grid->addWidget(byDates_, 1, 0);
    grid->addWidget(new QLabel(QStringLiteral("從"), this), 1, 1);
    grid->addWidget(from_, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("至"), this), 1, 3);
    grid->addWidget(to_, 1, 4);
    grid->setColumnStretch(5, 1);

    const QString today = TodayRoc();
    const QStringList parts = today.split(u'-');
    year_->setText(parts.value(0));
    period_->setCurrentText(PeriodOfMonthText(parts.value(1)));
    // Today's date loses its last two characters and gains "01": "115-03-17" becomes "115-03-01".
    from_->setText(today.left(today.size() - 2) + QStringLiteral("01"));
    to_->setText(today);
    byPeriod_->setChecked(true);
}

// The typed text is trimmed but not checked here; the caller has to ask the result for its
// refusal(), as showCharts does.
SalesRange SalesRangeBox::range() const {
    if (byDates_->isChecked())
        return SalesRange::OfDates(from_->text().trimmed(), to_->text().trimmed());
    return SalesRange::OfPeriod(year_->text().trimmed(), period_->currentText());
}
