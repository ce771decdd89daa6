#include "einvoice/einvoicesettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <array>

#include "common/cp950.h"
#include "common/textfile.h"
#include "core/program.h"
#include "core/settings.h"
#include "devices/ports.h"
#include "einvoice/atomicfile.h"
#include "einvoice/migfields.h"
#include "einvoice/proofcodes.h"

namespace {

struct Key {
    const char16_t* text;
    QString EInvoiceSettingsRecord::*field;
};

using R = EInvoiceSettingsRecord;
const std::array<Key, 19> kKeys{{
    {u"電子發票=", &R::Enabled},
    {u"上傳目錄=", &R::UploadFolder},
    {u"存證上傳目錄=", &R::StorageFolder},
    {u"訊息上傳目錄=", &R::MessageFolder},
    {u"結果目錄=", &R::ResultFolder},
    {u"賣方名稱=", &R::SellerName},
    {u"賣方地址=", &R::SellerAddress},
    {u"QR金鑰=", &R::QrKey},
    {u"證明聯紙張=", &R::ProofPaper},
    {u"證明聯印表機=", &R::ProofPrinter},
    {u"零稅率通關=", &R::ZeroTaxCustoms},
    {u"零稅率原因=", &R::ZeroTaxReason},
    {u"證明聯印表機種類=", &R::ProofPrinterKind},
    {u"證明聯連接埠=", &R::ProofPrinterPort},
    {u"證明聯鮑率=", &R::ProofPrinterBaud},
    {u"證明聯紙寬=", &R::ProofPaperWidth},
    {u"證明聯印表機語言=", &R::ProofPrinterProfile},
    {u"證明聯切紙=", &R::ProofCut},
    {u"錢櫃接證明聯印表機=", &R::DrawerOnPrinter},
}};

const QStringList& ReceiptKinds() {
    static const QStringList kinds{QString(), QStringLiteral("serial"), QStringLiteral("usb"),
                                   QStringLiteral("network")};
    return kinds;
}

// The first value of the receipt printer that cannot be used; empty when all can.
QString ReceiptPrinterRefusal(const EInvoiceSettingsRecord& s) {
    if (!ReceiptKinds().contains(s.ProofPrinterKind)) {
        return QStringLiteral("證明聯印表機種類不正確");
    }
    if (!s.usesReceiptPrinter()) {
        if (s.drawerOnPrinter()) {
            return QStringLiteral("錢櫃接在證明聯印表機上時, 證明聯印表機必須是收據印表機");
        }
        return {};
    }
    const QString& port = s.ProofPrinterPort;
    if (s.ProofPrinterKind == u"serial" && !IsSerialPrinterName(port)) {
        return QStringLiteral("收據印表機的序列埠必須是COM1到COM%1").arg(kComPortCount);
    }
    if (s.ProofPrinterKind == u"serial") {
        const AppSettingsRecord& devices = AppSettings();
        for (const QString& other :
             {devices.InvoicePrinter, devices.CashDrawerPort, devices.CustomerDisplayPort}) {
            if (other == port) {
                return QStringLiteral("連接埠衝突: ") + port +
                       QStringLiteral(" 已設為發票機、錢櫃或來客顯示器");
            }
        }
    }
    if (s.ProofPrinterKind == u"usb" && !IsUsbPrinterName(port)) {
        return QStringLiteral("收據印表機的USB埠必須是USB1到USB%1").arg(kUsbPrinterCount);
    }
    if (s.ProofPrinterKind == u"network" && !IsNetworkPrinterAddress(port)) {
        return QStringLiteral("收據印表機的網路位址必須是「主機:埠號」, 例如 192.168.1.50:9100");
    }
    if (!ReceiptBauds().contains(s.ProofPrinterBaud)) {
        return QStringLiteral("收據印表機的鮑率不正確");
    }
    if (s.ProofPaperWidth != u"58" && s.ProofPaperWidth != u"80") {
        return QStringLiteral("收據印表機的紙寬只能是58或80公釐");
    }
    if (s.ProofPrinterProfile != u"escpos" && s.ProofPrinterProfile != u"image") {
        return QStringLiteral("收據印表機的語言不正確");
    }
    if (s.ProofCut != u"partial" && s.ProofCut != u"full") {
        return QStringLiteral("收據印表機的切紙方式不正確");
    }
    if (s.paper() != ProofPaper::Roll57) {
        return QStringLiteral("收據印表機只印5.7公分的證明聯, 請把證明聯紙張設為5.7公分");
    }
    return {};
}

}  // namespace

const QStringList& ReceiptBauds() {
    static const QStringList bauds{QStringLiteral("9600"), QStringLiteral("19200"),
                                   QStringLiteral("38400"), QStringLiteral("57600"),
                                   QStringLiteral("115200")};
    return bauds;
}

bool EInvoiceSettingsRecord::usesReceiptPrinter() const {
    return !ProofPrinterKind.isEmpty();
}

ReceiptPrinterPlace EInvoiceSettingsRecord::receiptPlace() const {
    ReceiptPrinterPlace place;
    place.link = ProofPrinterKind == u"usb"       ? ReceiptLink::Usb
                 : ProofPrinterKind == u"network" ? ReceiptLink::Network
                                                  : ReceiptLink::Serial;
    place.port = ProofPrinterPort;
    place.baud = ProofPrinterBaud.toInt();
    // A generic printer may not know the status requests; a USB device file is written one way.
    place.askStatus = ProofPrinterProfile == u"escpos" && place.link != ReceiptLink::Usb;
    return place;
}

ReceiptLayout EInvoiceSettingsRecord::receiptLayout() const {
    ReceiptLayout layout;
    layout.widthDots = ProofPaperWidth == u"80" ? kReceipt80Dots : kReceipt58Dots;
    layout.profile =
        ProofPrinterProfile == u"image" ? ReceiptProfile::Images : ReceiptProfile::EscPos;
    layout.cut = ProofCut == u"full" ? ReceiptCut::Full : ReceiptCut::Partial;
    return layout;
}

bool EInvoiceSettingsRecord::drawerOnPrinter() const {
    return SettingIsOn(DrawerOnPrinter);
}

ProofPaper EInvoiceSettingsRecord::paper() const {
    return ProofPaper == u"A4" ? ::ProofPaper::A4 : ::ProofPaper::Roll57;
}

QString EInvoiceSettingsPath() {
    return AppFolder() + ExeBaseName() + QStringLiteral("-einvoice.ini");
}

bool EInvoiceSettingsRecord::enabled() const {
    return SettingIsOn(Enabled);
}

EInvoiceSettingsRecord LoadEInvoiceSettings(QString* problem) {
    EInvoiceSettingsRecord settings;
    if (problem) problem->clear();
    QFile file(EInvoiceSettingsPath());
    if (!file.exists()) return settings;
    const auto report = [problem](const QString& why) {
        if (problem) {
            *problem = QStringLiteral("電子發票設定檔無法正確讀取: ") +
                       QDir::toNativeSeparators(EInvoiceSettingsPath()) + QStringLiteral(", ") +
                       why;
        }
    };
    const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    if (file.error() != QFileDevice::NoError) {
        report(file.errorString());
        return settings;
    }
    bool valid = true;
    const QStringList lines = SplitLines(SettingsFileText(bytes, &valid));
    QStringList strayLines;
    qsizetype enabledLine = 0;
    for (qsizetype n = 0; n < lines.size(); ++n) {
        if (lines[n].trimmed().isEmpty()) continue;
        const QString key = SettingsLineKey(lines[n]);
        const auto known = std::find_if(kKeys.begin(), kKeys.end(), [&key](const Key& k) {
            return key == QString::fromUtf16(k.text);
        });
        if (known == kKeys.end()) {
            strayLines << QString::number(n + 1);
        } else {
            settings.*known->field = lines[n].mid(key.size());
            if (known->field == &R::Enabled) enabledLine = n + 1;
        }
    }
    // Only the line numbers are named: a line may hold the key.
    if (!valid) {
        report(QStringLiteral("檔案中有無法辨識的字"));
    } else if (!strayLines.isEmpty()) {
        report(QStringLiteral("第%1行不是設定 (每行是「名稱=值」, 等號前後不可有空白)")
                   .arg(strayLines.join(QStringLiteral(", "))));
    } else if (settings.Enabled != u"0" && settings.Enabled != u"1") {
        // Whether boxes become e-invoice boxes is never guessed from a value the dialog does not
        // write (2, abc, 1e81).
        report(QStringLiteral("第%1行的電子發票只能是0或1").arg(enabledLine));
    }
    return settings;
}

QString EInvoiceSettingsRefusal(const EInvoiceSettingsRecord& settings) {
    if (!settings.QrKey.isEmpty() && !IsValidQrKey(settings.QrKey)) {
        return QStringLiteral("QR碼加密金鑰必須是%1個16進位數字(0-9, A-F)")
            .arg(ProofCode::kAesKeyHexDigits);
    }
    if (settings.enabled()) {
        if (settings.UploadFolder.isEmpty() || !QFileInfo(settings.UploadFolder).isDir()) {
            return QStringLiteral("請選擇存在的上傳目錄");
        }
        if (settings.QrKey.isEmpty() && settings.paper() == ProofPaper::Roll57) {
            return QStringLiteral("5.7公分證明聯的QR碼需要加密金鑰");
        }
    }
    if (!settings.ResultFolder.isEmpty() && !QFileInfo(settings.ResultFolder).isDir()) {
        return QStringLiteral("請選擇存在的結果目錄, 或讓它空白");
    }
    if (!settings.StorageFolder.isEmpty() && !QFileInfo(settings.StorageFolder).isDir()) {
        return QStringLiteral("請選擇存在的存證上傳目錄, 或讓它空白");
    }
    if (!settings.MessageFolder.isEmpty() && !QFileInfo(settings.MessageFolder).isDir()) {
        return QStringLiteral("請選擇存在的訊息上傳目錄, 或讓它空白");
    }
    // The seller as registered may need characters outside code page 950; the file then is
    // written in UTF-8 (SaveEInvoiceSettings). Folders and printers are the system's names.
    for (const QString& text :
         {settings.UploadFolder, settings.StorageFolder, settings.MessageFolder,
          settings.ResultFolder, settings.ProofPrinter}) {
        const QString bad = Cp950Unencodable(text);
        if (!bad.isEmpty()) return QStringLiteral("設定中有無法儲存的字: ") + bad;
    }
    if (const QString refusal = ReceiptPrinterRefusal(settings); !refusal.isEmpty()) return refusal;
    if (settings.ZeroTaxCustoms != u"1" && settings.ZeroTaxCustoms != u"2") {
        return QStringLiteral("零稅率通關方式只能是1或2");
    }
    if (settings.ZeroTaxReason.size() != 2 ||
        settings.ZeroTaxReason < QString::fromUtf16(Mig::kFirstZeroTaxReason) ||
        settings.ZeroTaxReason > QString::fromUtf16(Mig::kLastZeroTaxReason)) {
        return QStringLiteral("零稅率原因只能是71到79");
    }
    return {};
}

bool SaveEInvoiceSettings(const EInvoiceSettingsRecord& settings, QString* error) {
    QString text;
    for (const Key& k : kKeys)
        text += QString::fromUtf16(k.text) + settings.*k.field + QStringLiteral("\r\n");
    // Code page 950 as every file of the program, unless the seller's registered name or address
    // needs more: then UTF-8 with its mark, which the reader takes as well.
    const QByteArray bytes = Cp950Unencodable(text).isEmpty()
                                 ? Cp950Encode(text)
                                 : QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    QString reason;
    if (WriteFileAtomically(EInvoiceSettingsPath(), AppFolder(), bytes,
                            QFileDevice::ReadOwner | QFileDevice::WriteOwner, &reason)) {
        return true;
    }
    *error = QStringLiteral("電子發票設定檔無法寫入, 變更沒有儲存: ") +
             QDir::toNativeSeparators(EInvoiceSettingsPath()) + u'\n' + reason;
    return false;
}

QString SellerNameOf(const EInvoiceSettingsRecord& settings) {
    return settings.SellerName.isEmpty() ? AppSettings().MyCompanyName : settings.SellerName;
}

QString SellerAddressOf(const EInvoiceSettingsRecord& settings) {
    return settings.SellerAddress.isEmpty() ? AppSettings().MyAddress : settings.SellerAddress;
}
