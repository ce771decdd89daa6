/*
 * Lists the number booklets allocated for one year and period, and imports allocation files from a
 * folder the caller hands in. The constructor builds the controls and ends with fill(), which
 * reads the year and period boxes, queries the books database and refills the list. importFiles()
 * checks the folder, runs the import, logs and shows what was added or refused, then calls fill()
 * again so that new rows appear. Both methods open their own Db for the length of the call and
 * turn a DbError into a message.
 */
#include "einvoice/gui/allocationsdialog.h"

#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/gui/messagebox.h"
#include "common/gui/reportlist.h"
#include "common/roc.h"
#include "core/context.h"
#include "core/program.h"
#include "db/database.h"
#include "einvoice/allocations.h"
#include "einvoice/migfields.h"

AllocationsDialog::AllocationsDialog(Context& context, const QString& verifiedFolder,
                                     QWidget* parent)
    : QDialog(parent), context_(context), verifiedFolder_(verifiedFolder) {
    setObjectName(QStringLiteral("EInvoiceAllocations"));
    setWindowTitle(QStringLiteral("電子發票配號"));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    year_ = new QLineEdit(context_.settings().CurrentYear, this);
    year_->setObjectName(QStringLiteral("AllocationYear"));
    year_->setMaxLength(3);
    year_->setMaximumWidth(60);
    period_ = new QComboBox(this);
    period_->setObjectName(QStringLiteral("AllocationPeriod"));
    period_->addItems(Periods());
    period_->setCurrentText(context_.settings().CurrentPeriod);
    auto* show = new QPushButton(QStringLiteral("顯示"), this);
    show->setObjectName(QStringLiteral("ShowAllocations"));
    auto* import = new QPushButton(QStringLiteral("匯入上傳程式下載的配號檔"), this);
    import->setObjectName(QStringLiteral("ImportAllocations"));
    top->addWidget(new QLabel(QStringLiteral("年度"), this));
    top->addWidget(year_);
    top->addWidget(new QLabel(QStringLiteral("期別"), this));
    top->addWidget(period_);
    top->addWidget(show);
    top->addStretch(1);
    top->addWidget(import);
    layout->addLayout(top);

    // Shows where the allocation files are looked for, or a note when no upload folder is set.
    // Plain text keeps a path from being read as markup.
    auto* folder =
        new QLabel(QStringLiteral("配號檔目錄: ") +
                       (verifiedFolder_.isEmpty()
                            ? QStringLiteral("(未設定上傳程式目錄)")
                            : QDir::toNativeSeparators(
                                  QDir(verifiedFolder_)
                                      .filePath(QString::fromUtf16(Mig::kAllocationMessage)))),
                   this);
    folder->setObjectName(QStringLiteral("AllocationFolder"));
    folder->setTextFormat(Qt::PlainText);
    layout->addWidget(folder);

    list_ = new ReportList(this);
    list_->setObjectName(QStringLiteral("AllocationList"));
    list_->setColumns({{QStringLiteral("字軌"), 700},
                       {QStringLiteral("起號"), 1300},
                       {QStringLiteral("迄號"), 1300},
                       {QStringLiteral("本數"), 700, true},
                       {QStringLiteral("領用"), 2200},
                       {QStringLiteral("產生日期"), 1300}});
    layout->addWidget(list_, 1);

    // Connected after the boxes got their starting values, so setting the period above does not
    // run fill() before list_ exists. The year box has no connection of its own: a typed year
    // counts at the next fill().
    connect(show, &QPushButton::clicked, this, &AllocationsDialog::fill);
    connect(period_, &QComboBox::currentTextChanged, this, &AllocationsDialog::fill);
    connect(import, &QPushButton::clicked, this, &AllocationsDialog::importFiles);
    resize(720, 420);
    fill();
}

void AllocationsDialog::fill() {
    QList<QStringList> rows;
    try {
        Db db(context_.books());
        for (const AllocationShare& s :
             PeriodAllocationShares(db, year_->text().trimmed(), period_->currentText())) {
            // The cells must keep the order of the columns set in the constructor. An empty holder
            // reads as not taken, whatever alone says; holder "A" shows as "A", or as "A (專用)"
            // when alone is set.
            rows << QStringList{s.track,
                                s.first,
                                s.last,
                                QString::number(s.booklets),
                                s.holder.isEmpty() ? QStringLiteral("未領用")
                                : s.alone          ? s.holder + QStringLiteral(" (專用)")
                                                   : s.holder,
                                s.day};
        }
    } catch (const DbError& error) {
        MessageBox::inform(this, error.message());
    }
    // Runs after a database error too, so the rows of the period shown before do not stay under
    // the new choice.
    list_->refill(rows);
}

void AllocationsDialog::importFiles() {
    // The empty test is needed besides exists(): QDir takes an empty path as the current
    // directory, which would pass.
    if (verifiedFolder_.isEmpty() || !QDir(verifiedFolder_).exists()) {
        MessageBox::inform(this, QStringLiteral("找不到上傳程式的下載目錄, 請在電子發票設定選擇"));
        return;
    }
    AllocationImport import;
    try {
        Db db(context_.books());
        import = ImportAllocations(db, verifiedFolder_, context_.settings().MyBusinessNumber,
                                   TodayRoc());
    } catch (const DbError& error) {
        MessageBox::inform(this, QStringLiteral("配號沒有匯入:\n") + error.message());
        return;
    }
    for (const QString& line : import.added)
        context_.log().write(QStringLiteral("電子發票--匯入配號 ") + line);
    for (const QString& line : import.refused) {
        context_.log().write(QStringLiteral("電子發票--配號檔沒有匯入 ") + line);
    }
    // With two added and one refused, the text is a heading with the count 2, two lines, a blank
    // line from the leading \n, the second heading and the refused line.
    QStringList lines;
    lines << (import.added.isEmpty() ? QStringLiteral("沒有新的配號")
                                     : QStringLiteral("匯入%1筆配號:").arg(import.added.size()));
    lines += import.added;
    if (!import.refused.isEmpty()) lines << QStringLiteral("\n沒有匯入的檔案:") << import.refused;
    MessageBox::inform(this, lines.join(u'\n'));
    fill();
}
