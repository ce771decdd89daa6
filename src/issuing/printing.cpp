/*
 * Checks an invoice, prints it and, unless it is a reprint, records it. IssueInvoice fills a
 * PrintRun and makes the checks at once; then control passes through the optional printer-line
 * test, the hold on the number, the cash drawer, the print and the recording. Each step calls the
 * next, either directly or from the callback of a device job, and those callbacks share ownership
 * of the run. Every ending goes through PrintRun::finish, which lets go of the held number before
 * it reports.
 */
#include "issuing/printing.h"

#include <QFileInfo>
#include <memory>

#include "common/businessnumber.h"
#include "common/cp950.h"
#include "common/numbers.h"
#include "common/roc.h"
#include "core/context.h"
#include "db/database.h"
#include "devices/cashdrawer.h"
#include "devices/devicequeue.h"
#include "devices/invoiceprinters.h"
#include "devices/ports.h"
#include "devices/receiptprinter.h"
#include "einvoice/consumer.h"
#include "einvoice/issuable.h"
#include "einvoice/proofprinter.h"
#include "issuing/consumersale.h"
#include "issuing/einvoiceprint.h"
#include "issuing/invoicerows.h"
#include "issuing/printlayout.h"
#include "issuing/recording.h"

namespace {

constexpr int kMaxItems = 6;
// PrintedSnapshot writes the issue time in this format and IssueTimeOf parses it back, so both
// must use the same one.
const QString kIssueTimeFormat = QStringLiteral("HH:mm:ss");

// A text to check, the words its refusal starts with, and the box that shows it.
struct CheckedText {
    QString text;
    // For FirstTooLong the words end in an open bracket, which it completes with the byte count;
    // for FirstUnprintable they are just the name of the field.
    QString words;
    ScreenBox box;
};

// The refusal of the first text over 34 bytes, empty when all fit.
ScreenRefusal FirstTooLong(const QList<CheckedText>& texts) {
    for (const CheckedText& t : texts) {
        const int bytes = Cp950Length(t.text);
        if (bytes > kPrintedTextBytes) {
            return {t.words + QString::number(bytes) + QStringLiteral("字元)"), t.box};
        }
    }
    return {};
}

// The refusal of the first text with characters code page 950 cannot hold (they would print
// and back up as "?"), empty when all can be printed.
ScreenRefusal FirstUnprintable(const InvoiceSnapshot& invoice) {
    // The list sets the order of reporting: headers, customer name, remarks, then the item names.
    // A faulty remark is therefore reported before a faulty item.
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
    // Items are checked row by row and, within a row, in the order of the fields below, so the
    // message names the first bad field of the first bad row, counted from 1.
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

}  // namespace

// IssueInvoice passes the recorded snapshot here, not the screen's, so a consumer sale's business
// number has already been replaced when it is checked.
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
    // The eight digits are required in any case; only the validity check further down depends on
    // checkBusinessNumber.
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
    // The date must be proved real before the period check, which dereferences it.
    const std::optional<QDate> date = RealRocDate(invoice.date);
    if (!date) {
        return {QStringLiteral("列印--發票日期不是正確的日期(畫面上") + invoice.date + u')',
                ScreenBox::Date};
    }
    // The track is the period's: an invoice dated in another period is refused where it is filed.
    if (!IsInPeriod(*date, invoice.year, invoice.period)) {
        return {QStringLiteral("列印--發票日期必須在這盒發票的期別%1年%2月之內(畫面上%3)")
                    .arg(invoice.year, invoice.period, invoice.date),
                ScreenBox::Date};
    }
    // A first print needs a row whose status is still 空白. A reprint skips this test, but all the
    // other checks apply to it as well.
    if (!reprint && invoice.status != u"空白") {
        return {QStringLiteral("列印--非空白發票只能重印"), ScreenBox::Reprint};
    }
    if (checkBusinessNumber && !BusinessNumberIsValid(invoice.businessNumber)) {
        return {QStringLiteral("列印--客戶統編檢查不合格(可以取消檢查)"),
                ScreenBox::BusinessNumber};
    }
    return FirstNonNumber(invoice);
}

bool PrintOnInvoicePrinter(SystemPrinter& printers, const InvoiceSnapshot& invoice,
                           const QString& printer, QString* error) {
    if (printer == u"LPT1") return PrintOnParallelPort(ParallelPortText(invoice), error);
    // The system printer gets the form as lines, with track and number as the job's title; the
    // parallel port gets it as one text.
    return PrintOnSystemPrinter(printers, printer, invoice.track + invoice.number,
                                InvoiceLines(invoice, InvoiceOutput::SystemPrinter), error);
}

// On the parallel port and the system printer done is called before this returns; on a serial
// printer it is called when the device job has reported. A caller must be ready for both.
void PrintSlipOnInvoicePrinter(SystemPrinter& printers, const QString& printer,
                               const QString& title, const QStringList& lines, DeviceQueue& devices,
                               std::function<void(const QString& error)> done) {
    if (printer.isEmpty() || printer == u"不使用") return done(QStringLiteral("沒有設定發票機"));
    QByteArray text;
    // The encoded text with its line ends serves the serial and parallel ports only; the system
    // printer takes the lines as they are.
    for (const QString& line : lines) text += Cp950Encode(line) + "\r\n";
    if (IsSerialPrinterName(printer)) {
        // The port number and the text are captured by value, because the job may run after this
        // function has returned.
        devices.run(
            [port = PortNumberOf(printer), text](DeviceLinks& links) {
                // The error text is the whole result here: empty means printed, so the return
                // value of the print call is not needed.
                QString error;
                PrintOnSerialPrinter(links.printer, port, {{text, 0}}, &error);
                return error;
            },
            std::move(done));
        return;
    }
    QString error;
    if (printer == u"LPT1") {
        PrintOnParallelPort(text, &error);
    } else {
        PrintOnSystemPrinter(printers, printer, title, lines, &error);
    }
    done(error);
}

InvoiceSnapshot PrintedSnapshot(const InvoiceSnapshot& invoice,
                                const std::optional<StoredInvoice>& row, bool reprint,
                                const QTime& now) {
    // Starts from the screen's values and replaces only what the recording or the stored row
    // decides. The consumer sale test below still reads the untouched input.
    InvoiceSnapshot printed = invoice;
    printed.customerCode = RecordedCustomerCode(invoice);
    // Without a stored row the invoice is treated as a paper form, not as an e-invoice.
    const bool eInvoice = row && row->eInvoice;
    // The proof and the recorded row both take the random code from this snapshot, so a new one is
    // drawn once per print and they agree.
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

namespace {

// A print from the printer-line test on: what the checks found, and the number held for it. It
// lives as long as a device conversation it waits for may report back.
struct PrintRun : std::enable_shared_from_this<PrintRun> {
    // The context, the device queue and the printers are not owned, so they must outlive the run,
    // including any device job still to report back.
    Context* context = nullptr;
    InvoiceSnapshot invoice;
    bool reprint = false;
    DeviceQueue* devices = nullptr;
    SystemPrinter* printers = nullptr;
    GoOnUnready goOnUnready;
    PrintDone done;
    // A copy taken at the start, so a change of the settings during a device conversation does not
    // reach a print under way.
    AppSettingsRecord settings;
    // What is checked, recorded and turned into the e-invoice. A paper form is printed from the
    // screen's values in invoice instead.
    InvoiceSnapshot recorded;
    bool eInvoice = false;
    EInvoiceSettingsRecord eSettings;
    // The invoice printer setting for a paper form; for an e-invoice, the label of its proof
    // printer.
    QString printer;
    EInvoice issued;
    // The hold below is made on this connection, so it is declared after it and is destroyed
    // before it.
    std::optional<Db> books;
    std::optional<HeldNumber> held;

    void log(const QString& message) { context->log().write(message, true); }
    // Ends the run without a refusal and with the screen's customer code; an empty message writes
    // no log line.
    void end(PrintEnd how, const QString& message = {}, const QString& notice = {}) {
        if (!message.isEmpty()) log(message);
        finish({how, invoice.customerCode, {}, notice});
    }
    // The hold goes before its connection, and both before done, so whoever started the print
    // finds the number free again when told of the end.
    void finish(const PrintResult& result) {
        held.reset();
        books.reset();
        done(result);
    }

    void testPrinterLine();
    void holdTheNumber();
    void openCashDrawer();
    void print();
    void printed(bool ok, const QString& error);
};

// What a device conversation reports: whether it went through, or the reason.
struct DeviceReport {
    bool ok = false;
    QString error;
};

// Uses two device jobs: the first opens the line and reports its state, the second closes it
// again. The run goes on only after the closing, so the print itself can open the port.
void PrintRun::testPrinterLine() {
    const int port = PortNumberOf(printer);
    devices->run(
        [port](DeviceLinks& links) {
            QString error;
            const PrinterLine line = OpenPrinterLine(links.printer, port, &error);
            return std::pair{line, error};
        },
        [run = shared_from_this()](const std::pair<PrinterLine, QString>& line) {
            if (line.first == PrinterLine::Fault) {
                return run->end(PrintEnd::Failed,
                                QStringLiteral("列印--發票機連線測試失敗: ") + line.second);
            }
            // The operator is asked only when the line is neither ready nor at fault. The answer
            // is kept until the line is closed, so a cancelled print closes it as well.
            const bool goOn = line.first == PrinterLine::Ready || run->goOnUnready();
            run->devices->run(
                [](DeviceLinks& links) {
                    ClosePrinterLine(links.printer);
                    return true;
                },
                [run, goOn](bool) {
                    if (!goOn) return run->end(PrintEnd::Cancelled);
                    run->holdTheNumber();
                });
        });
}

// A reprint takes no hold and opens no connection of its own, so held and books stay empty for it.
void PrintRun::holdTheNumber() {
    // From here to the recording the number is this till's: one that another till took prints
    // nothing.
    if (!reprint) {
        try {
            books.emplace(context->books());
            HoldNumber(held, *books, recorded, context->till().shownName());
        } catch (const NumberTaken&) {
            // The hold and its connection are dropped before the move to the next number, not just
            // at the end of the run.
            held.reset();
            books.reset();
            QString notice;
            const QString text = MoveOnFromTakenNumber(*context, recorded, false, &notice);
            AddNotice(text, &notice);
            return end(PrintEnd::Taken, QStringLiteral("列印--") + text, notice);
        } catch (const DbError& fault) {
            // A database failure ends the run here, before the drawer has opened or anything has
            // been printed.
            return end(PrintEnd::Failed, QStringLiteral("列印--") + fault.message());
        }
    }
    openCashDrawer();
}

void PrintRun::openCashDrawer() {
    // A drawer wired to the receipt printer opens through it, in place of a port of its own.
    const EInvoiceSettingsRecord drawerSettings = eInvoice ? eSettings : context->eInvoice();
    // For a paper form eSettings is only a default record, which is why the drawer's settings are
    // then read from the context.
    const bool onPrinter = drawerSettings.drawerOnPrinter();
    // A drawer on the receipt printer takes precedence over the port setting. Without one, a port
    // such as COM3 leads to a device job, and any setting not starting with COM goes straight to
    // the print.
    if (!onPrinter && !settings.CashDrawerPort.startsWith(QLatin1String("COM"))) return print();
    const int port = PortNumberOf(settings.CashDrawerPort);
    // Before a proof, a printer that could not print it keeps the drawer shut.
    const bool proofFollows = eInvoice && issued.proofPrinted;
    devices->run(
        [onPrinter, drawerSettings, proofFollows, port](DeviceLinks& links) {
            DeviceReport report;
            report.ok = onPrinter ? OpenDrawerOnPrinter(drawerSettings, proofFollows, &report.error)
                                  : OpenCashDrawer(links.display, port, &report.error);
            return report;
        },
        [run = shared_from_this(), onPrinter](const DeviceReport& drawer) {
            // The drawer comes before the print, so when it fails there is no paper and no record,
            // and the hold on the number is released.
            if (!drawer.ok) {
                return run->end(PrintEnd::Failed,
                                (onPrinter ? QStringLiteral("列印--錢櫃沒有開, 發票沒有印出: ")
                                           : QStringLiteral("列印--錢櫃無法開啟, 沒有列印: ")) +
                                    drawer.error);
            }
            run->log(QStringLiteral("列印--開啟錢櫃"));
            run->print();
        });
}

// Three ways lead to printed: a paper form on a serial printer and a proof on the receipt printer
// go through the device queue, and everything else is done here at once.
void PrintRun::print() {
    if (!eInvoice && IsSerialPrinterName(printer)) {
        devices->run(
            [port = PortNumberOf(printer),
             writes = SerialPrinterWrites(invoice)](DeviceLinks& links) {
                DeviceReport report;
                report.ok = PrintOnSerialPrinter(links.printer, port, writes, &report.error);
                return report;
            },
            [run = shared_from_this()](const DeviceReport& report) {
                run->printed(report.ok, report.error);
            });
        return;
    }
    // The receipt printer's job is made here and sent from the device thread.
    if (eInvoice && issued.proofPrinted && UsesReceiptPrinter(eSettings)) {
        QString error;
        const QByteArray job = ReceiptProofJob(issued, eSettings, reprint, &error);
        // An empty job means the proof could not be made; it is treated like a failed print, and
        // nothing is sent.
        if (job.isEmpty()) return printed(false, error);
        devices->run(
            [place = ReceiptPlaceOf(eSettings), job](DeviceLinks&) {
                DeviceReport report;
                report.ok = SendToReceiptPrinter(place, job, &report.error);
                return report;
            },
            [run = shared_from_this()](const DeviceReport& report) {
                run->printed(report.ok, report.error);
            });
        return;
    }
    // A consumer's carrier or donated invoice has nothing to print.
    QString error;
    // For an e-invoice without a proof the printer is not called and ok is true, so the invoice is
    // still recorded although no paper came out.
    const bool ok = !eInvoice
                        ? PrintOnInvoicePrinter(*printers, invoice, printer, &error)
                        : !issued.proofPrinted ||
                              PrintEInvoiceProof(*printers, issued, eSettings, reprint, &error);
    printed(ok, error);
}

// Recording comes only after a successful print, so a failed one leaves the number unrecorded.
void PrintRun::printed(bool ok, const QString& error) {
    if (!ok) return end(PrintEnd::Failed, QStringLiteral("列印--發票沒有印出: ") + error);
    const bool toPrint = !eInvoice || issued.proofPrinted;
    if (toPrint) log(QStringLiteral("列印--") + printer);
    if (eInvoice) log(QStringLiteral("列印--") + KeepingLogText(issued));
    // A reprint has to leave here: it holds no number, and the recording below dereferences held.
    if (reprint) return end(PrintEnd::Reprinted, QStringLiteral("列印--本次是補印發票不儲存"));

    // The message file is made from the same issued data as the proof. A paper form passes an
    // empty one.
    const RecordedFile message =
        eInvoice ? IssueMessageFile(issued, eSettings, context->till().shownName())
                 : RecordedFile{};
    QString notice;
    // When recording fails the paper is already out. The reason travels in the notice, so finish
    // is called directly, with no further log line.
    if (!RecordPrintedInvoice(*context, recorded, &notice, message, &*held)) {
        return finish({PrintEnd::Failed, recorded.customerCode, {}, notice});
    }
    log(QStringLiteral("列印--往下增加一號"));
    finish({PrintEnd::Recorded, recorded.customerCode, {}, notice});
}

}  // namespace

void IssueInvoice(Context& context, const InvoiceSnapshot& invoice, bool reprint,
                  bool checkBusinessNumber, DeviceQueue& devices, GoOnUnready goOnUnready,
                  PrintDone done) {
    // This function's own pointer goes when it returns; from then on the callbacks of the device
    // jobs keep the run alive.
    const auto run = std::make_shared<PrintRun>();
    run->context = &context;
    run->invoice = invoice;
    run->reprint = reprint;
    run->devices = &devices;
    run->printers = &context.printer();
    run->goOnUnready = std::move(goOnUnready);
    run->done = std::move(done);
    run->settings = context.settings();
    const AppSettingsRecord& settings = run->settings;
    // This and refuse capture locals by reference, so they may be used only within this call and
    // not in a device callback.
    const auto end = [&](PrintEnd how, const QString& message = {}) { run->end(how, message); };
    const auto refuse = [&](const ScreenRefusal& refusal) {
        run->log(refusal.message);
        run->finish({PrintEnd::Refused, invoice.customerCode, refusal, {}});
    };
    InvoiceSnapshot& recorded = run->recorded;
    // A number of an e-invoice box prints a proof instead of the form and records its message.
    bool& eInvoice = run->eInvoice;
    try {
        // This connection only reads the row and closes with the block; the hold later opens one
        // of its own.
        Db db(context.books());
        const std::optional<StoredInvoice> row =
            ReadInvoiceRow(db, {invoice.year, invoice.period, invoice.track, invoice.number});
        eInvoice = row && row->eInvoice;
        recorded = PrintedSnapshot(invoice, row, reprint, QTime::currentTime());
    } catch (const DbError& fault) {
        return end(PrintEnd::Failed, QStringLiteral("列印--") + fault.message());
    }
    // An e-invoice's settings are copied for the whole run, as the other settings are; a paper
    // form keeps the defaults.
    run->eSettings = eInvoice ? context.eInvoice() : EInvoiceSettingsRecord{};
    const EInvoiceSettingsRecord& eSettings = run->eSettings;
    if (eInvoice && !context.eInvoiceProblem().isEmpty()) {
        return refuse({QStringLiteral("列印--") + context.eInvoiceProblem()});
    }
    run->printer = eInvoice ? ProofPrinterLabel(eSettings) : settings.InvoicePrinter;
    const QString& printer = run->printer;
    run->log(QStringLiteral("發票列印設備 (") + printer + u')');
    if (const ScreenRefusal refusal = PrintRefusal(recorded, printer, reprint, checkBusinessNumber);
        !refusal.isEmpty()) {
        return refuse(refusal);
    }
    // Made for paper forms too, but each later use is guarded by eInvoice.
    run->issued = EInvoiceOf(recorded, settings, eSettings, IssueTimeOf(recorded));
    const EInvoice& issued = run->issued;
    if (eInvoice) {
        // The checks share one refusal text, and each runs only while it is empty, so the operator
        // sees the first reason.
        QString refusal = EInvoiceRefusal(issued);
        // Only a new e-invoice needs the upload folder, because a reprint ends before any message
        // file is made.
        if (refusal.isEmpty() && !reprint && !QFileInfo(eSettings.UploadFolder).isDir()) {
            refusal = QStringLiteral("電子發票--找不到上傳目錄, 請在電子發票設定選擇");
        }
        if (refusal.isEmpty() && reprint && !issued.proofPrinted) {
            refusal = QStringLiteral("電子發票--存入載具或捐贈的發票沒有證明聯, 可以列印明細");
        }
        // Asked for a first print only, since a reprint shows a number that has already been used.
        if (refusal.isEmpty() && !reprint) {
            try {
                Db db(context.books());
                refusal = UnissuableNumberRefusal(db, recorded.year, recorded.period,
                                                  recorded.track, recorded.number);
            } catch (const DbError& fault) {
                return end(PrintEnd::Failed, QStringLiteral("列印--") + fault.message());
            }
        }
        if (!refusal.isEmpty()) return refuse({QStringLiteral("列印--") + refusal});
    }

    // The line test is for paper forms on a serial printer with the setting switched on; in all
    // other cases the run goes straight to the hold.
    if (!eInvoice && settings.CheckComConnection == u"1" && IsSerialPrinterName(printer)) {
        return run->testPrinterLine();
    }
    run->holdTheNumber();
}
