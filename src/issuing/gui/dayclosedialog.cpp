/*
 * Computes a till's shift, its day or the day of all tills, shows the result as text lines, and
 * stores, prints or saves those lines. compute() is the centre: it checks the boxes, reads the
 * books and fills figures_, lines_ and the report. The print and PDF actions take lines_ as it
 * stands and compute only when it is empty, whereas record() always computes afresh before
 * storing. scope() turns the chosen radio button into the date, till and start time to count, and
 * relies on compute() having set shiftStart_ for a shift.
 */
#include "issuing/gui/dayclosedialog.h"

#include <QDateTime>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "common/cp950.h"
#include "common/gui/filechooser.h"
#include "common/gui/inputhold.h"
#include "common/gui/linespages.h"
#include "common/gui/messagebox.h"
#include "common/numbers.h"
#include "common/roc.h"
#include "common/textfile.h"
#include "common/wait.h"
#include "core/context.h"
#include "core/program.h"
#include "db/database.h"
#include "einvoice/proof.h"
#include "einvoice/proofprinter.h"
#include "issuing/printing.h"

namespace {

// Auto-default is off because Enter in one of the boxes already computes; in a dialog the same key
// would otherwise press a button as well.
QPushButton* Button(const QString& name, const QString& caption) {
    auto* button = new QPushButton(caption);
    button->setObjectName(name);
    button->setAutoDefault(false);
    return button;
}

// The close's lines on the roll, one text line each, as the receipt printer prints a slip.
Proof SlipProof(const QStringList& lines) {
    // Each line becomes a single cell that starts at the left edge and spans the content width of
    // the roll.
    Proof proof;
    for (const QString& line : lines) {
        ProofLine text;
        text.cells = {{line, 0, ContentWidthMm(ProofPaper::Roll57)}};
        proof.lines << text;
    }
    return proof;
}

QString Now() {
    return QTime::currentTime().toString(QStringLiteral("HH:mm:ss"));
}

}  // namespace

DayCloseDialog::DayCloseDialog(Context& context, DeviceQueue& devices, QWidget* parent)
    : QDialog(parent), context_(context), devices_(devices) {
    setObjectName(QStringLiteral("DayCloseWindow"));
    setWindowTitle(QStringLiteral("交班 / 日結"));
    shift_ = new QRadioButton(QStringLiteral("本班交班"));
    shift_->setObjectName(QStringLiteral("closeShift"));
    day_ = new QRadioButton(QStringLiteral("本收銀台日結"));
    day_->setObjectName(QStringLiteral("closeDay"));
    allTills_ = new QRadioButton(QStringLiteral("全部收銀台日結"));
    allTills_->setObjectName(QStringLiteral("closeAllTills"));
    // Checked before the toggled signals are connected, so compute() does not run while the boxes
    // and the report are still missing.
    shift_->setChecked(true);
    auto* scopes = new QHBoxLayout;
    for (QRadioButton* button : {shift_, day_, allTills_}) {
        scopes->addWidget(button);
        connect(button, &QRadioButton::toggled, this, [this](bool on) {
            // Changing the scope toggles two buttons, one off and one on; reacting to the one
            // going on computes once.
            if (on) compute();
        });
    }
    date_ = new QLineEdit(TodayRoc());
    date_->setObjectName(QStringLiteral("closeDate"));
    cashFloat_ = new QLineEdit;
    cashFloat_->setObjectName(QStringLiteral("closeFloat"));
    counted_ = new QLineEdit;
    counted_->setObjectName(QStringLiteral("closeCounted"));
    for (QLineEdit* box : {date_, cashFloat_, counted_}) {
        connect(box, &QLineEdit::returnPressed, this, &DayCloseDialog::compute);
    }
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("日期"), date_);
    form->addRow(QStringLiteral("零用金"), cashFloat_);
    form->addRow(QStringLiteral("點算現金"), counted_);

    report_ = new QPlainTextEdit;
    report_->setObjectName(QStringLiteral("closeReport"));
    report_->setReadOnly(true);
    QFont mono(QStringLiteral("Noto Sans Mono CJK TC"));
    // Where the named font is not installed the hint asks for another fixed-width one, so text
    // aligned with spaces stays aligned.
    mono.setStyleHint(QFont::Monospace);
    report_->setFont(mono);
    report_->setMinimumSize(420, 460);

    QPushButton* computeButton = Button(QStringLiteral("closeCompute"), QStringLiteral("計算(&C)"));
    QPushButton* recordButton =
        Button(QStringLiteral("closeRecord"), QStringLiteral("結帳存檔(&S)"));
    QPushButton* pdf = Button(QStringLiteral("closePdf"), QStringLiteral("另存 PDF"));
    QPushButton* page = Button(QStringLiteral("closePrint"), QStringLiteral("列印 A4"));
    QPushButton* invoicePrinter =
        Button(QStringLiteral("closeInvoicePrinter"), QStringLiteral("發票機列印"));
    QPushButton* proofPrinter =
        Button(QStringLiteral("closeProofPrinter"), QStringLiteral("證明聯印表機列印"));
    connect(computeButton, &QPushButton::clicked, this, &DayCloseDialog::compute);
    connect(recordButton, &QPushButton::clicked, this, &DayCloseDialog::record);
    connect(pdf, &QPushButton::clicked, this, &DayCloseDialog::saveAsPdf);
    connect(page, &QPushButton::clicked, this, &DayCloseDialog::printOnPage);
    connect(invoicePrinter, &QPushButton::clicked, this, &DayCloseDialog::printOnInvoicePrinter);
    connect(proofPrinter, &QPushButton::clicked, this, &DayCloseDialog::printOnProofPrinter);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {computeButton, recordButton, pdf, page, invoicePrinter, proofPrinter}) {
        buttons->addWidget(b);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(scopes);
    layout->addLayout(form);
    layout->addWidget(report_);
    layout->addLayout(buttons);
    // Comes last because it reads the boxes and writes to the report, so the dialog opens with the
    // current shift already computed.
    compute();
}

// An empty till stands for all tills and an empty start for the whole day. For a shift the start
// is shiftStart_, which belongs to the date of the last compute(), so a caller that has changed
// the date computes first.
CloseScope DayCloseDialog::scope() const {
    if (allTills_->isChecked()) return {date_->text().trimmed(), {}, {}};
    return {date_->text().trimmed(), context_.till().shownName(),
            shift_->isChecked() ? shiftStart_ : QString()};
}

// Returns true once figures_, lines_ and the report all come from the boxes as they stand. After a
// refused entry or a failed read it returns false, and lines_ and the report keep the last result.
bool DayCloseDialog::compute() {
    const QString date = date_->text().trimmed();
    if (!RealRocDate(date)) {
        MessageBox::inform(this, QStringLiteral("日期不是正確的日期(") + date + u')');
        return false;
    }
    const DrawerCount count{cashFloat_->text(), counted_->text()};
    if (const QString refusal = DrawerCountRefusal(count); !refusal.isEmpty()) {
        MessageBox::inform(this, refusal);
        return false;
    }
    try {
        BusyCursor busy;
        Db db(context_.books());
        // Has to come before scope(), which puts this time into a shift's scope; in the other
        // order the shift would be counted from the start found by the previous computation.
        shiftStart_ = LastShiftEnd(db, date, context_.till().shownName());
        figures_ = ComputeClose(db, scope());
    } catch (const DbError& error) {
        MessageBox::inform(this, error.message());
        return false;
    }
    const QString title = shift_->isChecked() ? QStringLiteral("交班報表")
                          : day_->isChecked() ? QStringLiteral("日結報表")
                                              : QStringLiteral("日結報表 (全部收銀台)");
    // The drawer count goes into the lines only; the figures come from the books alone. The first
    // line also serves as the title of the PDF and of the printed jobs.
    lines_ = CloseLines(title, scope(), figures_, count, TodayRoc() + u' ' + Now());
    report_->setPlainText(lines_.join(u'\n'));
    return true;
}

// Stores a shift or day of this till. The counted cash is required here, although compute() can
// show a report without it.
void DayCloseDialog::record() {
    if (allTills_->isChecked()) {
        MessageBox::inform(this,
                           QStringLiteral("每台收銀台各自結帳; 全部收銀台的日結只供查看與列印"));
        return;
    }
    if (counted_->text().trimmed().isEmpty()) {
        MessageBox::inform(this, QStringLiteral("請先輸入點算的現金"));
        counted_->setFocus();
        return;
    }
    // Computed again so that sales made since the report was shown are included, and the stored
    // figures and lines belong to the same moment.
    if (!compute()) return;
    int shift = 0;
    try {
        Db db(context_.books());
        shift = StoreShiftClose(db, scope(), figures_, {cashFloat_->text(), counted_->text()},
                                Now(), lines_);
    } catch (const DbError& error) {
        MessageBox::inform(this, error.message());
        return;
    }
    const double expected = figures_.cashExpected(Val(cashFloat_->text()));
    context_.log().write(QStringLiteral("交班--") + context_.till().shownName() + u' ' +
                         date_->text() + QStringLiteral(" 第") + QString::number(shift) +
                         QStringLiteral("班 應有現金") + WholeText(expected) +
                         QStringLiteral(" 點算") + counted_->text().trimmed());
    // The closed shift stays on screen to be printed; 計算 shows the next one.
    MessageBox::inform(this, QStringLiteral("已結帳: ") + date_->text() + QStringLiteral(" 第") +
                                 QString::number(shift) + QStringLiteral("班"));
}

// Saves the report on screen and computes only when there is none yet, so the file matches what
// the operator has read.
void DayCloseDialog::saveAsPdf() {
    if (lines_.isEmpty() && !compute()) return;
    // The date loses its hyphens: a box reading 113-05-20 suggests 日結_1130520.pdf.
    const QString suggested =
        QStringLiteral("日結_") + QString(date_->text()).remove(u'-') + QStringLiteral(".pdf");
    const QString path = FileChooser::save(this, QStringLiteral("另存 PDF 檔"), suggested,
                                           QStringLiteral("PDF 檔 (*.pdf)"));
    // An empty path means the operator cancelled the file dialog.
    if (path.isEmpty()) return;
    QString error;
    if (!ReplaceFile(path, LinesAsPdf(lines_.value(0), lines_), &error)) {
        MessageBox::inform(this, QStringLiteral("PDF 檔無法寫入: ") + error);
        return;
    }
    context_.log().write(QStringLiteral("交班--另存PDF ") + path);
    MessageBox::inform(this, QStringLiteral("已另存 PDF 檔: ") + path);
}

void DayCloseDialog::printOnPage() {
    if (lines_.isEmpty() && !compute()) return;
    QPrinter printer;
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted) return;
    PaintLinesOnPages(printer, lines_);
    context_.log().write(QStringLiteral("交班--列印A4"));
}

void DayCloseDialog::printOnInvoicePrinter() {
    if (lines_.isEmpty() && !compute()) return;
    // Nothing else starts here until the printer has had its say.
    auto hold = std::make_shared<InputHold>(this);
    // The printer can answer after this method has returned, so the callback carries the hold with
    // it. Input stays held as long as the callback exists; a hold local to this method would end
    // too early.
    PrintSlipOnInvoicePrinter(
        context_.printer(), context_.settings().InvoicePrinter, lines_.value(0), lines_, devices_,
        [this, hold](const QString& error) {
            if (!error.isEmpty()) {
                MessageBox::inform(this, QStringLiteral("發票機無法列印: ") + error);
                return;
            }
            context_.log().write(QStringLiteral("交班--發票機列印"));
        });
}

void DayCloseDialog::printOnProofPrinter() {
    if (lines_.isEmpty() && !compute()) return;
    QString error;
    {
        // The block ends the busy cursor before a failure is shown. A problem in the e-invoice
        // settings is reported without trying the printer.
        BusyCursor busy;
        error = context_.eInvoiceProblem();
        if (error.isEmpty()) {
            PrintProofAsSet(context_.printer(), context_.eInvoice(), lines_.value(0),
                            SlipProof(lines_), &error);
        }
    }
    // The text is the sign of failure for both steps above; left empty, the print counts as done
    // and is logged.
    if (!error.isEmpty()) {
        MessageBox::inform(this, QStringLiteral("證明聯印表機無法列印: ") + error);
        return;
    }
    context_.log().write(QStringLiteral("交班--證明聯印表機列印"));
}
