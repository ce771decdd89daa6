#include "issuing/lostmessages.h"

#include <QFileInfo>
#include <QSet>
#include <algorithm>

#include "common/numbers.h"
#include "common/roc.h"
#include "core/context.h"
#include "db/database.h"
#include "einvoice/migfields.h"
#include "einvoice/uploadfolder.h"
#include "einvoice/uploadstatus.h"
#include "issuing/allowance.h"
#include "issuing/einvoiceprint.h"
#include "issuing/invoicerows.h"

namespace {

// The first day of the period before today's; never beyond the days the folders are read for,
// since an older message would look lost only because it is no longer looked for.
QDate FirstDayFollowed(const QDate& today) {
    const QDate period(today.year(), (today.month() - 1) / 2 * 2 + 1, 1);
    return std::max(period.addMonths(-2), today.addDays(1 - kFollowedDays));
}

const QString kVoided = QStringLiteral("作廢");

// The key of the voided e-invoice of the number, issued since the day; a void's message names
// the number alone.
std::optional<InvoiceKey> VoidedKey(Db& db, const QString& number, const QDate& since) {
    for (const QStringList& row :
         TextRows(db,
                  QStringLiteral("SELECT 年度,月份,發票日期 FROM 銷項 WHERE 字軌=? AND 發票八碼=? "
                                 "AND 狀態=? AND 電子發票=?"),
                  {number.left(2), number.mid(2), kVoided, QStringLiteral("1")}, 3)) {
        if (RealRocDate(row.at(2)).value_or(QDate()) >= since) {
            return InvoiceKey{row.at(0), row.at(1), number.left(2), number.mid(2)};
        }
    }
    return std::nullopt;
}

// The message of a lost status made again from the books; empty when its rows cannot give it:
// an invoice voided since whose tax kind the row no longer tells (not taxable), a void from
// before the row kept when and why.
QByteArray RebuiltMessage(Db& db, const UploadStatus& lost, const AppSettingsRecord& company,
                          const EInvoiceSettingsRecord& settings, const QDate& since) {
    if (lost.messageType == QString::fromUtf16(Mig::kInvoiceMessage)) {
        const InvoiceKey key{RocYear(lost.date), PeriodOfMonth(lost.date.month()),
                             lost.number.left(2), lost.number.mid(2)};
        const std::optional<StoredInvoice> row = ReadInvoiceRow(db, key);
        if (!row || !row->eInvoice || row->randomCode.isEmpty()) return {};
        // A void keeps the rate: a voided invoice with one was taxable.
        const bool voidedTaxable = row->status == kVoided && Val(row->rate) > 0;
        if (!IsIssuedStatus(row->status) && !voidedTaxable) return {};
        InvoiceSnapshot snapshot = StoredSnapshot(db, key, *row);
        if (voidedTaxable) snapshot.taxType = QStringLiteral("應稅");
        const EInvoice invoice =
            EInvoiceOf(snapshot, company, settings,
                       QTime::fromString(row->issueTime, QStringLiteral("HH:mm:ss")));
        return EInvoiceRefusal(invoice).isEmpty() ? F0401Xml(invoice) : QByteArray();
    }
    if (lost.messageType == QString::fromUtf16(Mig::kVoidMessage)) {
        const std::optional<InvoiceKey> key = VoidedKey(db, lost.number, since);
        const std::optional<EInvoiceVoid> cancel =
            key ? StoredEInvoiceVoid(db, company, *key) : std::nullopt;
        return cancel ? F0501Xml(*cancel) : QByteArray();
    }
    if (lost.messageType == QString::fromUtf16(Mig::kAllowanceMessage)) {
        const std::optional<EInvoiceAllowance> allowance =
            StoredAllowance(db, lost.number, company, settings);
        return allowance ? G0401Xml(*allowance) : QByteArray();
    }
    if (lost.messageType == QString::fromUtf16(Mig::kAllowanceVoidMessage)) {
        const std::optional<EInvoiceVoid> cancel =
            StoredAllowanceVoid(db, lost.number, company.MyBusinessNumber);
        return cancel ? G0501Xml(*cancel) : QByteArray();
    }
    return {};
}

}  // namespace

void RebuildLostMessages(Context& context, const EInvoiceSettingsRecord& settings,
                         const QDateTime& now) {
    const UploadHome uploadHome = UploadHomeOf(settings);
    if (!uploadHome.isSet()) return;
    try {
        Db db(context.books());
        const QDate since = FirstDayFollowed(now.date());
        const QList<BookMessage> books = BookMessages(db, since);
        const SettledStates kept = KeptSettledStates(db, since);
        QSet<QString> staged;
        for (const UploadKind& kind : UploadKinds()) {
            const QString type = QString::fromUtf16(kind.messageType);
            if (uploadHome.exists(type)) {
                for (const QString& name : StagedMessageNames(uploadHome, type)) staged << name;
            }
        }
        const UploadReading reading =
            ReadUploadStatus(books, uploadHome, ClientVerifiedFolder(settings), now, kept);
        for (const UploadStatus& status : reading.statuses) {
            if (!status.unseen || !uploadHome.exists(status.messageType) ||
                staged.contains(MessageFileName(status.messageType, status.number))) {
                continue;
            }
            const QByteArray xml = RebuiltMessage(db, status, context.settings(), settings, since);
            if (xml.isEmpty()) continue;
            QString error;
            const QString written =
                WriteMessageFile(uploadHome, context.till().shownName(), status.messageType,
                                 status.number, xml, &error);
            context.log().writeStartRepair(
                QStringLiteral("電子發票--") +
                (written.isEmpty()
                     ? QStringLiteral("上傳目錄中找不到 ") + status.number +
                           QStringLiteral(" 的訊息檔, 也無法依帳上資料重新產生 (") + error + u')'
                     : QStringLiteral("上傳目錄中找不到 ") + status.number +
                           QStringLiteral(" 的訊息檔, 已依帳上資料重新產生 ") +
                           QFileInfo(written).fileName()));
        }
    } catch (const DbError& fault) {
        context.log().writeStartRepair(QStringLiteral("電子發票--重新產生訊息檔失敗: ") +
                                       fault.message());
    }
}
