#include "issuing/printing.h"

#include <QFileInfo>
#include <QScopeGuard>

#include "common/businessnumber.h"
#include "common/cp950.h"
#include "common/numbers.h"
#include "common/roc.h"
#include "core/activitylog.h"
#include "core/settings.h"
#include "db/database.h"
#include "devices/cashdrawer.h"
#include "devices/invoiceprinters.h"
#include "devices/ports.h"
#include "issuing/einvoiceprint.h"
#include "issuing/invoicerows.h"
#include "issuing/printlayout.h"
#include "issuing/recording.h"

namespace {

constexpr int kMaxItems = 6;
constexpr int kMaxTextBytes = 34;
const QString kIssueTimeFormat = QStringLiteral("HH:mm:ss");

// The log line of the first text over 34 bytes, empty when all fit.
QString FirstTooLong(const QList<std::pair<QString, QString>>& textsAndMessages) {
    for (const auto& [text, message] : textsAndMessages) {
        const int bytes = Cp950Length(text);
        if (bytes > kMaxTextBytes)
            return message + QString::number(bytes) + QStringLiteral("字元)");
    }
    return {};
}

// The log line of the first text with characters code page 950 cannot hold (they would print
// and back up as "?"), empty when all can be printed.
QString FirstUnprintable(const InvoiceSnapshot& invoice) {
    QList<std::pair<QString, QString>> texts{{QStringLiteral("抬頭一"), invoice.header1},
                                             {QStringLiteral("抬頭二"), invoice.header2},
                                             {QStringLiteral("抬頭三"), invoice.header3},
                                             {QStringLiteral("客戶名稱"), invoice.customerName},
                                             {QStringLiteral("備註一"), invoice.remark1},
                                             {QStringLiteral("備註二"), invoice.remark2}};
    for (qsizetype i = 0; i < invoice.items.size(); ++i) {
        texts.append({QStringLiteral("第%1項的品名").arg(i + 1), invoice.items.at(i).name});
    }
    for (const auto& [what, text] : texts) {
        if (const QString refusal = UnprintableRefusal(what, text); !refusal.isEmpty()) {
            return QStringLiteral("列印--") + refusal;
        }
    }
    return {};
}

// Values that are stored as numbers must be numbers before anything is printed.
QString FirstNonNumber(const InvoiceSnapshot& invoice) {
    if (!IsSingleNumber(invoice.rate)) {
        return QStringLiteral("列印--稅率必須是數字(畫面上") + invoice.rate + u')';
    }
    for (qsizetype i = 0; i < invoice.items.size(); ++i) {
        const InvoiceItemRow& item = invoice.items.at(i);
        const QList<std::pair<QString, QString>> fields{{QStringLiteral("數量"), item.quantity},
                                                        {QStringLiteral("單價"), item.unitPrice},
                                                        {QStringLiteral("成本"), item.unitCost},
                                                        {QStringLiteral("小計"), item.subtotal},
                                                        {QStringLiteral("編號"), item.code}};
        for (const auto& [word, text] : fields) {
            if (!IsSingleNumber(text)) {
                return QStringLiteral("列印--第%1項的").arg(i + 1) + word +
                       QStringLiteral("必須是數字(畫面上") + text + u')';
            }
        }
    }
    return {};
}

void Log(const QString& message) {
    LogAction(message, true);
}

}  // namespace

QString PrintRefusal(const InvoiceSnapshot& invoice, const QString& printer, bool reprint,
                     bool checkBusinessNumber) {
    if (printer == u"不使用") return QStringLiteral("無法執行--未設定印表機");
    if (invoice.items.isEmpty()) return QStringLiteral("列印--至少要有一個項目");
    if (invoice.items.size() > kMaxItems) return QStringLiteral("列印--最多只能6項");
    QString refusal = FirstTooLong({
        {invoice.header1, QStringLiteral("列印--抬頭一最大34字元(畫面上")},
        {invoice.header2, QStringLiteral("列印--抬頭二最大34字元(畫面上")},
        {invoice.header3, QStringLiteral("列印--抬頭三最大34字元(畫面上")},
        {invoice.customerName, QStringLiteral("列印--客戶名稱最大34字元(畫面上")},
    });
    if (!refusal.isEmpty()) return refusal;
    if (!IsEightDigitNumber(invoice.businessNumber)) {
        return QStringLiteral("列印--客戶統編必須8個數字(畫面上") +
               QString::number(invoice.businessNumber.size()) + QStringLiteral("字元)");
    }
    refusal = FirstTooLong({
        {invoice.remark1, QStringLiteral("列印--備註一最大34字元(畫面上")},
        {invoice.remark2, QStringLiteral("列印--備註二最大34字元(畫面上")},
    });
    if (!refusal.isEmpty()) return refusal;
    refusal = FirstUnprintable(invoice);
    if (!refusal.isEmpty()) return refusal;
    if (!reprint && invoice.status != u"空白") return QStringLiteral("列印--非空白發票只能重印");
    if (checkBusinessNumber && !BusinessNumberIsValid(invoice.businessNumber)) {
        return QStringLiteral("列印--客戶統編檢查不合格(可以取消檢查)");
    }
    return FirstNonNumber(invoice);
}

bool PrintOnInvoicePrinter(const InvoiceSnapshot& invoice, const QString& printer,
                           SerialLink& printerPort, QString* error) {
    if (printer == u"LPT1") return PrintOnParallelPort(ParallelPortText(invoice), error);
    if (IsSerialPrinterName(printer)) {
        return PrintOnSerialPrinter(printerPort, PortNumberOf(printer),
                                    SerialPrinterWrites(invoice), error);
    }
    return PrintOnSystemPrinter(printer, invoice.track + invoice.number,
                                InvoiceLines(invoice, InvoiceOutput::SystemPrinter), error);
}

InvoiceSnapshot PrintedSnapshot(const InvoiceSnapshot& invoice,
                                const std::optional<StoredInvoice>& row, bool reprint,
                                const QTime& now) {
    InvoiceSnapshot printed = invoice;
    printed.customerCode = RecordedCustomerCode(invoice.customerCode);
    if (row && row->eInvoice) printed.randomCode = reprint ? row->randomCode : NewRandomCode();
    // A reprint says when the invoice was issued, not when it was reprinted.
    printed.issueTime = !reprint ? now.toString(kIssueTimeFormat)
                        : row    ? row->issueTime
                                 : QString();
    return printed;
}

QTime IssueTimeOf(const InvoiceSnapshot& invoice) {
    return QTime::fromString(invoice.issueTime, kIssueTimeFormat);
}

PrintResult IssueInvoice(const InvoiceSnapshot& invoice, bool reprint, bool checkBusinessNumber,
                         SerialLink& displayPort, QWidget* parent) {
    // The waits below let events run; a second click meanwhile must not start another print.
    static bool running = false;
    if (running) return {PrintEnd::Ignored, invoice.customerCode};
    running = true;
    const auto done = qScopeGuard([] { running = false; });

    const AppSettingsRecord settings = AppSettings();
    const auto end = [&](PrintEnd how, const QString& message = {}) {
        if (!message.isEmpty()) Log(message);
        return PrintResult{how, invoice.customerCode};
    };
    InvoiceSnapshot recorded;
    // A number of an e-invoice box prints a proof instead of the form and records its message.
    bool eInvoice = false;
    try {
        const std::optional<StoredInvoice> row =
            ReadInvoiceRow({invoice.year, invoice.period, invoice.track, invoice.number});
        eInvoice = row && row->eInvoice;
        recorded = PrintedSnapshot(invoice, row, reprint, QTime::currentTime());
    } catch (const DbError& fault) {
        return end(PrintEnd::Failed, QStringLiteral("列印--") + fault.message());
    }
    const EInvoiceSettingsRecord eSettings =
        eInvoice ? LoadEInvoiceSettings() : EInvoiceSettingsRecord{};
    const QString printer = !eInvoice                          ? settings.InvoicePrinter
                            : eSettings.ProofPrinter.isEmpty() ? QStringLiteral("預設印表機")
                                                               : eSettings.ProofPrinter;
    Log(QStringLiteral("發票列印設備 (") + printer + u')');
    QString refusal = PrintRefusal(invoice, printer, reprint, checkBusinessNumber);
    if (!refusal.isEmpty()) return end(PrintEnd::Refused, refusal);
    const EInvoice issued = EInvoiceOf(recorded, eSettings, IssueTimeOf(recorded));
    if (eInvoice) {
        refusal = EInvoiceRefusal(issued);
        if (refusal.isEmpty() && !reprint && !QFileInfo(eSettings.UploadFolder).isDir()) {
            refusal = QStringLiteral("電子發票--找不到上傳目錄, 請在電子發票設定選擇");
        }
        if (!refusal.isEmpty()) return end(PrintEnd::Refused, QStringLiteral("列印--") + refusal);
    }

    QString error;
    SerialLink printerPort;
    if (!eInvoice && settings.CheckComConnection == u"1" && IsSerialPrinterName(printer)) {
        switch (TestPrinterLine(printerPort, PortNumberOf(printer), parent, &error)) {
            case PrinterLine::Go:
                break;
            case PrinterLine::Cancelled:
                return end(PrintEnd::Cancelled);
            case PrinterLine::Fault:
                return end(PrintEnd::Failed, QStringLiteral("列印--發票機連線測試失敗: ") + error);
        }
    }
    if (settings.CashDrawerPort.startsWith(QLatin1String("COM"))) {
        if (!OpenCashDrawer(displayPort, PortNumberOf(settings.CashDrawerPort), &error)) {
            return end(PrintEnd::Failed, QStringLiteral("列印--錢櫃無法開啟, 沒有列印: ") + error);
        }
        Log(QStringLiteral("列印--開啟錢櫃"));
    }
    const bool printed = eInvoice ? PrintEInvoiceProof(issued, eSettings, reprint, &error)
                                  : PrintOnInvoicePrinter(invoice, printer, printerPort, &error);
    if (!printed) return end(PrintEnd::Failed, QStringLiteral("列印--發票沒有印出: ") + error);
    Log(QStringLiteral("列印--") + printer);
    if (reprint) return end(PrintEnd::Reprinted, QStringLiteral("列印--本次是補印發票不儲存"));

    const RecordedFile message = eInvoice ? IssueMessageFile(issued, eSettings) : RecordedFile{};
    if (!RecordPrintedInvoice(recorded, parent, message)) {
        return {PrintEnd::Failed, recorded.customerCode};
    }
    Log(QStringLiteral("列印--往下增加一號"));
    return {PrintEnd::Recorded, recorded.customerCode};
}
