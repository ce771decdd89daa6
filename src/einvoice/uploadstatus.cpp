/*
 * Works out how far each e-invoice message has come on its way to the platform. ReadUploadStatus
 * gathers sightings of messages from the upload client's folders, adds the messages the books
 * expect, lays the answers kept earlier over them and then attaches the platform's replies from
 * the result files. StatusOf turns the sightings of one message into a single state with a reason.
 * KeepSettledStates stores final answers in the database, so that they outlast the client's files;
 * KeptSettledStates loads them for the next reading.
 */
#include "einvoice/uploadstatus.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <algorithm>
#include <optional>

#include "common/roc.h"
#include "db/database.h"
#include "db/schema.h"
#include "einvoice/messageleaves.h"
#include "einvoice/messages.h"
#include "einvoice/migfields.h"

namespace {

const QString& ConsumerQrBan() {
    static const QString ban = QString::fromUtf16(ProofCode::kQrConsumerBan);
    return ban;
}

// A buyer counts as a consumer when the number is empty or is one of the two placeholder values,
// the one used in the QR code or the one used in messages. This decides which upload deadline
// applies.
bool IsConsumerBan(const QString& ban) {
    const QString b = ban.trimmed();
    return b.isEmpty() || b == ConsumerQrBan() || b == QString::fromUtf16(Mig::kConsumerBan);
}

// Message dates are yyyyMMdd; result files seen in practice also write yyyy-MM-dd.
QDate MessageDate(const QString& text) {
    // With the separators gone, 2026-03-16, 2026/03/16 and 20260316 give the same date. Other text
    // gives an invalid date, which callers carry on with as "no date".
    QString digits = text.trimmed();
    digits.remove(u'-');
    digits.remove(u'/');
    return QDate::fromString(digits, QStringLiteral("yyyyMMdd"));
}

// An invalid date becomes an empty text, so messages without a date still get a usable key.
QString DateKey(const QDate& date) {
    return date.isValid() ? date.toString(QStringLiteral("yyyyMMdd")) : QString();
}

// An empty path stands for a leaf this kind of message does not have, and gives an empty text.
QString Leaf(const MessageLeaves& leaves, const char* path) {
    return path && *path ? leaves.value(QString::fromLatin1(path)).trimmed() : QString();
}

// Source is the drop folder, Sent the client's BAK, Refused its ERR, and Reply an answer found in
// a result file.
enum class Place { Source, Sent, Refused, Reply };

// One observation of a message: a file in a folder of the upload client, or a platform reply.
struct Sighting {
    Place place;
    QDateTime when;
    QString path;
    QString code;         // replies only
    QString description;  // replies only
};

// What is known of one message from all sources. Whoever adds an entry must set kind, because the
// later steps use it without a check. An entry with no sightings is one that only the books know.
struct Followed {
    const UploadKind* kind = nullptr;
    QString number;
    QDate date;
    bool consumer = false;
    QList<Sighting> sightings;
    QString settled, settledCode, settledReason;  // as the books kept it
};

// The date is part of the key, so the same number with another date is followed as another
// message. The parts are joined as type|AB12345678|20260316.
QString Key(const QString& type, const QString& number, const QDate& date) {
    return type + u'|' + number + u'|' + DateKey(date);
}

// A void is one per number: kept by type and number.
QString SettledKey(const QString& type, const QString& number, const QDate& date) {
    // The books may know a void without its date while the file has one; leaving the date out lets
    // both find the same kept answer.
    const bool isVoid = type == Mig::kVoidMessage || type == Mig::kAllowanceVoidMessage;
    return Key(type, number, isVoid ? QDate() : date);
}

// BAK/<yyyyMMdd>/<HH>/file: the time the client moved it; else the file's own time.
QDateTime MovedAt(const QString& base, const QFileInfo& file) {
    // For base/20260316/14/x.xml the parts are 20260316, 14 and x.xml, giving 14:00 on that day.
    // ApplyPackageReply compares this full hour with the package's, so the minutes must stay zero.
    const QStringList parts = QDir(base).relativeFilePath(file.filePath()).split(u'/');
    if (parts.size() >= 3) {
        const QDate day = QDate::fromString(parts.at(0), QStringLiteral("yyyyMMdd"));
        bool ok = false;
        const int hour = parts.at(1).toInt(&ok);
        if (day.isValid() && ok && hour >= 0 && hour < 24) return QDateTime(day, QTime(hour, 0));
    }
    return file.lastModified();
}

// Adds a sighting for each message of this kind found below base. Copies of one message in several
// folders share a key and so end up in one Followed entry, which StatusOf later weighs as a whole.
void ScanMessageFolder(const UploadKind& kind, const QString& base, Place place, bool deep,
                       const QDate& since, QHash<QString, Followed>& followed) {
    QDirIterator it(base, QDir::Files,
                    deep ? QDirIterator::Subdirectories : QDirIterator::NoIteratorFlags);
    while (it.hasNext()) {
        const QFileInfo file(it.next());
        // Files in the drop folder lie in no day and hour folders, so their own time is used.
        const QDateTime when = place == Place::Source ? file.lastModified() : MovedAt(base, file);
        // Tested before the file is opened, so old files in a large BAK cost no parsing.
        if (when.date() < since) continue;
        const MessageLeaves leaves = ReadMessageLeaves(file.filePath());
        // This also drops files that could not be read as a message, as their root does not match.
        if (leaves.root != QLatin1String(kind.root)) continue;
        // Most kinds have no suffix. For blank numbers the track alone is not unique, so the
        // period is appended: AB and 11504 give AB11504.
        const QString number = Leaf(leaves, kind.numberPath) + Leaf(leaves, kind.suffixPath);
        if (number.isEmpty()) continue;
        const QDate date = MessageDate(Leaf(leaves, kind.datePath));
        const QString type = QString::fromUtf16(kind.messageType);
        Followed& f = followed[Key(type, number, date)];
        // The pointer stays valid because the kinds live in a static list that does not change.
        f.kind = &kind;
        f.number = number;
        f.date = date;
        // Blank-number messages have no buyer, so their consumer flag keeps its default.
        if (*kind.buyerPath) f.consumer = IsConsumerBan(Leaf(leaves, kind.buyerPath));
        f.sightings.append({place, when, file.filePath(), {}, {}});
    }
}

// One answer as read from a result file, not yet tied to a message. ReadUploadStatus does that, by
// type and number or by the package id.
struct Reply {
    QString type, number;
    QDate date;
    QString code, description;
    QString packageId;  // a ProcessResult's message id: the package the client sent
};

// A ProcessResult Info that names no item ("No. n" in its description, the invoice in its
// parameters) is about the whole package.
bool IsPackageReply(const Reply& reply) {
    // Matches a description that starts with an item such as "No. 3". Such a reply concerns one
    // item, even if it gives no number, and must not be spread over the package.
    static const QRegularExpression item(QStringLiteral("^\\s*No\\.\\s*\\d+"));
    return reply.number.isEmpty() && !item.match(reply.description).hasMatch();
}

// The package's type, day and hour from its message id <ver>-<type>-<yyyyMMdd>-<HHmmssSSS>-<uuid>:
// the client moves the files it packed to BAK/<yyyyMMdd>/<HH> in the same run [inferred].
std::optional<std::pair<QString, QDateTime>> PackageHour(const QString& id) {
    // The last group takes the hour from a nine-digit time: 143005123 gives 14, and the remaining
    // seven digits are only checked for being there.
    static const QRegularExpression form(
        QStringLiteral("^[^-]+-([A-Z]\\d{4})-(\\d{8})-(\\d{2})\\d{7}-"));
    const QRegularExpressionMatch match = form.match(id.trimmed());
    if (!match.hasMatch()) return std::nullopt;
    const QDate day = QDate::fromString(match.captured(2), QStringLiteral("yyyyMMdd"));
    const int hour = match.captured(3).toInt();
    // Two digits can run up to 99, so the hour is checked before a time is made of it.
    if (!day.isValid() || hour > 23) return std::nullopt;
    return std::pair(match.captured(1), QDateTime(day, QTime(hour, 0)));
}

// Callers pass the whole path, so a file below a folder of that name counts as well, whatever the
// file itself is called.
bool LooksLikeResultName(const QString& name) {
    return name.contains(QLatin1String("ProcessResult"), Qt::CaseInsensitive) ||
           name.contains(QLatin1String("SummaryResult"), Qt::CaseInsensitive);
}

// A ProcessResult: one reply per Info, keyed by its first two parameters.
// A SummaryResult: the Good and Failed lists of each message; in both known shapes the
// invoices sit somewhere below their bucket, spelt Invoice or Invocie.
QList<Reply> ReadResultFile(const QString& path, QString* problem) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (LooksLikeResultName(path)) *problem = file.errorString();
        return {};
    }
    QXmlStreamReader xml(&file);
    QList<Reply> replies;
    QStringList stack;
    QString text, root, messageType, bucket, packageId;
    Reply current;
    QHash<QString, long long> counts;
    QString countProblem;
    // Checks the counts of one message as it closes: Total 5 with Good 3 and Failed 1 is reported.
    // Without a Total there is nothing to compare. The counts are cleared so that the next message
    // starts afresh.
    const auto closeMessage = [&] {
        if (counts.contains(QStringLiteral("Total")) &&
            counts.value(QStringLiteral("Total")) !=
                counts.value(QStringLiteral("Good")) + counts.value(QStringLiteral("Failed"))) {
            countProblem = QStringLiteral("摘要結果的總筆數不等於成功加失敗筆數");
        }
        counts.clear();
    };
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const QString name = xml.name().toString();
            if (stack.isEmpty()) {
                root = name;
                // The namespace must fit the root name as well, so another document that happens
                // to use the same root is not taken for a result.
                const bool known =
                    (name == u"ProcessResult" || name == u"SummaryResult") &&
                    xml.namespaceUri().startsWith(QLatin1String("urn:GEINV:") + name + u':');
                if (!known) {
                    if (LooksLikeResultName(path)) *problem = QStringLiteral("不是處理結果檔");
                    return {};
                }
            }
            stack << name;
            // Text is cleared at both the start and the end of an element, so that a leaf gets its
            // own text and not the white space or text around it.
            text.clear();
            if (name == u"Info" || name == u"Invoice" || name == u"Invocie") {
                // A fresh reply for each entry keeps a field missing here from being filled with
                // the previous entry's value.
                current = Reply{messageType, {}, {}, {}, {}, {}};
            }
            if (name == u"Total" || name == u"Good" || name == u"Failed") bucket = name;
            // A message that names no type must not inherit the type of the message before it.
            if (name == u"Message") messageType.clear();
        } else if (token == QXmlStreamReader::Characters) {
            // The reader may hand over one text in several pieces, so they are joined until the
            // element ends.
            text += xml.text();
        } else if (token == QXmlStreamReader::EndElement) {
            // After this the last name on the stack is the parent, which tells apart elements that
            // share a name at different places.
            const QString name = stack.takeLast();
            const QString parent = stack.isEmpty() ? QString() : stack.last();
            const QString value = text.trimmed();
            text.clear();
            if (name == u"MessageType") {
                messageType = value;
            } else if (root == u"ProcessResult" && parent == u"MessageInfo" && name == u"Id") {
                packageId = value;
            } else if (root == u"ProcessResult" && parent == u"Info") {
                if (name == u"Code") current.code = value;
                if (name == u"Description") current.description = value;
                if (name == u"Parameter0") current.number = value;
                if (name == u"Parameter1") current.date = MessageDate(value);
            } else if (root == u"ProcessResult" && name == u"Info" && parent == u"Result") {
                current.type = messageType;
                current.packageId = packageId;
                // An Info without a code says neither success nor failure and is dropped.
                if (!current.code.isEmpty()) replies << current;
            } else if (root == u"SummaryResult") {
                if (name == u"ReferenceNumber") current.number = value;
                if (name == u"InvoiceDate") current.date = MessageDate(value);
                // Only the first Count met in a bucket is taken; counts further down in the same
                // bucket do not overwrite it.
                if (name == u"Count" && !bucket.isEmpty() && !counts.contains(bucket)) {
                    counts.insert(bucket, value.toLongLong());
                }
                // Invoices listed under Total say nothing about their outcome; only the other
                // buckets give replies. Good is turned into the platform's success code, so
                // StatusOf treats it like an accepted ProcessResult.
                if ((name == u"Invoice" || name == u"Invocie") && bucket != u"Total") {
                    current.type = messageType;
                    current.code = bucket == u"Good" ? QString::fromUtf16(kAcceptedCode)
                                                     : QStringLiteral("Failed");
                    current.description =
                        bucket == u"Good" ? QString() : QStringLiteral("每日摘要列為失敗");
                    if (!current.number.isEmpty()) replies << current;
                }
                // The bucket ends with its own element, so a count or invoice after it is not
                // credited to it.
                if (name == bucket) bucket.clear();
                if (name == u"Message") closeMessage();
            }
        }
    }
    if (xml.hasError()) {
        // A file broken off halfway gives no replies at all, not even those already read, and the
        // problem is reported.
        if (!root.isEmpty() || LooksLikeResultName(path)) *problem = xml.errorString();
        return {};
    }
    // Unlike a parse error, counts that do not add up are only reported; the replies are still
    // used.
    if (!countProblem.isEmpty()) *problem = countProblem;
    return replies;
}

// Words the reason of one failed sighting. A refused file is read again and checked by
// ExplainRejectedFile, so it must still lie where the scan saw it.
QString FailureReason(const Sighting& s, const UploadHome& uploadHome) {
    if (s.place == Place::Refused) {
        return QStringLiteral("上傳程式檢查不通過: ") + ExplainRejectedFile(s.path, uploadHome);
    }
    const QString text = ReplyCodeText(s.code);
    QString reason = s.code == u"Failed" ? s.description : s.code + u' ' + text;
    // The platform's own description is added only when it says more than the known text: E0201
    // with 訊息重複 stays "E0201 訊息重複", while another description follows in brackets.
    if (!s.description.isEmpty() && s.description != text && s.code != u"Failed") {
        reason += QStringLiteral(" (") + s.description + u')';
    }
    return QStringLiteral("平台回覆: ") + reason;
}

// The days are counted from the message's date, with one limit for consumers and another for
// businesses. An invalid result means there is no deadline, and the caller must test for it.
QDate Deadline(const Followed& f) {
    if (!f.kind->hasDeadline || !f.date.isValid()) return {};
    return f.date.addDays(f.consumer ? kConsumerUploadDays : kBusinessUploadDays);
}

// The branches go by strength of evidence and their order matters: acceptance beats everything,
// then a file waiting in the drop folder, then the kept answer when no file or reply is left, and
// last the newest sighting.
UploadStatus StatusOf(const Followed& f, const UploadHome& uploadHome, const QDateTime& now) {
    UploadStatus status;
    status.messageType = QString::fromUtf16(f.kind->messageType);
    status.kind = QString::fromUtf16(f.kind->label);
    status.number = f.number;
    status.date = f.date;
    // An acceptance counts wherever it stands among the sightings, so a later failure, such as a
    // reply to a duplicate upload, does not undo it.
    const auto accepted = std::find_if(f.sightings.begin(), f.sightings.end(), [](const auto& s) {
        return s.place == Place::Reply && s.code == kAcceptedCode;
    });
    const auto source = std::find_if(f.sightings.begin(), f.sightings.end(),
                                     [](const auto& s) { return s.place == Place::Source; });
    const Sighting* latest = nullptr;
    std::optional<QDateTime> sentAt;
    for (const Sighting& s : f.sightings) {
        // With equal times the later entry in the list wins. Replies are appended after the folder
        // scans, so a reply beats a file of the same time.
        if (!latest || s.when >= latest->when) latest = &s;
        // The earliest sending is kept, as it decides whether the message went out in time even if
        // it was sent again later.
        if (s.place == Place::Sent && (!sentAt || s.when < *sentAt)) sentAt = s.when;
        // The message file itself, where one is seen, rather than the platform's answer.
        if (s.place != Place::Reply) status.path = s.path;
    }
    // Hands the state stored in the books on to KeepSettledStates, which compares it to see
    // whether there is anything new to store.
    status.kept = f.settled;
    if (accepted != f.sightings.end() || f.settled == UploadStateText(UploadState::Accepted)) {
        status.state = UploadState::Accepted;
        status.settled = true;
    } else if (source != f.sightings.end()) {
        // A message dropped again after a failure waits again.
        status.state = UploadState::Waiting;
        status.reason = QStringLiteral("上傳程式還沒有處理");
        // The client takes its SRC within minutes while it runs: a file left for hours means it
        // is stopped or looks in another folder.
        if (source->when.secsTo(now) > kSourceWaitHours * 3600LL) {
            status.reason += QStringLiteral(
                                 ", 已放了%1小時以上: 請確認上傳程式在執行, "
                                 "而且它的上傳目錄就是這裡")
                                 .arg(kSourceWaitHours);
        }
        status.path = source->path;
    } else if (!latest && !f.settled.isEmpty()) {
        // The client cleaned its files away; the books kept what the platform answered.
        status.state = UploadState::Failed;
        status.settled = true;
        status.code = f.settledCode;
        status.reason = f.settledReason;
    } else if (!latest) {
        status.state = UploadState::Failed;
        // Marks a message the books expect but for which there is no file, no reply and no kept
        // answer.
        status.unseen = true;
        status.reason = QStringLiteral("上傳目錄中找不到這個訊息檔");
    } else if (latest->place == Place::Sent && !f.kind->hasDeadline) {
        // The platform answers no blank-number message: in BAK with no error naming it, done.
        status.state = UploadState::Accepted;
        status.settled = true;
        status.reason = QStringLiteral("上傳程式已收下, 沒有錯誤回覆");
    } else if (latest->place == Place::Sent) {
        // Counted from when the client took the file. Neither state is settled, so nothing is
        // stored and a reply found in a later reading can still change it.
        const bool overdue = latest->when.secsTo(now) > kReplyWaitHours * 3600LL;
        status.state = overdue ? UploadState::AwaitingReply : UploadState::Sent;
        if (overdue) status.reason = QStringLiteral("送出超過兩天仍未收到平台回覆");
    } else {
        // What is left here is a file refused by the client or a reply with a code other than
        // success.
        status.state = UploadState::Failed;
        if (latest->place == Place::Refused) status.path = latest->path;
        // The daily summary only lists a failure; a reply of the same failure says why.
        const Sighting* why = latest;
        if (latest->place == Place::Reply && latest->code == u"Failed") {
            for (const Sighting& s : f.sightings) {
                if (s.place == Place::Reply && s.code != u"Failed" && s.code != kAcceptedCode) {
                    why = &s;
                }
            }
        }
        status.reason = FailureReason(*why, uploadHome);
        // Only a platform reply is final enough to store. A file the client refused stays open,
        // because it can be corrected and dropped again.
        status.settled = latest->place == Place::Reply;
        if (status.settled) status.code = why->code;
    }
    const QDate deadline = Deadline(f);
    // A message sent by its deadline is not late while its answer is pending. Once it fails this
    // no longer helps, and the deadline counts again.
    const bool sentInTime =
        sentAt && sentAt->date() <= deadline &&
        (status.state == UploadState::Sent || status.state == UploadState::AwaitingReply);
    // The deadline day itself is still in time: with a deadline of 2026-03-18 a waiting message
    // becomes late on 2026-03-19. The validity test also covers kinds that have no deadline.
    status.late = status.state != UploadState::Accepted && deadline.isValid() &&
                  now.date() > deadline && !sentInTime;
    return status;
}

bool IsVoidKind(const UploadKind& kind) {
    return kind.messageType == Mig::kVoidMessage || kind.messageType == Mig::kAllowanceVoidMessage;
}

// The folder the client files verified results in: the setting, or its BAK when the setting
// names the unpack folder itself.
QString VerifiedFolderOf(const QString& folder) {
    if (folder.trimmed().isEmpty()) return {};
    const QDir dir(folder);
    // BAK is taken only when the named folder holds neither result folder itself, so a setting
    // that already points at the right place is left as it is.
    if (!dir.exists(QStringLiteral("ProcessResult")) &&
        !dir.exists(QStringLiteral("SummaryResult")) && dir.exists(QStringLiteral("BAK"))) {
        return dir.filePath(QStringLiteral("BAK"));
    }
    return dir.path();
}

// The result files below <folder>/ProcessResult and <folder>/SummaryResult, newer than `since`.
QStringList ResultFiles(const QString& folder, const QDate& since) {
    QStringList paths;
    if (folder.isEmpty()) return paths;
    for (const char* name : {"ProcessResult", "SummaryResult"}) {
        QDirIterator it(QDir(folder).filePath(QLatin1String(name)), QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo file(it.next());
            if (file.lastModified().date() >= since) paths << file.filePath();
        }
    }
    // Directory order is not fixed. Sorting gives the same order of replies on each reading, which
    // matters where replies have equal times.
    paths.sort();
    return paths;
}

// A whole-package error reaches every message of its type the client moved to BAK in the
// package's hour. False when the reply names no package the folders show.
bool ApplyPackageReply(const Reply& reply, const Sighting& seen,
                       QHash<QString, Followed>& followed) {
    const auto package = PackageHour(reply.packageId);
    if (!package) return false;
    bool any = false;
    for (Followed& f : followed) {
        if (QString::fromUtf16(f.kind->messageType) != package->first) continue;
        const bool inHour = std::any_of(f.sightings.begin(), f.sightings.end(), [&](const auto& s) {
            // Both times are full hours, one from the BAK folder names and the other from the
            // package id, so plain equality is enough.
            return s.place == Place::Sent && s.when == package->second;
        });
        if (!inHour) continue;
        // The copy keeps the code and time of the reply; only the description is replaced, so that
        // the reason names the package.
        Sighting whole = seen;
        whole.description = QStringLiteral("整包錯誤, 訊息 ") + reply.packageId +
                            (reply.description.isEmpty() ? QString() : u' ' + reply.description);
        f.sightings.append(whole);
        any = true;
    }
    return any;
}

}  // namespace

// One row for each followed message type: its label, root element, the leaf paths of number,
// suffix, date and buyer, and whether a deadline applies. An empty path means the message has no
// such leaf. Followed entries point into this list, so it has to live as long as the program and
// stay unchanged.
const QList<UploadKind>& UploadKinds() {
    static const QList<UploadKind> kinds{
        {Mig::kInvoiceMessage, u"發票", Mig::F0401::kRoot, "Main/InvoiceNumber", "",
         "Main/InvoiceDate", "Buyer/Identifier", true},
        {Mig::kVoidMessage, u"作廢", Mig::F0501::kRoot, "CancelInvoice/CancelInvoiceNumber", "",
         "CancelInvoice/CancelDate", "CancelInvoice/BuyerId", true},
        {Mig::kAllowanceMessage, u"折讓", Mig::G0401::kRoot, "Main/AllowanceNumber", "",
         "Main/AllowanceDate", "Buyer/Identifier", true},
        {Mig::kAllowanceVoidMessage, u"作廢折讓", Mig::G0501::kRoot,
         "CancelAllowance/CancelAllowanceNumber", "", "CancelAllowance/CancelDate",
         "CancelAllowance/BuyerId", true},
        {Mig::kBlankMessage, u"空白號碼", Mig::E0402::kRoot, "Main/InvoiceTrack", "Main/YearMonth",
         "", "", false},
    };
    return kinds;
}

// Gives null for a type that is not followed; callers skip such messages and replies.
const UploadKind* UploadKindOf(const QString& messageType) {
    for (const UploadKind& kind : UploadKinds()) {
        if (messageType == QString::fromUtf16(kind.messageType)) return &kind;
    }
    return nullptr;
}

// An unknown code gives an empty text, so callers put the code itself beside it.
QString ReplyCodeText(const QString& code) {
    static const QHash<QString, QString> texts{
        {QStringLiteral("00000"), QStringLiteral("處理成功")},
        {QStringLiteral("E0101"), QStringLiteral("賣方無電子發票使用資格")},
        {QStringLiteral("E0102"), QStringLiteral("發票字軌號碼非申購部分")},
        {QStringLiteral("E0103"), QStringLiteral("發票明細加總與總金額不符")},
        {QStringLiteral("E0105"), QStringLiteral("發票總金額不得為零")},
        {QStringLiteral("E0106"), QStringLiteral("發票明細數量不得為零")},
        {QStringLiteral("E0107"), QStringLiteral("發票年度字軌不符")},
        {QStringLiteral("E0112"), QStringLiteral("非零稅率通關方式註記不可填")},
        {QStringLiteral("E0201"), QStringLiteral("訊息重複")},
        {QStringLiteral("E0202"), QStringLiteral("開立發票資料不存在")},
        {QStringLiteral("E0203"), QStringLiteral("作廢發票資料不存在")},
        {QStringLiteral("E0205"), QStringLiteral("開立折讓證明單資料不存在")},
        {QStringLiteral("E0206"), QStringLiteral("作廢折讓證明單資料不存在")},
        {QStringLiteral("E0207"), QStringLiteral("資料已過期")},
        {QStringLiteral("E0208"), QStringLiteral("資料非當期")},
        {QStringLiteral("E0209"), QStringLiteral("發票日期及票號必須依序")},
        {QStringLiteral("E0211"), QStringLiteral("發票無法折讓，請查明發票狀態")},
        {QStringLiteral("E0213"), QStringLiteral("發票無法作廢，請查明發票狀態")},
        {QStringLiteral("E0218"), QStringLiteral("折讓單無法作廢")},
        {QStringLiteral("E0220"), QStringLiteral("訊息明細項目重複，請查明細排列序號")},
        {QStringLiteral("E0221"), QStringLiteral("折讓金額大於發票銷售額減已折讓金額")},
        {QStringLiteral("E0228"), QStringLiteral("零稅率發票的通關方式註記欄位必填")},
        {QStringLiteral("E0229"), QStringLiteral("發票資料不存在")},
        {QStringLiteral("E0304"), QStringLiteral("XML原文格式不符")},
        {QStringLiteral("E0305"), QStringLiteral("XML內容檢核失敗")},
        {QStringLiteral("E0306"), QStringLiteral("XML無法解析")},
        {QStringLiteral("E0309"), QStringLiteral("折讓總金額大於發票金額")},
        {QStringLiteral("E0402"), QStringLiteral("此筆發票已作廢")},
        {QStringLiteral("E0403"), QStringLiteral("折讓單發票已作廢")},
        {QStringLiteral("E0503"), QStringLiteral("欄位不應空白")},
        {QStringLiteral("E0504"), QStringLiteral("發票訊息處理部份成功")},
        {QStringLiteral("E0612"), QStringLiteral("空白發票區間重疊")},
        {QStringLiteral("E0613"), QStringLiteral("空白發票非配號區間")},
        {QStringLiteral("E1001"), QStringLiteral("發票受贈統編/格式錯誤")},
        {QStringLiteral("E1002"), QStringLiteral("發票開立日期不得過早")},
        {QStringLiteral("E1003"), QStringLiteral("B2C發票重覆開立")},
        {QStringLiteral("E1004"), QStringLiteral("超出可傳送時間範圍")},
        {QStringLiteral("E1005"), QStringLiteral("載具隱碼ID(CarrierId2)前後不可含空白或全形空白")},
    };
    return texts.value(code.trimmed());
}

namespace {

// The messages the issued and voided invoices and allowances stand for.
QList<BookMessage> IssuedMessages(Db& db, const QDate& since) {
    // The query narrows by year only; the exact day is compared in the loop, once the date text
    // has been turned into a real date.
    RowReader sales(db,
                    QStringLiteral("SELECT 字軌,發票八碼,發票日期,客戶統編,狀態 FROM 銷項 "
                                   "WHERE 電子發票=? AND 隨機碼<>'' AND 年度>=?"),
                    {QStringLiteral("1"), RocYear(since)});
    QList<BookMessage> books;
    while (sales.next()) {
        const std::optional<QDate> date = RealRocDate(sales.text(2));
        // A row whose date is not a real day cannot be placed in the period and is left out.
        if (!date || *date < since) continue;
        const QString number = sales.text(0).toUpper() + sales.text(1);
        const bool consumer = IsConsumerBan(sales.text(3));
        books.append({QString::fromUtf16(Mig::kInvoiceMessage), number, *date, *date, consumer});
        // A voided invoice stands for two messages, its issue and its void. The void gets no date
        // of its own here, so ReadUploadStatus matches it by number alone.
        if (sales.text(4) == u"作廢") {
            books.append({QString::fromUtf16(Mig::kVoidMessage), number, {}, *date, consumer});
        }
    }
    // An allowance can have several rows under one number; DISTINCT brings them down to one
    // message where these columns agree.
    RowReader allowances(
        db,
        QStringLiteral("SELECT DISTINCT 折讓單號,折讓日期,客戶統編,狀態,作廢日期 FROM 折讓 "
                       "WHERE 年度>=?"),
        {RocYear(since)});
    while (allowances.next()) {
        const std::optional<QDate> date = RealRocDate(allowances.text(1));
        if (!date || *date < since) continue;
        const QString number = allowances.text(0);
        const bool consumer = IsConsumerBan(allowances.text(2));
        books.append({QString::fromUtf16(Mig::kAllowanceMessage), number, *date, *date, consumer});
        if (allowances.text(3) == u"作廢") {
            // A void without a readable date goes in undated and is then matched by number alone,
            // like the void of an invoice.
            const QDate voided = RealRocDate(allowances.text(4)).value_or(QDate());
            books.append(
                {QString::fromUtf16(Mig::kAllowanceVoidMessage), number, voided, *date, consumer});
        }
    }
    return books;
}

}  // namespace

QList<BookMessage> BookMessages(Db& db, const QDate& since) {
    return IssuedMessages(db, since);
}

// Loads the stored answers under the same SettledKey that ReadUploadStatus looks them up with;
// both sides must build the key alike or the answers are not found.
SettledStates KeptSettledStates(Db& db, const QDate& since) {
    SettledStates kept;
    for (const QStringList& row :
         TextRows(db,
                  QStringLiteral("SELECT 訊息類別, 號碼, 日期, 狀態, 代碼, 原因 FROM 上傳結果 "
                                 "WHERE 記錄日期>=?"),
                  {RocDate(since)}, 6)) {
        kept.insert(SettledKey(row.at(0), row.at(1), MessageDate(row.at(2))),
                    {row.at(3), row.at(4), row.at(5)});
    }
    return kept;
}

// Stores answers that are final and differ from what the books hold. An acceptance already stored
// is left alone, so a later reading cannot replace it with a failure.
void KeepSettledStates(Db& db, const UploadReading& reading, const QString& day) {
    for (const UploadStatus& s : reading.statuses) {
        const QString state = UploadStateText(s.state);
        if (!s.settled || state == s.kept || s.kept == UploadStateText(UploadState::Accepted)) {
            continue;
        }
        const QVariantList key{s.messageType, s.number, DateKey(s.date)};
        // Removing the old answer and adding the new one belong to one transaction, so the old row
        // is not given up without its replacement. Each message commits by itself.
        Transaction transaction(db);
        db.change(QStringLiteral("DELETE FROM 上傳結果 WHERE 訊息類別=? AND 號碼=? AND 日期=?"),
                  key);
        db.change(QStringLiteral("INSERT INTO 上傳結果 (%1) VALUES (%2)")
                      .arg(ColumnList(SettledUploadColumns()),
                           Placeholders(SettledUploadColumns().size())),
                  key + QVariantList{state, s.code, s.reason, day});
        transaction.commit();
    }
}

// These texts are more than display: KeepSettledStates stores them and StatusOf compares the
// stored text with them. Changing one would make rows stored earlier unrecognised.
QString UploadStateText(UploadState state) {
    switch (state) {
        case UploadState::Waiting:
            return QStringLiteral("待上傳");
        case UploadState::Sent:
            return QStringLiteral("上傳程式已收下");
        case UploadState::AwaitingReply:
            return QStringLiteral("待回覆");
        case UploadState::Accepted:
            return QStringLiteral("已存證");
        case UploadState::Failed:
            break;
    }
    return QStringLiteral("失敗");
}

// A late message waiting for upload reads "待上傳 逾期".
QString UploadStatus::text() const {
    return UploadStateText(state) + (late ? QStringLiteral(" 逾期") : QString());
}

// The steps build on each other: the folder scans create the entries, the books add those without
// a file, kept answers and replies are attached to what exists by then, and only after that are
// the states worked out. A reply for a message that is in neither folders nor books is ignored.
UploadReading ReadUploadStatus(const QList<BookMessage>& books, const UploadHome& uploadHome,
                               const QString& resultFolder, const QDateTime& now,
                               const SettledStates& kept) {
    QHash<QString, Followed> followed;
    const QDate since = now.date().addDays(-kFollowedDays);
    // Without an upload folder the reading rests on the books, the kept answers and the result
    // files.
    if (uploadHome.isSet()) {
        for (const UploadKind& kind : UploadKinds()) {
            const QString source =
                MessageDropFolder(uploadHome, QString::fromUtf16(kind.messageType));
            const QString typeFolder = QFileInfo(source).path();
            // The drop folder is read flat, while BAK and ERR are searched through their
            // subfolders.
            ScanMessageFolder(kind, source, Place::Source, false, since, followed);
            ScanMessageFolder(kind, typeFolder + QStringLiteral("/BAK"), Place::Sent, true, since,
                              followed);
            ScanMessageFolder(kind, typeFolder + QStringLiteral("/ERR"), Place::Refused, true,
                              since, followed);
        }
    }
    // Messages by type and number: a void's date comes from its file.
    QHash<QString, QStringList> keysByNumber;
    // The index is a snapshot of followed. It has to be built again after entries are added, or
    // lookups by number miss them.
    const auto indexByNumber = [&] {
        keysByNumber.clear();
        for (auto it = followed.cbegin(); it != followed.cend(); ++it) {
            keysByNumber[QString::fromUtf16(it->kind->messageType) + u'|' + it->number] << it.key();
        }
    };
    indexByNumber();
    for (const BookMessage& book : books) {
        const UploadKind* kind = UploadKindOf(book.messageType);
        if (!kind) continue;
        bool found = false;
        for (const QString& key : keysByNumber.value(book.messageType + u'|' + book.number)) {
            Followed& f = followed[key];
            // A dated message must match in date too; an undated void takes every entry with its
            // number.
            if (book.date.isValid() && f.date != book.date) continue;
            // The buyer in the books overrides the one read from the file, and with it the choice
            // of deadline.
            f.consumer = book.consumer;
            found = true;
        }
        if (!found) {
            // An entry made here has no sightings yet. If no reply or kept answer turns up,
            // StatusOf reports it as missing from the upload folder.
            Followed& f = followed[Key(book.messageType, book.number, book.date)];
            f.kind = kind;
            f.number = book.number;
            f.date = book.date;
            f.consumer = book.consumer;
        }
    }

    for (Followed& f : followed) {
        const auto settled =
            kept.find(SettledKey(QString::fromUtf16(f.kind->messageType), f.number, f.date));
        // No kept answer leaves settled empty, which StatusOf reads as "nothing known from
        // before".
        if (settled == kept.end()) continue;
        f.settled = settled->state;
        f.settledCode = settled->code;
        f.settledReason = settled->reason;
    }
    // The books' messages too; a void's reply is matched by its number alone.
    indexByNumber();
    UploadReading reading;
    const QString verified = VerifiedFolderOf(resultFolder);
    for (const QString& path : ResultFiles(verified, since)) {
        const QFileInfo file(path);
        QString problem;
        const QList<Reply> replies = ReadResultFile(path, &problem);
        // A problem does not end the work on this file: replies that were read in spite of it are
        // still used below.
        if (!problem.isEmpty()) {
            reading.problems << QStringLiteral("處理結果檔無法讀取: ") +
                                    QDir::toNativeSeparators(path) + QStringLiteral(" (") +
                                    problem + u')';
        }
        for (const Reply& reply : replies) {
            // A reply carries the time of its result file, and that time is weighed against the
            // times of the message files.
            const Sighting seen{Place::Reply, file.lastModified(), path, reply.code,
                                reply.description};
            // Only a failure is spread over a package. A success that names no invoice finds no
            // entry by number below and has no effect.
            if (reply.code != kAcceptedCode && IsPackageReply(reply)) {
                if (!ApplyPackageReply(reply, seen, followed)) {
                    reading.problems << QStringLiteral("處理結果沒有指出是哪一張發票: ") +
                                            QDir::toNativeSeparators(path) + QStringLiteral(" (") +
                                            reply.code + u' ' + ReplyCodeText(reply.code) + u')';
                }
                continue;
            }
            const UploadKind* kind = UploadKindOf(reply.type);
            if (!kind) continue;
            for (const QString& key : keysByNumber.value(reply.type + u'|' + reply.number)) {
                Followed& f = followed[key];
                // The date separates messages that share a number. Voids and kinds without a date
                // leaf are matched by number alone.
                if (!IsVoidKind(*kind) && kind->datePath[0] && f.date != reply.date) continue;
                f.sightings.append(seen);
            }
        }
    }
    if (!verified.isEmpty()) {
        // The ERR folder beside the verified one is only listed: for X/BAK the files below X/ERR
        // are reported by path, and their content does not touch any state.
        for (const QString& path :
             ResultFiles(QFileInfo(verified).path() + QStringLiteral("/ERR"), since)) {
            reading.unverified << path;
        }
    }

    for (const Followed& f : followed) {
        UploadStatus status = StatusOf(f, uploadHome, now);
        if (status.state == UploadState::Failed) ++reading.failed;
        // Late is counted on top of the state, so one message can be in both the failed and the
        // late count, or in both waiting and late.
        if (status.late) ++reading.late;
        // Waiting covers all that is still open: not yet taken, sent, and overdue for a reply.
        if (status.state != UploadState::Failed && status.state != UploadState::Accepted) {
            ++reading.waiting;
        }
        reading.statuses.append(status);
    }
    std::sort(reading.statuses.begin(), reading.statuses.end(),
              [](const UploadStatus& a, const UploadStatus& b) {
                  // Failures come first, then late messages, then the rest. The hash gives its
                  // entries in no fixed order, so date, number and type complete the comparison
                  // and keep the list steady between readings.
                  const auto rank = [](const UploadStatus& s) {
                      return s.state == UploadState::Failed ? 0 : s.late ? 1 : 2;
                  };
                  return std::tuple(rank(a), a.date, a.number, a.messageType) <
                         std::tuple(rank(b), b.date, b.number, b.messageType);
              });
    return reading;
}

QString UploadSummaryLine(const UploadReading& reading) {
    return QStringLiteral("電子發票上傳--待處理%1筆, 失敗%2筆, 逾期%3筆")
        .arg(reading.waiting)
        .arg(reading.failed)
        .arg(reading.late);
}

// The void outranks the issue: for a voided invoice the text is that of the void with its label in
// front, such as 作廢已存證. The loop therefore only remembers the issue and goes on looking. A number
// with neither message gives an empty text.
QString InvoiceUploadText(const UploadReading& reading, const QString& number) {
    const UploadStatus* issue = nullptr;
    for (const UploadStatus& s : reading.statuses) {
        if (s.number != number) continue;
        if (s.messageType == Mig::kVoidMessage) return s.kind + s.text();
        if (s.messageType == Mig::kInvoiceMessage) issue = &s;
    }
    return issue ? issue->text() : QString();
}
