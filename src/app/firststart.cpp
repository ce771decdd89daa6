/*
 * Recognises settings that still hold the example company, asks for the real data and stores it.
 * GuideFirstStart runs the dialog; its accept reads the boxes with entry, has CompanyEntryRefusal
 * check them, lets ApplyCompanyEntry change the live settings and saves them, putting the old
 * record back if the save fails. IsFirstStart and ApplyCompanyEntry both compare with
 * DefaultSettings(), so editing those example texts changes what counts as untouched in settings
 * saved earlier.
 */
#include "app/firststart.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#include "app/mainwindow.h"
#include "common/businessnumber.h"
#include "common/messagebox.h"
#include "common/roc.h"
#include "core/activitylog.h"
#include "issuing/invoicescreen.h"

namespace {
const QString kTitle = QStringLiteral("第一次使用");

// The length limit makes the box itself cut longer typing or pasting, so no message is needed for
// it.
QLineEdit* Box(QWidget* parent, const QString& name, int maxLength) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setMaxLength(maxLength);
    return box;
}

// Without a phone the line holds the number alone, with no empty phone label before it.
QString HeaderWithPhoneAndNumber(const QString& phone, const QString& businessNumber) {
    const QString number = QStringLiteral("統編: ") + businessNumber;
    return phone.isEmpty() ? number : QStringLiteral("電話: ") + phone + u' ' + number;
}
}  // namespace

// Both must still match, so changing either one ends the first start. Skipping the dialog changes
// neither, and the answer stays true.
bool IsFirstStart(const AppSettingsRecord& settings) {
    const AppSettingsRecord defaults = DefaultSettings();
    return settings.MyCompanyName == defaults.MyCompanyName &&
           settings.MyBusinessNumber == defaults.MyBusinessNumber;
}

// Checks in the order of the form and stops at the first fault. `box` is written only on a refusal
// and may be null. The phone is not checked, so it may stay empty.
QString CompanyEntryRefusal(const CompanyEntry& entry, CompanyBox* box) {
    const auto refuse = [box](CompanyBox at, const QString& message) {
        if (box) *box = at;
        return message;
    };
    if (entry.name.trimmed().isEmpty()) {
        return refuse(CompanyBox::Name, QStringLiteral("請輸入公司名稱"));
    }
    // The digit test comes first, so BusinessNumberIsValid is called only with text that passed
    // it.
    if (!IsEightDigitNumber(entry.businessNumber) || !BusinessNumberIsValid(entry.businessNumber)) {
        return refuse(CompanyBox::BusinessNumber, QStringLiteral("統編不正確, 請再檢查一次"));
    }
    // Matched as text, so leading zeros count: 012345678 passes, 12345678 is one digit short.
    // Static, so the pattern is built only once.
    static const QRegularExpression nineDigits(QStringLiteral("^[0-9]{9}$"));
    if (!nineDigits.match(entry.taxRegistration).hasMatch()) {
        return refuse(CompanyBox::TaxRegistration,
                      QStringLiteral("稅籍編號必須是 9 位數字 (申報的媒體檔要用)"));
    }
    if (entry.address.trimmed().isEmpty()) {
        return refuse(CompanyBox::Address, QStringLiteral("請輸入公司地址"));
    }
    return {};
}

// Expects an entry that CompanyEntryRefusal has passed and checks nothing again. The two numbers
// are stored as they come, since entry() has already trimmed them; the other fields are trimmed
// here.
void ApplyCompanyEntry(const CompanyEntry& entry, AppSettingsRecord& settings) {
    const AppSettingsRecord defaults = DefaultSettings();
    settings.MyCompanyName = entry.name.trimmed();
    settings.MyBusinessNumber = entry.businessNumber;
    settings.MyTaxRegistration = entry.taxRegistration;
    settings.MyPhone = entry.phone.trimmed();
    settings.MyAddress = entry.address.trimmed();
    // Each header line is judged by itself, so one rewritten line does not stop the others from
    // being filled. These steps follow the assignments above because they build on the new name,
    // address, phone and number.
    if (settings.Header1 == defaults.Header1) settings.Header1 = settings.MyCompanyName;
    if (settings.Header2 == defaults.Header2) settings.Header2 = settings.MyAddress;
    if (settings.Header3 == defaults.Header3) {
        settings.Header3 = HeaderWithPhoneAndNumber(settings.MyPhone, settings.MyBusinessNumber);
    }
}

FirstStartDialog::FirstStartDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FirstStart"));
    setWindowTitle(kTitle);
    auto* layout = new QVBoxLayout(this);
    auto* intro = new QLabel(
        QStringLiteral("歡迎使用! 請先填寫貴公司的資料, 它們會印在發票的抬頭, 也會用在申報的報表"
                       "和媒體檔。以後可以在 [申報] 的 [關於我] 修改。"),
        this);
    intro->setWordWrap(true);
    layout->addWidget(intro);
    auto* form = new QFormLayout;
    name_ = Box(this, QStringLiteral("companyName"), 60);
    // The limits of 8 here and 9 below match the digit counts that CompanyEntryRefusal demands;
    // change them together.
    businessNumber_ = Box(this, QStringLiteral("businessNumber"), 8);
    taxRegistration_ = Box(this, QStringLiteral("taxRegistration"), 9);
    phone_ = Box(this, QStringLiteral("phone"), 30);
    address_ = Box(this, QStringLiteral("address"), 80);
    form->addRow(QStringLiteral("公司名稱(&N)"), name_);
    form->addRow(QStringLiteral("統一編號(&B)"), businessNumber_);
    form->addRow(QStringLiteral("稅籍編號(&T)"), taxRegistration_);
    form->addRow(QStringLiteral("電話(&P)"), phone_);
    form->addRow(QStringLiteral("地址(&A)"), address_);
    layout->addLayout(form);
    auto* buttons = new QDialogButtonBox(this);
    // The role, not the caption, decides what the button does: AcceptRole raises accepted() and so
    // runs the checks in accept(), while RejectRole below closes the dialog without saving.
    QPushButton* save = buttons->addButton(QStringLiteral("儲存"), QDialogButtonBox::AcceptRole);
    save->setObjectName(QStringLiteral("Command1"));
    save->setDefault(true);
    QPushButton* skip = buttons->addButton(QStringLiteral("略過"), QDialogButtonBox::RejectRole);
    skip->setObjectName(QStringLiteral("Command2"));
    connect(buttons, &QDialogButtonBox::accepted, this, &FirstStartDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &FirstStartDialog::reject);
    layout->addWidget(buttons);
    setMinimumWidth(420);
}

// The numbers are trimmed here because the checks want digits only, and a stray blank would be
// refused. The values must stand in the order of CompanyEntry's fields.
CompanyEntry FirstStartDialog::entry() const {
    return {name_->text(), businessNumber_->text().trimmed(), taxRegistration_->text().trimmed(),
            phone_->text(), address_->text()};
}

void FirstStartDialog::accept() {
    const CompanyEntry typed = entry();
    CompanyBox box = CompanyBox::Name;
    if (const QString refusal = CompanyEntryRefusal(typed, &box); !refusal.isEmpty()) {
        MessageBox::inform(this, refusal, kTitle);
        // The operator corrects the box at fault without hunting for it.
        QLineEdit* const boxes[] = {name_, businessNumber_, taxRegistration_, address_};
        // The enum value is the index, so the array must keep the order of CompanyBox:
        // TaxRegistration is 2 and finds taxRegistration_. The phone box is left out because no
        // refusal concerns it.
        boxes[static_cast<int>(box)]->setFocus();
        boxes[static_cast<int>(box)]->selectAll();
        return;
    }
    AppSettingsRecord& settings = AppSettings();
    // A copy taken before the live record is changed through the reference above.
    const AppSettingsRecord before = settings;
    ApplyCompanyEntry(typed, settings);
    if (!SaveSettings()) {
        // Without this the run would go on with company data that is not on disk. Returning
        // without QDialog::accept keeps the dialog open with the typed text.
        settings = before;
        return;
    }
    LogAction(QStringLiteral("第一次使用--儲存公司資料"));
    // Called last, so an Accepted result means the data is saved; GuideFirstStart relies on that.
    QDialog::accept();
}

// Does not ask IsFirstStart itself; the caller decides when to show it.
void GuideFirstStart(MainWindow* window) {
    FirstStartDialog dialog(window);
    if (dialog.exec() != QDialog::Accepted) return;
    // Comes after the save, because only then do the settings hold the new header lines.
    window->invoiceScreen()->LoadCurrentInvoice();
    MessageBox::inform(window,
                       QStringLiteral("公司資料已存檔。\n下一步: 請按左邊的 [產生空白發票] 按鈕, "
                                      "產生第一盒空白發票, 就可以開始開立發票。"),
                       kTitle);
}
