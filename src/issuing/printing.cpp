#include "issuing/printing.h"

#include <QFileInfo>
#include <QScopeGuard>

#include "common/businessnumber.h"
#include "common/cp950.h"
#include "common/messagebox.h"
#include "common/numbers.h"
#include "common/roc.h"
#include "core/activitylog.h"
#include "core/settings.h"
#include "db/database.h"
#include "devices/cashdrawer.h"
#include "devices/invoiceprinters.h"
#include "devices/ports.h"
#include "einvoice/consumer.h"
#include "issuing/consumersale.h"
#include "issuing/einvoiceprint.h"
#include "issuing/invoicerows.h"
#include "issuing/printlayout.h"
#include "issuing/recording.h"

namespace {

constexpr int kMaxItems = 6;
constexpr int kMaxTextBytes = 34;
const QString kIssueTimeFormat = QStringLiteral("HH:mm:ss");

// A text to check, the words its refusal starts with, and the box that shows it.
struct CheckedText {
    QString text;
    QString words;
    ScreenBox box;
};

// The refusal of the first text over 34 bytes, empty when all fit.
ScreenRefusal FirstTooLong(const QList<CheckedText>& texts) {
    for (const CheckedText& t : texts) {
        const int bytes = Cp950Length(t.text);
        if (bytes > kMaxTextBytes) {
            return {t.words + QString::number(bytes) + QStringLiteral("字元)"), t.box};
        }
    }
    return {};
}

// The refusal of the first text with characters code page 950 cannot hold (they would print
// and back up as "?"), empty when all can be printed.
ScreenRefusal FirstUnprintable(const InvoiceSnapshot& invoice) {
    QList<CheckedText> texts{
        {invoice.header1, QStringLiteral("抬頭一"), ScreenBox::Header1},
        {invoice.header2, QStringLiteral("抬頭二"), ScreenBox::Header2},
        {invoice.header3, QStringLiteral("抬頭三"), ScreenBox::Header3},
        {invoice.customerName, QStringLiteral("客戶名稱"), ScreenBox::CustomerName},
        {invoice.remark1, QStringLiteral("備註一"), ScreenBox::Remark1},
        {invoice.remark2, QStringLiteral("備註二"), ScreenBox::Remark2}};
    for (qsizetype i = 0; i < invoice.items.size(); ++i) {
        texts.append({invoice.items.at(i).name, QStringLiteral("第%1項的品名").arg(i + 1),
                      ScreenBox::Items});
    }
    for (const CheckedText& t : texts) {
        if (const QString refusal = UnprintableRefusal(t.words, t.text); !refusal.isEmpty()) {
            return {QStringLiteral("列印--") + refusal, t.box};
        }
    }
    return {};
}

// Values that are stored as numbers must be numbers before anything is printed.
ScreenRefusal FirstNonNumber(const InvoiceSnapshot& invoice) {
    if (!IsSingleNumber(invoice.rate)) {
        return {QStringLiteral("列印--稅率必須是數字(畫面上") + invoice.rate + u')',
                ScreenBox::Rate};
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
                return {QStringLiteral("列印--第%1項的").arg(i + 1) + word +
                            QStringLiteral("必須是數字(畫面上") + text + u')',
                        ScreenBox::Items};
            }
        }
    }
    return {};
}

void Log(const QString& message) {
    LogAction(message, true);
}

}  // namespace

ScreenRefusal PrintRefusal(const InvoiceSnapshot& invoice, const QString& printer, bool reprint,
                           bool checkBusinessNumber) {
    if (printer == u"不使用") return {QStringLiteral("無法執行--未設定印表機"), ScreenBox::Printer};
    if (invoice.items.isEmpty()) {
        return {QStringLiteral("列印--至少要有一個項目"), ScreenBox::ItemName};
    }
    if (invoice.items.size() > kMaxItems) {
        return {QStringLiteral("列印--最多只能6項"), ScreenBox::Items};
    }
    ScreenRefusal refusal = FirstTooLong({
        {invoice.header1, QStringLiteral("列印--抬頭一最大34字元(畫面上"), ScreenBox::Header1},
        {invoice.header2, QStringLiteral("列印--抬頭二最大34字元(畫面上"), ScreenBox::Header2},
        {invoice.header3, QStringLiteral("列印--抬頭三最大34字元(畫面上"), ScreenBox::Header3},
        {invoice.customerName, QStringLiteral("列印--客戶名稱最大34字元(畫面上"),
         ScreenBox::CustomerName},
    });
    if (!refusal.isEmpty()) return refusal;
    if (!IsEightDigitNumber(invoice.businessNumber)) {
        return {QStringLiteral("列印--客戶統編必須8個數字(畫面上") +
                    QString::number(invoice.businessNumber.size()) + QStringLiteral("字元)"),
                ScreenBox::BusinessNumber};
    }
    refusal = FirstTooLong({
        {invoice.remark1, QStringLiteral("列印--備註一最大34字元(畫面上"), ScreenBox::Remark1},
        {invoice.remark2, QStringLiteral("列印--備註二最大34字元(畫面上"), ScreenBox::Remark2},
    });
    if (!refusal.isEmpty()) return refusal;
    refusal = FirstUnprintable(invoice);
    if (!refusal.isEmpty()) return refusal;
    if (!RealRocDate(invoice.date)) {
        return {QStringLiteral("列印--發票日期不是正確的日期(畫面上") + invoice.date + u')',
                ScreenBox::Date};
    }
    if (!reprint && invoice.status != u"空白") {
        return {QStringLiteral("列印--非空白發票只能重印"), ScreenBox::Reprint};
    }
    if (checkBusinessNumber && !BusinessNumberIsValid(invoice.businessNumber)) {
        return {QStringLiteral("列印--客戶統編檢查不合格(可以取消檢查)"),
                ScreenBox::BusinessNumber};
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
    const bool eInvoice = row && row->eInvoice;
    if (eInvoice) printed.randomCode = reprint ? row->randomCode : NewRandomCode();
    // A reprint is of the invoice as issued: kept as it was then.
    if (eInvoice && reprint) printed.keeping = row->keeping;
    if (IsConsumerSale(invoice, eInvoice)) printed.businessNumber = QStringLiteral("00000000");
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
    if (running) return {PrintEnd::Ignored, invoice.customerCode, {}};
    running = true;
    const auto done = qScopeGuard([] { running = false; });

    const AppSettingsRecord settings = AppSettings();
    const auto end = [&](PrintEnd how, const QString& message = {}) {
        if (!message.isEmpty()) Log(message);
        return PrintResult{how, invoice.customerCode, {}};
    };
    const auto refuse = [&](const ScreenRefusal& refusal) {
        Log(refusal.message);
        return PrintResult{PrintEnd::Refused, invoice.customerCode, refusal};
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
    QString settingsProblem;
    const EInvoiceSettingsRecord eSettings =
        eInvoice ? LoadEInvoiceSettings(&settingsProblem) : EInvoiceSettingsRecord{};
    if (!settingsProblem.isEmpty()) return refuse({QStringLiteral("列印--") + settingsProblem});
    const QString printer = !eInvoice                          ? settings.InvoicePrinter
                            : eSettings.ProofPrinter.isEmpty() ? QStringLiteral("預設印表機")
                                                               : eSettings.ProofPrinter;
    Log(QStringLiteral("發票列印設備 (") + printer + u')');
    if (const ScreenRefusal refusal = PrintRefusal(recorded, printer, reprint, checkBusinessNumber);
        !refusal.isEmpty()) {
        return refuse(refusal);
    }
    const EInvoice issued = EInvoiceOf(recorded, eSettings, IssueTimeOf(recorded));
    if (eInvoice) {
        QString refusal = EInvoiceRefusal(issued);
        if (refusal.isEmpty() && !reprint && !QFileInfo(eSettings.UploadFolder).isDir()) {
            refusal = QStringLiteral("電子發票--找不到上傳目錄, 請在電子發票設定選擇");
        }
        if (refusal.isEmpty() && reprint && !issued.proofPrinted) {
            refusal = QStringLiteral("電子發票--存入載具或捐贈的發票沒有證明聯, 可以列印明細");
        }
        if (!refusal.isEmpty()) return refuse({QStringLiteral("列印--") + refusal});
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
    // From here to the recording the number is this till's: one that another till took prints
    // nothing.
    std::optional<Db> books;
    std::optional<HeldNumber> held;
    if (!reprint) {
        try {
            books.emplace();
            HoldNumber(held, *books, recorded);
        } catch (const NumberTaken&) {
            books.reset();
            const QString text = MoveOnFromTakenNumber(recorded, false);
            Log(QStringLiteral("列印--") + text);
            MessageBox::inform(parent, text);
            return end(PrintEnd::Taken);
        } catch (const DbError& fault) {
            return end(PrintEnd::Failed, QStringLiteral("列印--") + fault.message());
        }
    }
    if (settings.CashDrawerPort.startsWith(QLatin1String("COM"))) {
        if (!OpenCashDrawer(displayPort, PortNumberOf(settings.CashDrawerPort), &error)) {
            return end(PrintEnd::Failed, QStringLiteral("列印--錢櫃無法開啟, 沒有列印: ") + error);
        }
        Log(QStringLiteral("列印--開啟錢櫃"));
    }
    // A consumer's carrier or donated invoice has nothing to print.
    const bool toPrint = !eInvoice || issued.proofPrinted;
    const bool printed = !eInvoice
                             ? PrintOnInvoicePrinter(invoice, printer, printerPort, &error)
                             : !toPrint || PrintEInvoiceProof(issued, eSettings, reprint, &error);
    if (!printed) return end(PrintEnd::Failed, QStringLiteral("列印--發票沒有印出: ") + error);
    if (toPrint) Log(QStringLiteral("列印--") + printer);
    if (eInvoice) Log(QStringLiteral("列印--") + KeepingLogText(issued));
    if (reprint) return end(PrintEnd::Reprinted, QStringLiteral("列印--本次是補印發票不儲存"));

    const RecordedFile message = eInvoice ? IssueMessageFile(issued, eSettings) : RecordedFile{};
    if (!RecordPrintedInvoice(recorded, parent, message, &*held)) {
        return {PrintEnd::Failed, recorded.customerCode, {}};
    }
    Log(QStringLiteral("列印--往下增加一號"));
    return {PrintEnd::Recorded, recorded.customerCode, {}};
}
