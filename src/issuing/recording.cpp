#include "issuing/recording.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <utility>

#include "common/consumer.h"
#include "common/numbers.h"
#include "common/roc.h"
#include "common/textfile.h"
#include "common/wait.h"
#include "core/activitylog.h"
#include "core/context.h"
#include "core/program.h"
#include "db/database.h"
#include "db/dialect.h"
#include "db/tills.h"
#include "einvoice/allocations.h"
#include "einvoice/uploadfolder.h"
#include "issuing/consumersale.h"
#include "issuing/printlayout.h"
#include "issuing/stockchange.h"

namespace {

constexpr int kItemSlots = 6;
// Tries at holding a number that another till's transaction crossed, before anything is printed.
constexpr int kHoldAttempts = 5;

// A screen text stored in a Number column; anything else is refused before it reaches SQL.
QVariant Number(const QString& text, const QString& what) {
    // RecordInDatabase commits last, so a throw from here leaves none of its changes committed.
    if (!IsSingleNumber(text)) {
        throw DbError(what + QStringLiteral("不是數字(") + text + u')');
    }
    return Val(text);
}

QString Slot(int n) {
    return QString::number(n);
}

// A slot without an item: empty name, zeros.
InvoiceItemRow EmptySlot() {
    const QString zero = QStringLiteral("0");
    return {QString(), zero, zero, zero, zero, zero};
}

void TakeCustomer(Db& db, const InvoiceSnapshot& invoice, const QString& code,
                  QStringList* messages) {
    // A consumer who gave no name is no one to find again: each sale would add an empty row, and
    // a customer's row would be made into one.
    if (NamesNoCustomer(invoice.customerName, invoice.businessNumber)) return;
    const QVariant total = Number(invoice.total, QStringLiteral("含稅總價"));
    // The customer keeps its own name, or its own number, where the screen leaves it out.
    QString assignments = QStringLiteral("交易統計=COALESCE(交易統計,0)+?, 交易日期=?");
    QVariantList values{total, invoice.date};
    if (!invoice.customerName.trimmed().isEmpty()) {
        assignments += QStringLiteral(", 客戶名稱=?");
        values << invoice.customerName;
    }
    if (!IsConsumerNumber(invoice.businessNumber)) {
        assignments += QStringLiteral(", 客戶統編=?");
        values << invoice.businessNumber;
    }
    values << Number(code, QStringLiteral("客戶代碼"));
    if (db.change(
            QStringLiteral("UPDATE 客戶 SET ") + assignments + QStringLiteral(" WHERE 流水號=?"),
            values) > 0) {
        messages->append(QStringLiteral("列印--客戶交易金額累計(") + code + u')');
        return;
    }
    db.change(QStringLiteral("INSERT INTO 客戶 (客戶名稱,客戶統編,交易統計,交易日期) "
                             "VALUES (?,?,?,?)"),
              {invoice.customerName, invoice.businessNumber, total, invoice.date});
    messages->append(QStringLiteral("列印--新增客戶(") + invoice.customerName + u')');
}

void TakeStock(Db& db, const InvoiceSnapshot& invoice, QStringList* messages) {
    QList<std::pair<double, double>> taken;
    for (qsizetype i = 0; i < invoice.items.size() && i < kItemSlots; ++i) {
        const InvoiceItemRow& item = invoice.items.at(i);
        if (item.quantity == u"0" || item.code == u"0") continue;
        const QString slot = Slot(static_cast<int>(i) + 1);
        const double quantity = Number(item.quantity, QStringLiteral("數量") + slot).toDouble();
        taken.append({Number(item.code, QStringLiteral("編號") + slot).toDouble(), -quantity});
    }
    ChangeStock(db, taken, invoice.date);
    messages->append(QStringLiteral("列印--扣除留抵稅額"));
}

void FillInvoiceRow(Db& db, const InvoiceSnapshot& invoice, const QString& code,
                    const QString& till, QStringList* messages) {
    QList<std::pair<QString, QVariant>> columns{
        {QStringLiteral("發票日期"), invoice.date},
        {QStringLiteral("抬頭1"), invoice.header1},
        {QStringLiteral("抬頭2"), invoice.header2},
        {QStringLiteral("抬頭3"), invoice.header3},
        {QStringLiteral("客戶名稱"), invoice.customerName},
        {QStringLiteral("客戶統編"), invoice.businessNumber},
        {QStringLiteral("客戶編號"), Number(code, QStringLiteral("客戶代碼"))}};
    for (int n = 1; n <= kItemSlots; ++n) {
        const InvoiceItemRow item =
            n <= invoice.items.size() ? invoice.items.at(n - 1) : EmptySlot();
        const auto number = [&](const char* word, const QString& text) {
            const QString column = QString::fromUtf8(word) + Slot(n);
            columns.append({column, Number(text, column)});
        };
        columns.append({QStringLiteral("品名") + Slot(n), item.name});
        number("數量", item.quantity);
        number("單價", item.unitPrice);
        number("成本", item.unitCost);
        number("小計", item.subtotal);
        number("編號", item.code);
    }
    columns.append({QStringLiteral("未稅"), Number(invoice.untaxed, QStringLiteral("未稅總額"))});
    columns.append({QStringLiteral("稅率"), Number(invoice.rate, QStringLiteral("稅率"))});
    columns.append({QStringLiteral("稅金"), Number(invoice.tax, QStringLiteral("營業稅"))});
    columns.append({QStringLiteral("含稅"), Number(invoice.total, QStringLiteral("含稅總價"))});
    columns.append({QStringLiteral("備註1"), invoice.remark1});
    columns.append({QStringLiteral("備註2"), invoice.remark2});
    columns.append({QStringLiteral("狀態"), invoice.taxType});
    columns.append({QStringLiteral("隨機碼"), invoice.randomCode});
    columns.append({QStringLiteral("開立時間"), invoice.issueTime});
    columns += KeepingValues(invoice.keeping);
    columns.append({QStringLiteral("收銀台"), till});

    QStringList assignments;
    QVariantList values;
    for (const auto& [column, value] : columns) {
        assignments << column + QStringLiteral("=?");
        values << value;
    }
    values << invoice.year << invoice.period << invoice.track << invoice.number
           << QStringLiteral("空白");
    // Only a blank row of this number may take the invoice: never two rows, never an issued one.
    if (db.change(QStringLiteral("UPDATE 銷項 SET ") + assignments.join(u',') +
                      QStringLiteral(" WHERE 年度=? AND 月份=? AND 字軌=? AND 發票八碼=? "
                                     "AND 狀態=?"),
                  values) != 1) {
        throw DbError(QStringLiteral("找不到空白的發票 ") + invoice.year + u' ' + invoice.period +
                      u' ' + invoice.track + invoice.number);
    }
    messages->append(QStringLiteral("列印--寫入銷項資料"));
}

// Whether the books hold this recording of the invoice, asked on a new connection: its number
// issued at its issue time, for its total, with its random code. None when they cannot be asked.
std::optional<bool> InvoiceCommitted(const Books& books, const InvoiceSnapshot& invoice) {
    try {
        Db db(books);
        RowReader row(db,
                      QStringLiteral("SELECT 狀態,隨機碼,開立時間,含稅 FROM 銷項 WHERE "
                                     "年度=? AND 月份=? AND 字軌=? AND 發票八碼=?"),
                      {invoice.year, invoice.period, invoice.track, invoice.number});
        if (!row.next()) return false;
        return row.text(0) != u"空白" && row.text(1) == invoice.randomCode &&
               row.text(2) == invoice.issueTime && row.number(3) == Val(invoice.total);
    } catch (const DbError&) {
        return std::nullopt;
    }
}

// The platform takes the invoices of a track only with their dates in the order of their numbers
// (its reply E0209): a till left on an old number must not issue it after a higher number of the
// track was issued on an earlier day, nor a higher number take a day before a lower one's, on this
// till or another.
void RefuseOutOfDateOrder(Db& db, const InvoiceSnapshot& invoice) {
    RowReader crossing(
        db,
        QStringLiteral("SELECT 發票八碼, 發票日期 FROM 銷項 WHERE 年度=? AND 月份=? AND 字軌=? AND "
                       "發票日期<>'' AND ((發票八碼>? AND 發票日期<?) OR (發票八碼<? AND "
                       "發票日期>?)) ORDER BY 發票八碼 LIMIT 1"),
        {invoice.year, invoice.period, invoice.track, invoice.number, invoice.date, invoice.number,
         invoice.date});
    if (!crossing.next()) return;
    const QString track = invoice.track.toUpper();
    const QString other = crossing.text(0);
    throw OutOfDateOrder(
        other > invoice.number
            ? QStringLiteral("發票 %1%2 的號碼比同一字軌已在 %3 開立的 %1%4 小")
                  .arg(track, invoice.number, crossing.text(1), other)
            : QStringLiteral("發票 %1%2 的日期 %3 比同一字軌號碼較小的 %1%4 的日期 %5 早")
                  .arg(track, invoice.number, invoice.date, other, crossing.text(1)));
}

QString DateOrderText(const QString& crossed, const QString& paper) {
    return crossed + QStringLiteral(", 平台要求發票日期與號碼依序, ") + paper +
           QStringLiteral("請改用這一期較大的空白號碼後再列印。");
}

// Logs the failure and hands its text to the caller, who tells the operator.
void Tell(ActivityLog& log, const QString& text, QString* notice) {
    log.write(QStringLiteral("列印--") + text, true);
    AddNotice(text, notice);
}

void ReportNotRecorded(ActivityLog& log, const QString& reason, QString* notice) {
    Tell(log,
         QStringLiteral("發票已列印但沒有記錄, 號碼不前進; 請排除問題後重新列印這一號: ") + reason,
         notice);
}

// Saves the settings with the current invoice changed; the reason they could not be saved goes
// into unsaved.
void SaveCurrentInvoice(Context& context, const AppSettingsRecord& settings, QString* unsaved) {
    const QString failure = context.saveSettings(settings);
    if (unsaved) *unsaved = failure;
}

}  // namespace

void AddNotice(const QString& text, QString* notice) {
    if (!notice || text.isEmpty()) return;
    *notice = notice->isEmpty() ? text : *notice + QStringLiteral("\n\n") + text;
}

QString RecordedCustomerCode(const InvoiceSnapshot& invoice) {
    const bool someone = !NamesNoCustomer(invoice.customerName, invoice.businessNumber);
    return someone && IsSingleNumber(invoice.customerCode) ? invoice.customerCode
                                                           : QStringLiteral("0");
}

// The folder is named from today's ROC date without its last character, not from the invoice's
// date.
QString BackupFilePath(const InvoiceSnapshot& invoice) {
    return AppFolder() + QStringLiteral("backup/") + TodayRoc().chopped(1) + u'/' + invoice.track +
           invoice.number + QStringLiteral(".txt");
}

bool WriteBackupCopy(const InvoiceSnapshot& invoice, QString* error) {
    const QString path = BackupFilePath(invoice);
    // The dated folder is made, and the backup folder too when the installation lacks it.
    const QString folder = QFileInfo(path).absolutePath();
    QString reason;
    if (!QDir().mkpath(folder)) {
        reason = QStringLiteral("無法建立資料夾 ") + QDir::toNativeSeparators(folder);
    } else if (ReplaceFile(path, BackupText(invoice), &reason)) {
        return true;
    }
    *error = QStringLiteral("備份檔無法寫入 ") + QDir::toNativeSeparators(path) +
             QStringLiteral(" (") + reason + u')';
    return false;
}

OutOfDateOrder::OutOfDateOrder(const QString& crossed)
    : DbError(DateOrderText(crossed, QStringLiteral("這一張沒有列印; "))), crossed_(crossed) {}

QString OutOfDateOrder::afterPaper() const {
    return DateOrderText(
        crossed_,
        QStringLiteral("剛印出的這一張不能使用: 請在紙本上註明作廢並收存, 不要交給客戶; "));
}

NumberTaken::NumberTaken(const InvoiceSnapshot& invoice)
    : DbError(QStringLiteral("發票 ") + invoice.track.toUpper() + invoice.number +
              QStringLiteral(" 已由另一台收銀機開立")),
      number_(invoice.track.toUpper() + invoice.number) {}

HeldNumber::HeldNumber(Db& db, const InvoiceSnapshot& invoice, const QString& till)
    : db_(db), transaction_(db), till_(till) {
    bool found = false, blank = false;
    {
        RowReader rows(db_,
                       QStringLiteral("SELECT 狀態 FROM 銷項 WHERE 年度=? AND 月份=? AND "
                                      "字軌=? AND 發票八碼=?") +
                           RowLock(db_.engine()),
                       {invoice.year, invoice.period, invoice.track, invoice.number});
        while (!blank && rows.next()) {
            blank = rows.text(0) == u"空白";
            found = true;
        }
    }
    if (blank) {
        RefuseOutOfDateOrder(db_, invoice);
        if (const QString refusal = OtherTillsBookletRefusal(db_, invoice.year, invoice.period,
                                                             invoice.track, invoice.number, till_);
            !refusal.isEmpty()) {
            throw DbError(refusal);
        }
        // Everything the recording changes is this till's from here on, taken in the one order
        // of every till, so that no two tills wait for each other.
        LockRowsInOrder(db_, QStringLiteral("客戶"), {RecordedCustomerCode(invoice).toLongLong()});
        QList<qint64> stock;
        for (qsizetype i = 0; i < invoice.items.size() && i < kItemSlots; ++i) {
            const InvoiceItemRow& item = invoice.items.at(i);
            if (item.quantity != u"0") stock << item.code.toLongLong();
        }
        LockRowsInOrder(db_, QStringLiteral("留抵"), stock);
        return;
    }
    if (found) throw NumberTaken(invoice);
    throw DbError(QStringLiteral("找不到空白的發票 ") + invoice.year + u' ' + invoice.period +
                  u' ' + invoice.track + invoice.number);
}

void HoldNumber(std::optional<HeldNumber>& held, Db& db, const InvoiceSnapshot& invoice,
                const QString& till) {
    for (int attempt = 1;; ++attempt) {
        try {
            held.emplace(db, invoice, till);
            return;
        } catch (const DbError& fault) {
            held.reset();
            if (!fault.crossedByAnotherTill() || attempt == kHoldAttempts) throw;
        }
    }
}

QStringList RecordInDatabase(HeldNumber& held, const InvoiceSnapshot& invoice,
                             const RecordedFile& file) {
    const QString code = RecordedCustomerCode(invoice);
    QStringList messages;
    TakeCustomer(held.db(), invoice, code, &messages);
    TakeStock(held.db(), invoice, &messages);
    FillInvoiceRow(held.db(), invoice, code, held.till(), &messages);
    // Two tills may have passed the check of the hold at the same instant: on the server the
    // check is made again one till of the track at a time, from just before the commit until it.
    // The file's writer holds the whole file from the hold on.
    const auto keepDateOrder = [&] {
        if (held.db().engine() != Engine::Server) return;
        OneTillAtATime(held.db(), QStringLiteral("發票日期順序 ") + invoice.year + invoice.period +
                                      invoice.track.toUpper());
        RefuseOutOfDateOrder(held.db(), invoice);
    };
    const auto committed = [&] { return InvoiceCommitted(held.db().books(), invoice); };
    if (!file) {
        keepDateOrder();
        CommitOrFindOut(held.transaction(), committed);
        return messages;
    }
    QString error;
    const QString staged = file(&error);
    if (staged.isEmpty()) throw DbError(error);
    try {
        keepDateOrder();
    } catch (const DbError&) {
        QFile::remove(staged);
        throw;
    }
    messages.append(QStringLiteral("列印--") +
                    CommitThenDeliver(held.transaction(), staged, committed));
    return messages;
}

std::optional<QString> NextBlankNumber(Db& db, const InvoiceSnapshot& invoice) {
    RowReader next(db,
                   QStringLiteral("SELECT MIN(發票八碼) FROM 銷項 WHERE 年度=? AND "
                                  "月份=? AND 字軌=? AND 狀態=? AND 發票八碼>?"),
                   {invoice.year, invoice.period, invoice.track.toUpper(), QStringLiteral("空白"),
                    invoice.number});
    if (!next.next() || next.isNull(0)) return std::nullopt;
    return next.text(0);
}

QString MoveOnFromTakenNumber(Context& context, const InvoiceSnapshot& invoice, bool paperPrinted,
                              QString* unsaved) {
    QString text = NumberTaken(invoice).message() +
                   (paperPrinted ? QStringLiteral(", 剛印出的這一張不能使用: 請在紙本上註明作廢並"
                                                  "收存, 不要交給客戶; ")
                                 : QStringLiteral(", 這一張沒有列印; "));
    std::optional<QString> next;
    try {
        Db db(context.books());
        next = NextBlankNumber(db, invoice);
    } catch (const DbError& fault) {
        return text + QStringLiteral("找不到下一個空白號碼 (") + fault.message() + u')';
    }
    if (!next) return text + QStringLiteral("這一盒已沒有空白發票, 請換下一盒發票後再列印。");
    AppSettingsRecord settings = context.settings();
    settings.CurrentYear = invoice.year;
    settings.CurrentPeriod = invoice.period;
    settings.CurrentTrack = invoice.track.toUpper();
    settings.CurrentNumber = *next;
    SaveCurrentInvoice(context, settings, unsaved);
    return text + QStringLiteral("畫面已改為下一個空白號碼 ") + settings.CurrentTrack + *next +
           QStringLiteral(", 請再按一次列印。");
}

QString AdvanceToNextNumber(Context& context, const InvoiceSnapshot& invoice, QString* unsaved) {
    AppSettingsRecord settings = context.settings();
    settings.CurrentPeriod = invoice.period;
    settings.CurrentYear = invoice.year;
    settings.CurrentTrack = invoice.track;
    settings.CurrentNumber = EightDigit(WholeVal(invoice.number) + 1);
    SaveCurrentInvoice(context, settings, unsaved);
    return settings.CurrentNumber;
}

bool RecordPrintedInvoice(Context& context, const InvoiceSnapshot& invoice, QString* notice,
                          const RecordedFile& file, HeldNumber* held) {
    ActivityLog& log = context.log();
    const bool backUp = context.settings().BackupAfterPrint == u"1";
    if (backUp) {
        QString error;
        if (!WriteBackupCopy(invoice, &error)) {
            ReportNotRecorded(log, error, notice);
            return false;
        }
    }
    // The lines are logged once the database part has gone through, so a failed recording
    // leaves only its failure in the log.
    QStringList messages;
    if (backUp) messages << QStringLiteral("列印--產生備份檔");
    try {
        BusyCursor busy;
        std::optional<Db> books;
        std::optional<HeldNumber> own;
        if (!held) {
            books.emplace(context.books());
            HoldNumber(own, *books, invoice, context.till().shownName());
            held = &*own;
        }
        messages += RecordInDatabase(*held, invoice, file);
    } catch (const NumberTaken&) {
        if (backUp) QFile::remove(BackupFilePath(invoice));
        QString unsaved;
        const QString text = MoveOnFromTakenNumber(context, invoice, true, &unsaved);
        AddNotice(unsaved, notice);
        Tell(log, text, notice);
        return false;
    } catch (const OutOfDateOrder& refusal) {
        if (backUp) QFile::remove(BackupFilePath(invoice));
        Tell(log, QStringLiteral("發票已列印但沒有記錄: ") + refusal.afterPaper(), notice);
        return false;
    } catch (const DbError& fault) {
        if (fault.commitUnknown()) {
            // The invoice may be on the books: its copy stays, and the number is not printed
            // again before the books have been asked.
            Tell(log, QStringLiteral("發票已列印, ") + fault.message(), notice);
            return false;
        }
        // The copy stands for a recorded invoice; without the record it goes too.
        if (backUp) QFile::remove(BackupFilePath(invoice));
        ReportNotRecorded(
            log,
            fault.message() + (fault.connectionLost()
                                   ? QStringLiteral(" 重印後兩張內容相同, 只把其中一張交給"
                                                    "客戶, 另一張註明「重印」後收存。")
                                   : QString()),
            notice);
        return false;
    }
    for (const QString& message : std::as_const(messages)) log.write(message, true);
    QString unsaved;
    AdvanceToNextNumber(context, invoice, &unsaved);
    AddNotice(unsaved, notice);
    return true;
}
