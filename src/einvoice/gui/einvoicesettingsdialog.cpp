/*
 * Edits the stored e-invoice settings and runs the period's blank-number report. The constructor
 * fills the controls from the context's record, and typed() turns them back into a record that
 * save() compares, checks and stores. The blank-number report and the allocations window work from
 * typed() as well, so a folder just entered counts there before it is saved. Two slots keep
 * dependent controls in step: one for the kind of proof printer, one for the state of the chosen
 * period's blank report.
 */
#include "einvoice/gui/einvoicesettingsdialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPrinterInfo>
#include <QPushButton>

#include "common/gui/filechooser.h"
#include "common/gui/messagebox.h"
#include "common/roc.h"
#include "core/context.h"
#include "core/program.h"
#include "db/database.h"
#include "einvoice/blanknumbers.h"
#include "einvoice/clientfolders.h"
#include "einvoice/gui/allocationsdialog.h"

namespace {

// Makes a line edit owned by parent, with name as its object name. The text goes in before a
// caller can connect to the box, so it sets off no slot.
QLineEdit* Box(QWidget* parent, const char* name, const QString& text) {
    auto* box = new QLineEdit(text, parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

// Makes a combo box that shows the label and keeps the value as item data. The selection is made
// by value, and typed() reads currentData(), so a label can be reworded without touching what is
// stored: the 5.7 cm paper row is stored as "5.7".
QComboBox* Choice(QWidget* parent, const char* name,
                  const QList<std::pair<QString, QString>>& labelsAndValues, const QString& value) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QString::fromLatin1(name));
    for (const auto& [label, data] : labelsAndValues) combo->addItem(label, data);
    // A stored value the box does not offer (a printer not installed here) stays a choice, so
    // that saving other changes keeps it.
    if (combo->findData(value) < 0) combo->addItem(value, value);
    combo->setCurrentIndex(combo->findData(value));
    return combo;
}

const QString& DefaultPrinterLabel() {
    static const QString label = QStringLiteral("(系統預設印表機)");
    return label;
}

}  // namespace

// The order of construction matters in two places: printer_ must exist before
// addReceiptPrinterRows(), which enables or disables it, and blankState_ before showBlankState(),
// which writes into it.
EInvoiceSettingsDialog::EInvoiceSettingsDialog(Context& context, QWidget* parent)
    : QDialog(parent), context_(context) {
    const EInvoiceSettingsRecord& stored = context_.eInvoice();
    setObjectName(QStringLiteral("EInvoiceSettings"));
    setWindowTitle(QStringLiteral("電子發票設定"));
    auto* form = new QFormLayout(this);

    // The note's promise that an unchanged file is not rewritten rests on save(), which closes
    // without storing when typed() equals the loaded record.
    if (!context_.eInvoiceProblem().isEmpty()) {
        auto* problem = new QLabel(
            context_.eInvoiceProblem() +
                QStringLiteral(
                    "\n沒有變更就不會改寫這個檔案; 儲存變更會以下面的設定取代整個檔案。"),
            this);
        problem->setObjectName(QStringLiteral("SettingsProblem"));
        problem->setTextFormat(Qt::PlainText);
        problem->setWordWrap(true);
        problem->setStyleSheet(QStringLiteral("color: red"));
        form->addRow(problem);
    }

    enabled_ = new QCheckBox(QStringLiteral("使用電子發票 (之後產生的發票盒是電子發票字軌)"), this);
    enabled_->setObjectName(QStringLiteral("EInvoiceOn"));
    enabled_->setChecked(stored.enabled());
    form->addRow(enabled_);

    folder_ = Box(this, "UploadFolder", stored.UploadFolder);
    form->addRow(QStringLiteral("上傳程式目錄"), FolderRow(this, folder_, "PickUploadFolder"));
    storageFolder_ = Box(this, "StorageFolder", stored.StorageFolder);
    // The default is a placeholder and not text, so a box left blank is saved as an empty string
    // and not as a fixed path. The next two folder boxes work the same way.
    storageFolder_->setPlaceholderText(QStringLiteral("空白: 上傳程式目錄下的 UpCast/B2SSTORAGE"));
    form->addRow(QStringLiteral("存證上傳目錄"),
                 FolderRow(this, storageFolder_, "PickStorageFolder"));
    messageFolder_ = Box(this, "MessageFolder", stored.MessageFolder);
    messageFolder_->setPlaceholderText(QStringLiteral("空白: 上傳程式目錄下的 UpCast/B2PMESSAGE"));
    form->addRow(QStringLiteral("訊息上傳目錄"),
                 FolderRow(this, messageFolder_, "PickMessageFolder"));
    resultFolder_ = Box(this, "ResultFolder", stored.ResultFolder);
    resultFolder_->setPlaceholderText(QStringLiteral("空白: 上傳程式目錄下的 Unpack/BAK"));
    form->addRow(QStringLiteral("處理結果目錄"),
                 FolderRow(this, resultFolder_, "PickResultFolder"));

    sellerName_ = Box(this, "SellerName", stored.SellerName);
    // The company name and address from the general settings appear as hints here; they are not
    // copied into the e-invoice record when the boxes stay empty.
    sellerName_->setPlaceholderText(context_.settings().MyCompanyName);
    form->addRow(QStringLiteral("賣方名稱"), sellerName_);
    sellerAddress_ = Box(this, "SellerAddress", stored.SellerAddress);
    sellerAddress_->setPlaceholderText(context_.settings().MyAddress);
    form->addRow(QStringLiteral("賣方地址"), sellerAddress_);

    // The key is never shown: the box starts empty, and empty keeps the stored key.
    key_ = Box(this, "QrKey", QString());
    key_->setEchoMode(QLineEdit::Password);
    // Longer than the 32 digits the hint asks for, so a key pasted with a few spaces around it is
    // not cut off before typed() trims it.
    key_->setMaxLength(64);
    // Tells whether a key is stored without revealing it.
    key_->setPlaceholderText(stored.QrKey.isEmpty()
                                 ? QStringLiteral("32個16進位數字")
                                 : QStringLiteral("已設定 (輸入新金鑰才會更換)"));
    form->addRow(QStringLiteral("QR碼加密金鑰"), key_);

    paper_ = Choice(this, "ProofPaper",
                    {{QStringLiteral("5.7公分熱感紙 (含條碼及QR碼)"), QStringLiteral("5.7")},
                     {QStringLiteral("A4"), QStringLiteral("A4")}},
                    stored.ProofPaper);
    form->addRow(QStringLiteral("證明聯紙張"), paper_);
    // The first row has an empty value and stands for the system default printer. For an installed
    // printer the name is both label and value, so the choice is stored by name.
    QList<std::pair<QString, QString>> printers{{DefaultPrinterLabel(), QString()}};
    for (const QString& name : QPrinterInfo::availablePrinterNames()) printers.append({name, name});
    printer_ = Choice(this, "ProofPrinter", printers, stored.ProofPrinter);
    form->addRow(QStringLiteral("證明聯印表機"), printer_);
    // Must follow printer_, since setting up the receipt printer rows ends by enabling or
    // disabling that box.
    addReceiptPrinterRows(form);

    customs_ = Choice(this, "ZeroTaxCustoms",
                      {{QStringLiteral("1 非經海關出口"), QStringLiteral("1")},
                       {QStringLiteral("2 經海關出口"), QStringLiteral("2")}},
                      stored.ZeroTaxCustoms);
    form->addRow(QStringLiteral("零稅率通關方式"), customs_);
    QList<std::pair<QString, QString>> reasons;
    // Offers the nine codes 71 to 79, each as its own label. A stored value outside them is added
    // as a further row by Choice().
    for (int r = 71; r <= 79; ++r) reasons.append({QString::number(r), QString::number(r)});
    zeroReason_ = Choice(this, "ZeroTaxReason", reasons, stored.ZeroTaxReason);
    form->addRow(QStringLiteral("零稅率原因"), zeroReason_);

    // The year and period here choose what to report and are not part of the settings: typed()
    // does not read them, so changing them alone leaves save() with nothing to store.
    blankYear_ = Box(this, "BlankYear", context_.settings().CurrentYear);
    blankYear_->setMaxLength(3);
    blankPeriod_ = new QComboBox(this);
    blankPeriod_->setObjectName(QStringLiteral("BlankPeriod"));
    blankPeriod_->addItems(Periods());
    blankPeriod_->setCurrentText(context_.settings().CurrentPeriod);
    auto* blanks = new QPushButton(QStringLiteral("產生空白發票上傳檔"), this);
    blanks->setObjectName(QStringLiteral("WriteBlankNumbers"));
    connect(blanks, &QPushButton::clicked, this, &EInvoiceSettingsDialog::writeBlankNumbers);
    auto* blankRow = new QHBoxLayout;
    blankRow->addWidget(blankYear_);
    blankRow->addWidget(blankPeriod_);
    blankRow->addWidget(blanks, 1);
    form->addRow(QStringLiteral("期末空白號碼"), blankRow);
    blankState_ = new QLabel(this);
    blankState_->setObjectName(QStringLiteral("BlankReportState"));
    blankState_->setTextFormat(Qt::PlainText);
    blankState_->setWordWrap(true);
    form->addRow(QString(), blankState_);
    // Connected once the label exists and the starting period is set; the direct call below then
    // fills the label for the first time.
    connect(blankYear_, &QLineEdit::textChanged, this, &EInvoiceSettingsDialog::showBlankState);
    connect(blankPeriod_, &QComboBox::currentTextChanged, this,
            &EInvoiceSettingsDialog::showBlankState);
    showBlankState();

    auto* allocations = new QPushButton(QStringLiteral("配號與領用..."), this);
    allocations->setObjectName(QStringLiteral("OpenAllocations"));
    // typed() is evaluated at the click, so the allocations window gets the folder derived from
    // what the boxes hold now, saved or not. exec() blocks until that window closes, which lets
    // the dialog live on the stack.
    connect(allocations, &QPushButton::clicked, this, [this] {
        AllocationsDialog dialog(context_, ClientVerifiedFolder(typed()), this);
        dialog.exec();
    });
    form->addRow(QStringLiteral("電子發票配號"), allocations);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Save)->setObjectName(QStringLiteral("SaveEInvoice"));
    buttons->button(QDialogButtonBox::Save)->setText(QStringLiteral("儲存"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    // Goes to save() and not straight to accept(), so the window stays open with its input when
    // the settings are refused or cannot be stored.
    connect(buttons, &QDialogButtonBox::accepted, this, &EInvoiceSettingsDialog::save);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
    setMinimumWidth(560);
}

// Reads the controls into a record without storing it. It starts from a copy of the stored record,
// so a field without a control here, and the key when its box is empty, keeps its value. save()
// depends on this: a field dropped here would look like a change and be written back.
EInvoiceSettingsRecord EInvoiceSettingsDialog::typed() const {
    EInvoiceSettingsRecord s = context_.eInvoice();
    s.Enabled = enabled_->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    s.UploadFolder = folder_->text().trimmed();
    s.StorageFolder = storageFolder_->text().trimmed();
    s.MessageFolder = messageFolder_->text().trimmed();
    s.ResultFolder = resultFolder_->text().trimmed();
    s.SellerName = sellerName_->text().trimmed();
    s.SellerAddress = sellerAddress_->text().trimmed();
    if (!key_->text().isEmpty()) s.QrKey = key_->text().trimmed();
    s.ProofPaper = paper_->currentData().toString();
    s.ProofPrinter = printer_->currentData().toString();
    s.ProofPrinterKind = receiptKind_->currentData().toString();
    s.ProofPrinterPort = receiptPort_->text().trimmed().toUpper();
    s.ProofPrinterBaud = receiptBaud_->currentData().toString();
    s.ProofPaperWidth = receiptWidth_->currentData().toString();
    s.ProofPrinterProfile = receiptProfile_->currentData().toString();
    s.ProofCut = receiptCut_->currentData().toString();
    s.DrawerOnPrinter = drawerOnPrinter_->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    s.ZeroTaxCustoms = customs_->currentData().toString();
    s.ZeroTaxReason = zeroReason_->currentData().toString();
    return s;
}

// Adds the rows for a receipt printer, called once from the constructor after printer_ is made. An
// empty kind means the system printer chosen above; the other kinds name how a receipt printer is
// reached.
void EInvoiceSettingsDialog::addReceiptPrinterRows(QFormLayout* form) {
    const EInvoiceSettingsRecord& stored = context_.eInvoice();
    receiptKind_ =
        Choice(this, "proofPrinterKind",
               {{QStringLiteral("系統印表機 (上面選的印表機)"), QString()},
                {QStringLiteral("收據印表機: 序列埠 COM"), QStringLiteral("serial")},
                {QStringLiteral("收據印表機: USB"), QStringLiteral("usb")},
                {QStringLiteral("收據印表機: 網路 (IP:9100)"), QStringLiteral("network")}},
               stored.ProofPrinterKind);
    form->addRow(QStringLiteral("證明聯印表機種類"), receiptKind_);
    receiptPort_ = Box(this, "proofPrinterPort", stored.ProofPrinterPort);
    QList<std::pair<QString, QString>> bauds;
    for (const QString& baud : ReceiptBauds()) bauds.append({baud, baud});
    receiptBaud_ = Choice(this, "proofPrinterBaud", bauds, stored.ProofPrinterBaud);
    auto* portRow = new QHBoxLayout;
    portRow->addWidget(receiptPort_, 1);
    portRow->addWidget(new QLabel(QStringLiteral("鮑率"), this));
    portRow->addWidget(receiptBaud_);
    form->addRow(QStringLiteral("收據印表機連接埠"), portRow);
    // The dot counts in the labels are those of kReceipt58Dots and kReceipt80Dots. At 8 dots to
    // the millimetre, 384 dots cover 48 mm and 576 cover 72 mm, less than the paper's full width.
    receiptWidth_ = Choice(this, "proofPaperWidth",
                           {{QStringLiteral("58公釐 (384點)"), QStringLiteral("58")},
                            {QStringLiteral("80公釐 (576點)"), QStringLiteral("80")}},
                           stored.ProofPaperWidth);
    receiptCut_ = Choice(this, "proofCut",
                         {{QStringLiteral("部分切紙"), QStringLiteral("partial")},
                          {QStringLiteral("全切"), QStringLiteral("full")}},
                         stored.ProofCut);
    auto* paperRow = new QHBoxLayout;
    paperRow->addWidget(receiptWidth_, 1);
    paperRow->addWidget(receiptCut_, 1);
    form->addRow(QStringLiteral("收據紙寬及切紙"), paperRow);
    receiptProfile_ =
        Choice(this, "proofPrinterProfile",
               {{QStringLiteral("ESC/POS 相容 (中文、條碼由印表機印, 先查詢狀態)"),
                 QStringLiteral("escpos")},
                {QStringLiteral("通用 (全部以圖像列印, 不查詢狀態)"), QStringLiteral("image")}},
               stored.ProofPrinterProfile);
    form->addRow(QStringLiteral("收據印表機語言"), receiptProfile_);
    drawerOnPrinter_ = new QCheckBox(
        QStringLiteral("錢櫃接在收據印表機上 (由印表機開錢櫃, 不用錢櫃的COM埠)"), this);
    drawerOnPrinter_->setObjectName(QStringLiteral("drawerOnPrinter"));
    drawerOnPrinter_->setChecked(stored.drawerOnPrinter());
    form->addRow(drawerOnPrinter_);
    // The slot touches the controls made above, so it is connected after the last of them.
    // Choice() has already selected the stored kind by then, hence the direct call below to apply
    // it.
    connect(receiptKind_, &QComboBox::currentIndexChanged, this,
            &EInvoiceSettingsDialog::showReceiptPrinterKind);
    showReceiptPrinterKind();
}

// Leaves either the system printer box or the receipt printer controls enabled, not both. Disabled
// controls keep their values and typed() still reads them, so port, width, cut and profile survive
// a switch to the system printer and back. With "network", for example, printer_ and the baud rate
// are off and the other receipt controls are on.
void EInvoiceSettingsDialog::showReceiptPrinterKind() {
    const QString kind = receiptKind_->currentData().toString();
    const bool receipt = !kind.isEmpty();
    printer_->setEnabled(!receipt);
    for (QWidget* control : std::initializer_list<QWidget*>{
             receiptPort_, receiptWidth_, receiptCut_, receiptProfile_, drawerOnPrinter_}) {
        control->setEnabled(receipt);
    }
    // The baud rate applies to a serial line, so USB and network printers leave it disabled.
    receiptBaud_->setEnabled(kind == u"serial");
    // The hint follows the kind. The last branch covers serial, and also the system printer, where
    // the box is disabled anyway.
    receiptPort_->setPlaceholderText(kind == u"usb" ? QStringLiteral("USB1 (Linux: /dev/usb/lp0)")
                                     : kind == u"network" ? QStringLiteral("192.168.1.50:9100")
                                                          : QStringLiteral("COM3"));
    // A disabled box can still be ticked, and typed() would save that tick with no receipt printer
    // to open the drawer. Going back to a receipt printer leaves it unticked, so it has to be
    // ticked again.
    if (!receipt) drawerOnPrinter_->setChecked(false);
}

// Puts the chosen folder into the box; an empty answer leaves the old text. Nothing is stored
// until save().
void EInvoiceSettingsDialog::pickFolder(QLineEdit* box) {
    const QString folder = FileChooser::folder(this);
    if (!folder.isEmpty()) box->setText(folder);
}

// Puts a folder box and its browse button in one row. Being static, it takes the dialog as an
// argument, which owns the button and is the connection's context, so the connection ends with the
// dialog. The row has no parent yet; the form takes it over in addRow().
QHBoxLayout* EInvoiceSettingsDialog::FolderRow(EInvoiceSettingsDialog* dialog, QLineEdit* box,
                                               const char* pickName) {
    auto* browse = new QPushButton(QStringLiteral("選擇..."), dialog);
    browse->setObjectName(QString::fromLatin1(pickName));
    connect(browse, &QPushButton::clicked, dialog, [dialog, box] { dialog->pickFolder(box); });
    auto* row = new QHBoxLayout;
    row->addWidget(box, 1);
    row->addWidget(browse);
    return row;
}

// Stores the settings in three steps: no change closes the window, a refusal or a failed write
// shows its reason and keeps the window open, and success is logged before closing.
void EInvoiceSettingsDialog::save() {
    const EInvoiceSettingsRecord settings = typed();
    // Nothing changed: the file stays as it is, even one that could not be read whole.
    if (settings == context_.eInvoice()) {
        accept();
        return;
    }
    // Checked before anything is written, together with the general settings, so a refused record
    // leaves the stored one as it was.
    const QString refusal = EInvoiceSettingsRefusal(settings, context_.settings());
    if (!refusal.isEmpty()) {
        MessageBox::inform(this, refusal);
        return;
    }
    if (const QString error = context_.saveEInvoice(settings); !error.isEmpty()) {
        MessageBox::inform(this, error);
        return;
    }
    // The log records just whether e-invoices are on, which keeps the QR key out of it.
    context_.log().write(QStringLiteral("電子發票--設定已儲存 (") +
                         (settings.enabled() ? QStringLiteral("使用") : QStringLiteral("不使用")) +
                         u')');
    accept();
}

// Writes the upload files for the blank numbers of the chosen period. The year is checked first
// because the period's last day is worked out from it. The files go to the place derived from the
// folders now in the boxes, even if these are not saved yet.
void EInvoiceSettingsDialog::writeBlankNumbers() {
    const EInvoiceSettingsRecord settings = typed();
    if (!IsValidYearText(blankYear_->text())) {
        MessageBox::inform(this, QStringLiteral("年度不正確"));
        return;
    }
    const QString year = blankYear_->text().trimmed();
    const QString period = blankPeriod_->currentText();
    // Made before the period ends, the report takes numbers the shop may still want to issue.
    const QDate lastDay = PeriodLastDay(year, period);
    // The last day still belongs to the period, hence <=. For a period ending on 28 February the
    // question comes up on the 28th, but no longer on 1 March, when && skips it.
    if (ProgramNow().date() <= lastDay &&
        !MessageBox::ask(this,
                         QStringLiteral("這一期到 %1 才結束。現在產生空白號碼上傳檔, 列出的空白號碼"
                                        "之後就不能再開立。\n確定要產生嗎?")
                             .arg(RocDate(lastDay)),
                         QStringLiteral("警告"), true)) {
        return;
    }
    try {
        Db db(context_.books());
        const QList<BlankTrack> tracks =
            PeriodBlankTracks(db, context_.settings().MyBusinessNumber, year, period);
        // With no blank numbers there is nothing to report, so no file is written and the state
        // label stays as it is.
        if (tracks.isEmpty()) {
            MessageBox::inform(this, QStringLiteral("這一期沒有空白的電子發票號碼"));
            return;
        }
        QString error;
        // Paths and error can both be filled. If two files were written before a third failed,
        // both are logged and the state label is refreshed, then the error is shown in place of
        // the success count.
        const QStringList paths = WriteBlankMessages(
            db, tracks, UploadHomeOf(settings), context_.till().shownName(), ProgramNow(), &error);
        for (const QString& path : paths) {
            context_.log().write(QStringLiteral("電子發票--寫入空白號碼 ") +
                                 QDir::toNativeSeparators(path));
        }
        // Comes before the message boxes, so the label already shows the new state while a message
        // is open.
        showBlankState();
        if (!error.isEmpty()) {
            MessageBox::inform(this, error);
            return;
        }
        MessageBox::inform(this,
                           QStringLiteral("已寫入%1個字軌的空白號碼上傳檔").arg(paths.size()));
    } catch (const DbError& error) {
        MessageBox::inform(this, error.message());
    }
}

// Shows the state of the chosen period's blank report. It runs at each change of the year text, so
// an unfinished year just clears the label, and a database error goes into the label, where a
// message box would interrupt the typing.
void EInvoiceSettingsDialog::showBlankState() {
    QString text;
    if (IsValidYearText(blankYear_->text())) {
        try {
            Db db(context_.books());
            text = BlankReportState(db, blankYear_->text().trimmed(), blankPeriod_->currentText(),
                                    ProgramNow().date());
        } catch (const DbError& error) {
            text = error.message();
        }
    }
    blankState_->setText(text);
}
