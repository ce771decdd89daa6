/*
 * Shows the watcher's latest upload reading as a list, with a summary above and the selected row's
 * details below. The constructor builds the widgets, connects the signals, fills from the reading
 * already held and then asks for a new one. Each updated signal from the watcher runs fill(),
 * which rebuilds the rows and the summary and ends in showChosen(). Changing the selection runs
 * showChosen() alone.
 */
#include "einvoice/gui/uploadstatusdialog.h"

#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/gui/reportlist.h"
#include "common/roc.h"
#include "einvoice/uploadwatcher.h"

namespace {

// Indexes of the list's columns. They must keep the order of setColumns() and of the row texts
// built in fill(), since showChosen() reads cells by these numbers.
enum Column { kKind, kNumber, kDate, kState, kReason, kPath };

}  // namespace

UploadStatusDialog::UploadStatusDialog(UploadWatcher* watcher, QWidget* parent)
    : QDialog(parent), watcher_(watcher) {
    setObjectName(QStringLiteral("UploadStatus"));
    setWindowTitle(QStringLiteral("電子發票上傳狀態"));
    auto* layout = new QVBoxLayout(this);
    state_ = new QLabel(this);
    state_->setObjectName(QStringLiteral("UploadStatusSummary"));
    state_->setTextFormat(Qt::PlainText);
    state_->setWordWrap(true);
    layout->addWidget(state_);

    list_ = new ReportList(this);
    list_->setObjectName(QStringLiteral("UploadStatusList"));
    list_->setColumns({{QStringLiteral("種類"), 900},
                       {QStringLiteral("號碼"), 1500},
                       {QStringLiteral("日期"), 1200},
                       {QStringLiteral("狀態"), 1300},
                       {QStringLiteral("原因"), 5000},
                       {QStringLiteral("檔案"), 0}});
    connect(list_, &QTreeWidget::itemSelectionChanged, this, &UploadStatusDialog::showChosen);
    layout->addWidget(list_, 1);

    detail_ = new QPlainTextEdit(this);
    detail_->setObjectName(QStringLiteral("UploadStatusDetail"));
    detail_->setReadOnly(true);
    detail_->setMaximumHeight(90);
    layout->addWidget(detail_);

    auto* refresh = new QPushButton(QStringLiteral("重新讀取"), this);
    refresh->setObjectName(QStringLiteral("UploadStatusRefresh"));
    // Shared by the button and the constructor. The waiting text is set before refresh(), so an
    // update arriving during that call replaces it and not the other way round.
    const auto readAgain = [this] {
        state_->setText(QStringLiteral("讀取中..."));
        watcher_->refresh();
    };
    connect(refresh, &QPushButton::clicked, this, readAgain);
    layout->addWidget(refresh, 0, Qt::AlignRight);
    // Connected before the first readAgain() below, so that reading's signal cannot be missed.
    connect(watcher_, &UploadWatcher::updated, this, &UploadStatusDialog::fill);
    fill();
    // What was printed or voided since the last reading shows without waiting for the next one.
    readAgain();
    resize(900, 480);
}

void UploadStatusDialog::fill() {
    const UploadReading& reading = watcher_->latest();
    QList<QStringList> rows;
    for (const UploadStatus& s : reading.statuses) {
        // Accepted messages need no attention and are left out; the others keep the order the
        // reading gives them.
        if (s.state == UploadState::Accepted) continue;
        rows << QStringList{s.kind,   s.number, s.date.isValid() ? RocDate(s.date) : QString(),
                            s.text(), s.reason, QDir::toNativeSeparators(s.path)};
    }
    // Replies have no number or date, so those cells stay empty to keep the path in its column.
    for (const QString& path : reading.unverified) {
        rows << QStringList{QStringLiteral("回覆"),
                            QString(),
                            QString(),
                            QStringLiteral("上傳程式無法處理"),
                            QStringLiteral("上傳程式無法驗證這個回覆檔, 沒有當作平台的回覆"),
                            QDir::toNativeSeparators(path)};
    }
    list_->refill(rows);
    QStringList lines{UploadSummaryLine(reading)};
    if (!reading.unverified.isEmpty()) {
        lines << QStringLiteral("上傳程式無法處理的回覆%1個 (列在最後)")
                     .arg(reading.unverified.size());
    }
    lines += reading.problems;
    state_->setText(lines.join(u'\n'));
    // Called directly so that the detail matches the new rows even if refilling the list signals
    // no selection change.
    showChosen();
}

void UploadStatusDialog::showChosen() {
    const int row = list_->selectedRow();
    // A negative row means nothing is selected, so the previous row's text must go.
    if (row < 0) {
        detail_->clear();
        return;
    }
    QString text = list_->text(row, kReason);
    if (!list_->text(row, kPath).isEmpty()) {
        text += QStringLiteral("\n檔案: ") + list_->text(row, kPath);
    }
    // With an empty reason the text would begin with the line break put before the file; trimming
    // removes it.
    detail_->setPlainText(text.trimmed());
}
