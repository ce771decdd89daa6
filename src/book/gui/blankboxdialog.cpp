/*
 * Takes the values of one box of blank invoices and has its rows written while the window shows
 * each number. startGenerating goes through the typed values, the state of the e-invoice settings,
 * the allocation of an e-invoice box and the operator's consent, and stops at the first that
 * fails. Only after writeBox succeeds does the first number become the current invoice and
 * boxesMade go out. Events are processed during the writing, so writing_ and the disabled button
 * keep the operator from closing the window or starting again meanwhile.
 */
#include "book/gui/blankboxdialog.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "book/blankbox.h"
#include "common/gui/messagebox.h"
#include "common/gui/twips.h"
#include "common/numbers.h"
#include "common/roc.h"
#include "common/wait.h"
#include "core/context.h"
#include "core/program.h"
#include "db/database.h"
#include "einvoice/allocations.h"
#include "einvoice/migfields.h"

namespace {

QLineEdit* NewBox(QWidget* parent, const QString& name, int widthTwips) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setFixedWidth(Twips(widthTwips));
    return box;
}

// The first entry is the one chosen at the start, so the order of entries also sets the default.
QComboBox* NewList(QWidget* parent, const QString& name, const QStringList& entries,
                   int widthTwips) {
    auto* list = new QComboBox(parent);
    list->setObjectName(name);
    list->addItems(entries);
    list->setCurrentIndex(0);
    list->setFixedWidth(Twips(widthTwips));
    return list;
}

// A paper box holds 250 numbers; an e-invoice box is made of whole booklets of 50, as allocated.
QStringList BoxSizes(bool eInvoice) {
    if (!eInvoice) return {QString::number(kBoxSize)};
    QStringList sizes;
    // With booklets of 50, 1 gives a box of 50 numbers, 5 gives 250 and 20 gives 1000.
    for (int booklets : {1, 2, 3, 4, 5, 10, 20})
        sizes << QString::number(booklets * Mig::E0501::kBookletSize);
    return sizes;
}

// This text is also the mark startGenerating compares with: while it is chosen, the box's givenTo
// stays empty.
const QString kAnyTill = QStringLiteral("(各收銀機共用)");

// Whom an e-invoice box may be given to: any till, this one, the tills that hold booklets; a
// till not yet among them is typed.
QStringList TillChoices(const Books& books, const QString& thisTill) {
    QStringList choices{kAnyTill};
    if (!thisTill.isEmpty()) choices << thisTill;
    try {
        Db db(books);
        for (const QString& holder : BookletHolders(db)) {
            // This till may hold booklets itself and is already in the list, so a holder is added
            // only once.
            if (!choices.contains(holder)) choices << holder;
        }
    } catch (const DbError&) {
        // The list is a convenience: a name can still be typed.
    }
    return choices;
}

}  // namespace

// The widgets are created in the order the header declares them, which is also the order Tab
// follows. The e-invoice setting at this moment decides which sizes are offered and whether
// givenTo_ exists; it stays null when e-invoices are off.
BlankBoxDialog::BlankBoxDialog(Context& context, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      context_(context),
      year_(NewBox(this, QStringLiteral("Text10"), 900)),
      period_(NewList(this, QStringLiteral("Combo1"), Periods(), 1200)),
      track_(NewBox(this, QStringLiteral("Text7"), 1200)),
      firstNumber_(NewBox(this, QStringLiteral("Text25"), 1800)),
      count_(NewList(this, QStringLiteral("Combo2"), BoxSizes(context.eInvoice().enabled()), 1200)),
      givenTo_(context.eInvoice().enabled()
                   ? NewList(this, QStringLiteral("Combo3"),
                             TillChoices(context.books(), context.till().shownName()), 2000)
                   : nullptr),
      progress_(new QLineEdit(QStringLiteral("尚未開始"), this)),
      startButton_(new QPushButton(QStringLiteral("開始產生"), this)) {
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("產生空白發票"));
    // The year the program fixed at start-up, so a run past New Year's Eve keeps its year.
    year_->setText(TodayRoc().section(u'-', 0, 0));
    progress_->setObjectName(QStringLiteral("Text3"));
    progress_->setReadOnly(true);
    progress_->setFocusPolicy(Qt::NoFocus);
    startButton_->setObjectName(QStringLiteral("Command2"));
    startButton_->setMinimumWidth(Twips(1500));

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(Twips(240), Twips(240), Twips(240), Twips(240));
    grid->setHorizontalSpacing(Twips(180));
    grid->setVerticalSpacing(Twips(45));
    QList<std::pair<QString, QWidget*>> fields{{QStringLiteral("年度"), year_},
                                               {QStringLiteral("月份"), period_},
                                               {QStringLiteral("首張字軌"), track_},
                                               {QStringLiteral("首張發票八碼"), firstNumber_},
                                               {QStringLiteral("產生張數"), count_}};
    // The till gets a sixth column only when its list was made, so any use of givenTo_ needs this
    // test.
    if (givenTo_) {
        givenTo_->setEditable(true);
        fields << std::pair<QString, QWidget*>{QStringLiteral("給收銀機"), givenTo_};
    }
    for (int column = 0; column < fields.size(); ++column) {
        grid->addWidget(new QLabel(fields.at(column).first, this), 0, column);
        grid->addWidget(fields.at(column).second, 1, column);
    }
    grid->setRowMinimumHeight(2, Twips(240));
    auto* statusRow = new QHBoxLayout;
    statusRow->setSpacing(Twips(90));
    statusRow->addWidget(new QLabel(QStringLiteral("狀態:"), this));
    statusRow->addWidget(progress_, 1);
    // With five fields last is 4: the status line spans columns 0 to 3 and the button stands in
    // column 4. With the till field both reach one column further.
    const int last = static_cast<int>(fields.size()) - 1;
    grid->addLayout(statusRow, 3, 0, 1, last);
    grid->addWidget(startButton_, 3, last);
    // The window takes its size from the layout, so the extra till column widens it without a
    // second set of measures.
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    connect(startButton_, &QPushButton::clicked, this, &BlankBoxDialog::startGenerating);
}

void BlankBoxDialog::startGenerating() {
    const int count = static_cast<int>(WholeVal(count_->currentText()));
    // This comes before the first number is read with WholeVal below, so only text that passed the
    // check is turned into a number.
    const QString problem =
        CheckBoxInput(year_->text(), track_->text(), firstNumber_->text(), count);
    if (!problem.isEmpty()) {
        MessageBox::inform(this, problem);
        return;
    }
    // Whether the box is an e-invoice box is not guessed from a file that was not read whole.
    const QString& settingsProblem = context_.eInvoiceProblem();
    // Read once, so the allocation check and the box itself go by the same answer.
    const bool eInvoice = context_.eInvoice().enabled();
    if (!settingsProblem.isEmpty()) {
        MessageBox::inform(this, settingsProblem + QStringLiteral("\n請先在電子發票設定中確認"));
        return;
    }
    if (eInvoice) {
        QString refusal;
        try {
            Db db(context_.books());
            refusal = AllocatedBoxRefusal(db, year_->text().trimmed(), period_->currentText(),
                                          track_->text(), WholeVal(firstNumber_->text()), count);
        } catch (const DbError& error) {
            // A database fault counts as a refusal: without an answer about the allocation no box
            // is written.
            refusal = error.message();
        }
        if (!refusal.isEmpty()) {
            MessageBox::inform(this, refusal);
            return;
        }
    }
    // The operator is asked only about a box that passed the checks above. A clash with stored
    // numbers comes to light later, in GenerateBox.
    if (!MessageBox::ask(this, QStringLiteral("確定要產生一盒新的發票嗎?"),
                         QStringLiteral("警告"))) {
        return;
    }
    BlankBox box = MakeBlankBox(year_->text(), period_->currentText(), track_->text(),
                                firstNumber_->text(), count, eInvoice);
    box.madeBy = context_.till().shownName();
    // The name is trimmed, so " T2 " gives the box to "T2". An emptied field leaves givenTo empty,
    // the same as choosing any till.
    if (eInvoice && givenTo_ && givenTo_->currentText().trimmed() != kAnyTill) {
        box.givenTo = givenTo_->currentText().trimmed();
    }
    if (!writeBox(box)) return;
    // The rows are already stored at this point, so a failure to save the settings is only
    // reported and the box still counts as made.
    if (const QString failure = MakeBoxCurrent(context_, box); !failure.isEmpty()) {
        MessageBox::inform(this, failure);
    }
    showBoxDone(box);
    // Sent last, when the rows are stored and the fields have been cleared.
    Q_EMIT context_.boxesMade();
}

bool BlankBoxDialog::writeBox(const BlankBox& box) {
    QString failure;
    bool clash = false;
    // processEvents below would deliver a second click on the button and start another box inside
    // this one.
    startButton_->setEnabled(false);
    writing_ = true;
    try {
        // Lives only inside the try block, so the busy cursor is gone before a message box opens.
        BusyCursor busy;
        Db db(context_.books());
        // GenerateBox calls this before each row; processing events lets the new number be painted
        // although the loop holds the program's main thread.
        clash = !GenerateBox(db, box, [this, &box](const QString& number) {
            progress_->setText(box.track + u'-' + number);
            QCoreApplication::processEvents();
        });
    } catch (const DbError& error) {
        failure = error.message();
    }
    writing_ = false;
    // On success the button stays disabled, so it makes one box for each time the window is
    // opened. After a failure it is enabled again for another try.
    if (!clash && failure.isEmpty()) return true;

    startButton_->setEnabled(true);
    if (clash) {
        MessageBox::inform(this, QStringLiteral("輸入範圍中含有已存在的號碼, 無法產生新的發票!"));
    } else {
        // Numbers may already have been shown as they were written, so the text is replaced to
        // tell that the rolled back box does not exist.
        progress_->setText(QStringLiteral("產生失敗, 這一盒發票沒有建立"));
        MessageBox::inform(this, QStringLiteral("這一盒發票沒有建立, 資料庫沒有變更:\n") + failure);
    }
    return false;
}

void BlankBoxDialog::showBoxDone(const BlankBox& box) {
    year_->clear();
    track_->clear();
    firstNumber_->clear();
    context_.log().write(box.eInvoice ? QStringLiteral("產生--新電子發票一盒")
                                      : QStringLiteral("產生--新發票一盒"));
    progress_->setText(QStringLiteral("新發票建立完成"));
}

// Escape and the window's close button both end up here. A request made during the writing is
// dropped, not kept for later, so the operator has to close again.
void BlankBoxDialog::reject() {
    if (!writing_) QDialog::reject();
}
