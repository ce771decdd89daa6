/*
 * Collects the business's own data in a four-page wizard and puts it into the settings in one step
 * at the end. Free functions judge and convert plain entry structs; the guide moves text between
 * its boxes and those structs. What is typed on the company page feeds the lines page, whose
 * suggestions are worked out when that page is entered. A page must pass validation before the
 * wizard moves on, and the context's settings stay untouched until accept saves them, so a guide
 * left early leaves no trace.
 */
#include "app/firststart.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QVBoxLayout>
#include <iterator>

#include "app/invoicedefaults.h"
#include "app/mainwindow.h"
#include "common/businessnumber.h"
#include "common/cp950.h"
#include "common/gui/messagebox.h"
#include "common/roc.h"
#include "core/context.h"
#include "issuing/gui/invoicescreen.h"

namespace {
const QString kTitle = QStringLiteral("第一次使用");

// A box of a form page, with its label.
QLineEdit* FormBox(QFormLayout* form, const QString& name, const QString& label, int maxLength) {
    // The box starts without a parent; it gets one when the caller adds the form to a page's
    // layout. Until then nothing owns it. addRow also makes the box the label's buddy, so the
    // letter after "&" in the label jumps to it.
    auto* box = new QLineEdit;
    box->setObjectName(name);
    // This limit counts characters, not printed bytes: 60 Chinese characters would take 120 bytes
    // in CP950. The byte limit of a printed line therefore needs its own check.
    box->setMaxLength(maxLength);
    form->addRow(label, box);
    return box;
}

QLabel* Words(QWidget* parent, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    return label;
}

// The five lines in the order of the boxes and of the defaults' refusal.
QString* LineAt(InvoiceLines& lines, int i) {
    // The index must be 0 to 4 and is not checked here. Changing this order means changing lines_
    // and the array in InvoiceDefaultsRefusal with it, or a refusal would point at the wrong box.
    QString* const all[] = {&lines.header1, &lines.header2, &lines.header3, &lines.remark1,
                            &lines.remark2};
    return all[i];
}

// The phone and business number in the first form that fits one printed line; a phone too long
// for any leaves the number alone.
QString HeaderWithPhoneAndNumber(const QString& phone, const QString& businessNumber) {
    // With an eight-digit number the first form needs 21 bytes besides the phone and the second
    // 19. At 34 bytes a line, a phone of up to 13 bytes gets the first form, one of 14 or 15 the
    // second, and a longer one is left out.
    const QString alone = QStringLiteral("統編: ") + businessNumber;
    if (phone.isEmpty()) return alone;
    for (const QString& line :
         {QStringLiteral("電話: ") + phone + u' ' + alone,
          QStringLiteral("電話 ") + phone + QStringLiteral(" 統編 ") + businessNumber}) {
        if (Cp950Length(line) <= kPrintedTextBytes) return line;
    }
    return alone;
}
}  // namespace

// Both values must still equal the shipped ones, so changing either the name or the number ends
// the first start. Skipping the guide changes neither, and the answer stays true.
bool IsFirstStart(const AppSettingsRecord& settings) {
    const AppSettingsRecord defaults = DefaultSettings();
    return settings.MyCompanyName == defaults.MyCompanyName &&
           settings.MyBusinessNumber == defaults.MyBusinessNumber;
}

// Checks run in the order of the boxes, with the character check last, and stop at the first
// fault. `box` is written on a refusal and otherwise keeps the caller's value. No check here asks
// for a phone; the one test it gets is for characters that cannot be printed.
QString CompanyEntryRefusal(const CompanyEntry& entry, CompanyBox* box) {
    const auto refuse = [box](CompanyBox at, const QString& message) {
        if (box) *box = at;
        return message;
    };
    if (entry.name.trimmed().isEmpty()) {
        return refuse(CompanyBox::Name, QStringLiteral("請輸入公司名稱"));
    }
    // The digit check comes first, so BusinessNumberIsValid is asked about eight-digit text alone.
    // The number is judged as given, which is why entry() trims it beforehand.
    if (!IsEightDigitNumber(entry.businessNumber) || !BusinessNumberIsValid(entry.businessNumber)) {
        return refuse(CompanyBox::BusinessNumber, QStringLiteral("統編不正確, 請再檢查一次"));
    }
    // Static, so the pattern is compiled once. [0-9] admits ASCII digits alone, which keeps
    // full-width digits out of the number.
    static const QRegularExpression nineDigits(QStringLiteral("^[0-9]{9}$"));
    if (!nineDigits.match(entry.taxRegistration).hasMatch()) {
        return refuse(CompanyBox::TaxRegistration,
                      QStringLiteral("稅籍編號必須是 9 位數字 (申報的媒體檔要用)"));
    }
    if (entry.address.trimmed().isEmpty()) {
        return refuse(CompanyBox::Address, QStringLiteral("請輸入公司地址"));
    }
    // The settings file and the reports would hold "?" in place of such characters.
    const std::pair<CompanyBox, QString> texts[] = {{CompanyBox::Name, QStringLiteral("公司名稱")},
                                                    {CompanyBox::Phone, QStringLiteral("電話")},
                                                    {CompanyBox::Address, QStringLiteral("地址")}};
    // Runs in parallel with `texts`: the same index must mean the same box in both. The two
    // numbers are absent because the checks above have already limited them to digits.
    const QString* const typed[] = {&entry.name, &entry.phone, &entry.address};
    for (int i = 0; i < int(std::size(texts)); ++i) {
        if (QString refusal = UnprintableRefusal(texts[i].second, *typed[i]); !refusal.isEmpty()) {
            return refuse(texts[i].first, refusal);
        }
    }
    return {};
}

// A line counts as the operator's own as soon as it differs from its shipped example. Offers are
// not shortened: an address of 18 Chinese characters is offered whole at 36 bytes, and
// InvoiceLinesRefusal then turns it down until the operator shortens it.
InvoiceLines SuggestedInvoiceLines(const CompanyEntry& entry, const AppSettingsRecord& settings) {
    const AppSettingsRecord examples = DefaultSettings();
    const auto unless = [](const QString& line, const QString& example, const QString& offer) {
        return line == example ? offer : line;
    };
    return {unless(settings.Header1, examples.Header1, entry.name.trimmed()),
            unless(settings.Header2, examples.Header2, entry.address.trimmed()),
            unless(settings.Header3, examples.Header3,
                   HeaderWithPhoneAndNumber(entry.phone.trimmed(), entry.businessNumber)),
            unless(settings.Remark1, examples.Remark1, QString()),
            unless(settings.Remark2, examples.Remark2, QString())};
}

QString InvoiceLinesRefusal(const InvoiceLines& lines, const AppSettingsRecord& settings,
                            int* line) {
    // Starting from the stored settings supplies the values the guide does not ask for, so the
    // same judge serves here and for the full defaults. A stored tax rate that fails is refused as
    // well, with `line` set to -1.
    InvoiceDefaults defaults = DefaultsFromSettings(settings);
    defaults.header1 = lines.header1;
    defaults.header2 = lines.header2;
    defaults.header3 = lines.header3;
    defaults.remark1 = lines.remark1;
    defaults.remark2 = lines.remark2;
    return InvoiceDefaultsRefusal(defaults, line);
}

// Changes the record in memory; saving is up to the caller. Name, phone and address are trimmed
// here, the numbers are taken as entry() trimmed them, and the invoice lines keep their spaces as
// typed.
void ApplyFirstStart(const FirstStartEntry& entry, AppSettingsRecord& settings) {
    settings.MyCompanyName = entry.company.name.trimmed();
    settings.MyBusinessNumber = entry.company.businessNumber;
    settings.MyTaxRegistration = entry.company.taxRegistration;
    settings.MyPhone = entry.company.phone.trimmed();
    settings.MyAddress = entry.company.address.trimmed();
    settings.Header1 = entry.lines.header1;
    settings.Header2 = entry.lines.header2;
    settings.Header3 = entry.lines.header3;
    settings.Remark1 = entry.lines.remark1;
    settings.Remark2 = entry.lines.remark2;
    // Without an answer the stored price rule stays as it was instead of being switched off.
    if (entry.prices != PriceForm::NotAsked) {
        settings.PriceIncludesTax =
            entry.prices == PriceForm::TaxIncluded ? QStringLiteral("1") : QStringLiteral("0");
    }
}

FirstStartGuide::FirstStartGuide(Context& context, QWidget* parent)
    : QWizard(parent), context_(context) {
    setObjectName(QStringLiteral("FirstStart"));
    setWindowTitle(kTitle);
    setWizardStyle(QWizard::ClassicStyle);
    setOption(QWizard::NoBackButtonOnStartPage);
    setButtonText(QWizard::BackButton, QStringLiteral("< 上一步(&B)"));
    setButtonText(QWizard::NextButton, QStringLiteral("下一步(&N) >"));
    setButtonText(QWizard::FinishButton, QStringLiteral("儲存"));
    setButtonText(QWizard::CancelButton, QStringLiteral("略過"));
    button(QWizard::FinishButton)->setObjectName(QStringLiteral("Command1"));
    button(QWizard::CancelButton)->setObjectName(QStringLiteral("Command2"));
    button(QWizard::NextButton)->setObjectName(QStringLiteral("nextButton"));
    button(QWizard::BackButton)->setObjectName(QStringLiteral("backButton"));
    // All four pages must exist before the guide is shown. entry() reads the boxes of every page
    // at once, even while an early page is open, and the box pointers have no value until these
    // calls set them.
    buildCompanyPage();
    buildLinesPage();
    buildPricesPage();
    buildDevicesPage();
    setMinimumWidth(520);
}

// Registers the page under its fixed id. QWizard starts at the lowest id and moves to the next
// higher one, so the order of the Page enum is the order the operator sees, whatever order the
// pages are built in.
QVBoxLayout* FirstStartGuide::addPage(Page id, const QString& title, const QString& intro) {
    auto* page = new QWizardPage(this);
    page->setTitle(title);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(Words(page, intro));
    setPage(id, page);
    return layout;
}

void FirstStartGuide::buildCompanyPage() {
    QVBoxLayout* layout = addPage(
        CompanyPage, QStringLiteral("公司資料"),
        QStringLiteral("歡迎使用! 請先填寫貴公司的資料, 它們會印在發票的抬頭, 也會用在申報的報表"
                       "和媒體檔。以後可以在 [申報] 的 [關於我] 修改。"));
    auto* form = new QFormLayout;
    // The lengths 8 and 9 of the two number boxes match what CompanyEntryRefusal demands, so
    // surplus digits cannot be typed.
    name_ = FormBox(form, QStringLiteral("companyName"), QStringLiteral("公司名稱(&M)"), 60);
    businessNumber_ =
        FormBox(form, QStringLiteral("businessNumber"), QStringLiteral("統一編號(&U)"), 8);
    taxRegistration_ =
        FormBox(form, QStringLiteral("taxRegistration"), QStringLiteral("稅籍編號(&T)"), 9);
    phone_ = FormBox(form, QStringLiteral("phone"), QStringLiteral("電話(&P)"), 30);
    address_ = FormBox(form, QStringLiteral("address"), QStringLiteral("地址(&A)"), 80);
    layout->addLayout(form);
}

void FirstStartGuide::buildLinesPage() {
    QVBoxLayout* layout = addPage(
        LinesPage, QStringLiteral("發票抬頭與備註"),
        QStringLiteral("每一張新發票都從這幾行開始。每行最多 34 字元 (中文字算 2 個), 太長的發票"
                       "不能列印。備註會印在每一張發票上, 不需要的請留空白。以後可以在 "
                       "[發票內定值] 修改。"));
    auto* form = new QFormLayout;
    const char* const names[] = {"header1", "header2", "header3", "remark1", "remark2"};
    const char16_t* const labels[] = {u"抬頭一(&1)", u"抬頭二(&2)", u"抬頭三(&3)", u"備註一(&4)",
                                      u"備註二(&5)"};
    // The loop runs over lines_, so `names` and `labels` must hold at least as many entries, in
    // the order LineAt uses.
    for (int i = 0; i < int(std::size(lines_)); ++i) {
        lines_[i] = FormBox(form, QString::fromLatin1(names[i]), QString::fromUtf16(labels[i]), 60);
    }
    layout->addLayout(form);
}

void FirstStartGuide::buildPricesPage() {
    QVBoxLayout* layout = addPage(PricesPage, QStringLiteral("單價怎麼輸入"),
                                  QStringLiteral("開發票時, 您輸入的單價是哪一種?"));
    // The layout was created on the page, so its parent widget is that page. Both radio buttons
    // need this common parent to exclude each other. Neither starts checked: entry() then reports
    // NotAsked, and the operator has to make a choice before going on.
    QWidget* page = layout->parentWidget();
    withTax_ = new QRadioButton(
        QStringLiteral("含稅價(&I), 就是貨架上的標價 (賣給一般消費者的商店多半是這種)"), page);
    withTax_->setObjectName(QStringLiteral("pricesWithTax"));
    withoutTax_ =
        new QRadioButton(QStringLiteral("未稅價(&W), 營業稅另外加上去 (賣給公司行號)"), page);
    withoutTax_->setObjectName(QStringLiteral("pricesWithoutTax"));
    layout->addWidget(withTax_);
    layout->addWidget(withoutTax_);
    layout->addWidget(Words(page, QStringLiteral("選含稅價時, 發票畫面的 [以含稅金額反算] 會勾"
                                                 "好, 程式從標價算出未稅單價。以後可以在 "
                                                 "[發票內定值] 修改。")));
    layout->addStretch();
}

void FirstStartGuide::buildDevicesPage() {
    QVBoxLayout* layout =
        addPage(DevicesPage, QStringLiteral("接下來"),
                QStringLiteral(
                    "按 [儲存] 後還有兩步:\n"
                    "1. 按發票畫面上方的 [設定連接埠] 按鈕, 選擇發票印表機; 有電子錢櫃或來客顯示"
                    "器的, 也在那裡選它們的連接埠。沒有選發票印表機就不能列印發票。開立電子發票"
                    "的, 請再按左邊的 [電子發票設定]。\n"
                    "2. 按左邊的 [產生空白發票] 按鈕, 產生第一盒空白發票, 就可以開始開立發票。"));
    openPorts_ =
        new QCheckBox(QStringLiteral("儲存後立刻開啟 [設定連接埠](&O)"), layout->parentWidget());
    openPorts_->setObjectName(QStringLiteral("openPorts"));
    openPorts_->setChecked(true);
    layout->addWidget(openPorts_);
    layout->addStretch();
}

// The text is taken untrimmed, so what is judged, compared and saved is exactly what the box
// shows.
InvoiceLines FirstStartGuide::typedLines() const {
    InvoiceLines lines;
    for (int i = 0; i < int(std::size(lines_)); ++i) *LineAt(lines, i) = lines_[i]->text();
    return lines;
}

FirstStartEntry FirstStartGuide::entry() const {
    FirstStartEntry entry;
    // The values fill CompanyEntry by position, so their order must follow its declaration. The
    // numbers are trimmed because their checks allow nothing but digits; the other texts stay raw
    // and are trimmed where they are used.
    entry.company = {name_->text(), businessNumber_->text().trimmed(),
                     taxRegistration_->text().trimmed(), phone_->text(), address_->text()};
    entry.lines = typedLines();
    entry.prices = withTax_->isChecked()      ? PriceForm::TaxIncluded
                   : withoutTax_->isChecked() ? PriceForm::WithoutTax
                                              : PriceForm::NotAsked;
    return entry;
}

bool FirstStartGuide::opensPortSettings() const {
    return openPorts_->isChecked();
}

// QWizard calls this when a page is entered by Next, and again after going back and forward. At
// first boxes and offered_ are both empty, so every line takes its offer. If the company then
// changes from A to B, a header still reading A becomes B, while one edited to "A shop" stays.
void FirstStartGuide::initializePage(int id) {
    QWizard::initializePage(id);
    if (id != LinesPage) return;
    InvoiceLines offer = SuggestedInvoiceLines(entry().company, context_.settings());
    for (int i = 0; i < int(std::size(lines_)); ++i) {
        if (lines_[i]->text() == *LineAt(offered_, i)) lines_[i]->setText(*LineAt(offer, i));
    }
    // Must come after the loop, which compares the boxes with the previous offer.
    offered_ = offer;
}

// QWizard calls this on Next and on the finish button; false keeps the current page open. The
// devices page has nothing to check and passes.
bool FirstStartGuide::validateCurrentPage() {
    QLineEdit* atFault = nullptr;
    QString refusal;
    switch (currentId()) {
        case CompanyPage: {
            CompanyBox box = CompanyBox::Name;
            refusal = CompanyEntryRefusal(entry().company, &box);
            // Indexed by CompanyBox, so the order must follow that enum. `box` starts at Name,
            // which keeps the index valid when nothing is refused.
            QLineEdit* const boxes[] = {name_, businessNumber_, taxRegistration_, phone_, address_};
            atFault = boxes[static_cast<int>(box)];
            break;
        }
        case LinesPage: {
            int line = 0;
            refusal = InvoiceLinesRefusal(typedLines(), context_.settings(), &line);
            // A refusal about the tax rate gives -1, which has no box on this page; the bound
            // turns it into the first line.
            atFault = lines_[qBound(0, line, int(std::size(lines_)) - 1)];
            break;
        }
        case PricesPage:
            if (entry().prices == PriceForm::NotAsked) {
                refusal = QStringLiteral("請選擇單價是含稅價還是未稅價");
            }
            break;
        default:
            break;
    }
    if (refusal.isEmpty()) return true;
    MessageBox::inform(this, refusal, kTitle);
    // The operator corrects the box at fault without hunting for it.
    if (atFault) {
        atFault->setFocus();
        atFault->selectAll();
    }
    return false;
}

void FirstStartGuide::accept() {
    // Works on a copy, which carries along the settings the guide does not ask about. If saving
    // fails, the message is shown and the guide stays open with everything typed still in its
    // boxes, ready for another try.
    AppSettingsRecord settings = context_.settings();
    ApplyFirstStart(entry(), settings);
    if (const QString failure = context_.saveSettings(settings); !failure.isEmpty()) {
        MessageBox::inform(this, failure);
        return;
    }
    context_.log().write(QStringLiteral("第一次使用--儲存公司資料"));
    // The base call closes the guide as accepted, so it comes last, after a successful save.
    QWizard::accept();
}

void GuideFirstStart(MainWindow* window) {
    FirstStartGuide guide(window->context(), window);
    if (guide.exec() != QDialog::Accepted) return;
    // Clicks the invoice screen's own button, so the port settings open just as they do when the
    // operator presses it. A skipped guide has already returned above.
    if (guide.opensPortSettings()) window->invoiceScreen()->portsButton()->click();
}
