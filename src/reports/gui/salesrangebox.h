#pragma once

#include <QGroupBox>

#include "reports/salesrange.h"

class QComboBox;
class QLineEdit;
class QRadioButton;

// The range of a chart or an export as the operator picks it: a year and period, or the days
// from one ROC date to another. It starts at today's period and at this month's days so far.
class SalesRangeBox : public QGroupBox {
    Q_OBJECT
  public:
    explicit SalesRangeBox(QWidget* parent);
    SalesRange range() const;

  private:
    QRadioButton* byPeriod_ = nullptr;  // OptionPeriod
    QRadioButton* byDates_ = nullptr;   // OptionDates
    QLineEdit* year_ = nullptr;         // TextYear
    QComboBox* period_ = nullptr;       // ComboPeriod
    QLineEdit* from_ = nullptr;         // TextFrom
    QLineEdit* to_ = nullptr;           // TextTo
};
