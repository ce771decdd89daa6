/*
 * Checks the e-invoice settings and translates their text values into the types the printers take.
 * EInvoiceSettingsRefusal runs its checks in turn and returns at the first that fails, leaving the
 * receipt printer to ReceiptPrinterRefusal. ReceiptPlaceOf, ReceiptLayoutOf and ProofPaperOf
 * refuse nothing: a text they do not know falls to a default, so they count on the checks having
 * been made before. SellerNameOf and SellerAddressOf fill an empty seller field from the company
 * data.
 */
#include "einvoice/einvoicesettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <array>

#include "common/atomicfile.h"
#include "common/cp950.h"
#include "common/textfile.h"
#include "core/program.h"
#include "core/settings.h"
#include "devices/ports.h"
#include "einvoice/migfields.h"
#include "einvoice/proofcodes.h"

namespace {

// The empty first kind means that no receipt printer is used, which is what UsesReceiptPrinter
// tests.
const QStringList& ReceiptKinds() {
    static const QStringList kinds{QString(), QStringLiteral("serial"), QStringLiteral("usb"),
                                   QStringLiteral("network")};
    return kinds;
}

// The first value of the receipt printer that cannot be used; empty when all can.
QString ReceiptPrinterRefusal(const EInvoiceSettingsRecord& s, const AppSettingsRecord& devices) {
    if (!ReceiptKinds().contains(s.ProofPrinterKind)) {
        return QStringLiteral("證明聯印表機種類不正確");
    }
    // Without a receipt printer its port, speed and paper are not checked, so leftovers in them do
    // not block saving. Only a cash drawer attached to the printer is refused, because it needs
    // one.
    if (!UsesReceiptPrinter(s)) {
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
        // Two devices cannot share a COM port. An unset device cannot match by being empty, since
        // the port has already passed as a serial name.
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
    // From here on the checks hold for all three kinds, so a USB or network printer must carry a
    // listed speed too.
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
    // ReceiptProofBytes refuses any other paper with the same words; checking here tells the
    // operator before a proof is printed.
    if (ProofPaperOf(s) != ProofPaper::Roll57) {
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

bool UsesReceiptPrinter(const EInvoiceSettingsRecord& settings) {
    return !settings.ProofPrinterKind.isEmpty();
}

ReceiptPrinterPlace ReceiptPlaceOf(const EInvoiceSettingsRecord& s) {
    ReceiptPrinterPlace place;
    // Any kind but usb and network ends as serial, the empty one included, so ask
    // UsesReceiptPrinter first.
    place.link = s.ProofPrinterKind == u"usb"       ? ReceiptLink::Usb
                 : s.ProofPrinterKind == u"network" ? ReceiptLink::Network
                                                    : ReceiptLink::Serial;
    place.port = s.ProofPrinterPort;
    // Text that is no number gives 0 here; the check against ReceiptBauds refuses such text.
    place.baud = s.ProofPrinterBaud.toInt();
    // A generic printer may not know the status requests; a USB device file is written one way.
    place.askStatus = s.ProofPrinterProfile == u"escpos" && place.link != ReceiptLink::Usb;
    return place;
}

// Unknown texts fall to 58 mm paper, ESC/POS and a partial cut.
ReceiptLayout ReceiptLayoutOf(const EInvoiceSettingsRecord& s) {
    ReceiptLayout layout;
    layout.widthDots = s.ProofPaperWidth == u"80" ? kReceipt80Dots : kReceipt58Dots;
    layout.profile =
        s.ProofPrinterProfile == u"image" ? ReceiptProfile::Images : ReceiptProfile::EscPos;
    layout.cut = s.ProofCut == u"full" ? ReceiptCut::Full : ReceiptCut::Partial;
    return layout;
}

ProofPaper ProofPaperOf(const EInvoiceSettingsRecord& settings) {
    // Only A4 is told apart; any other text, the empty one included, means the roll.
    return settings.ProofPaper == u"A4" ? ::ProofPaper::A4 : ::ProofPaper::Roll57;
}

QString EInvoiceSettingsRefusal(const EInvoiceSettingsRecord& settings,
                                const AppSettingsRecord& devices) {
    // The form of a key is checked even while e-invoices are off; an empty key passes here.
    if (!settings.QrKey.isEmpty() && !IsValidQrKey(settings.QrKey)) {
        return QStringLiteral("QR碼加密金鑰必須是%1個16進位數字(0-9, A-F)")
            .arg(ProofCode::kAesKeyHexDigits);
    }
    if (settings.enabled()) {
        if (settings.UploadFolder.isEmpty() || !QFileInfo(settings.UploadFolder).isDir()) {
            return QStringLiteral("請選擇存在的上傳目錄");
        }
        // An empty key is caught here, and only for the roll: with A4 proofs the settings may be
        // saved without one.
        if (settings.QrKey.isEmpty() && ProofPaperOf(settings) == ProofPaper::Roll57) {
            return QStringLiteral("5.7公分證明聯的QR碼需要加密金鑰");
        }
    }
    // Unlike the upload folder, this and the next two may stay empty even when e-invoices are on,
    // which means the client's default place below its home. One that is given must exist.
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
    // written in UTF-8 (WriteEInvoiceSettingsFile). Folders and printers are the system's names.
    for (const QString& text :
         {settings.UploadFolder, settings.StorageFolder, settings.MessageFolder,
          settings.ResultFolder, settings.ProofPrinter}) {
        const QString bad = Cp950Unencodable(text);
        if (!bad.isEmpty()) return QStringLiteral("設定中有無法儲存的字: ") + bad;
    }
    if (const QString refusal = ReceiptPrinterRefusal(settings, devices); !refusal.isEmpty())
        return refusal;
    if (settings.ZeroTaxCustoms != u"1" && settings.ZeroTaxCustoms != u"2") {
        return QStringLiteral("零稅率通關方式只能是1或2");
    }
    // The length is tested first because the range is compared as text: "715" sorts between "71"
    // and "79" and would otherwise pass.
    if (settings.ZeroTaxReason.size() != 2 ||
        settings.ZeroTaxReason < QString::fromUtf16(Mig::kFirstZeroTaxReason) ||
        settings.ZeroTaxReason > QString::fromUtf16(Mig::kLastZeroTaxReason)) {
        return QStringLiteral("零稅率原因只能是71到79");
    }
    return {};
}

QString SellerNameOf(const EInvoiceSettingsRecord& settings, const AppSettingsRecord& company) {
    return settings.SellerName.isEmpty() ? company.MyCompanyName : settings.SellerName;
}

QString SellerAddressOf(const EInvoiceSettingsRecord& settings, const AppSettingsRecord& company) {
    return settings.SellerAddress.isEmpty() ? company.MyAddress : settings.SellerAddress;
}
