#include "einvoice/uploadfolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QXmlStreamReader>
#include <optional>

#include "common/atomicfile.h"
#include "common/roc.h"
#include "core/activitylog.h"
#include "core/books.h"
#include "db/database.h"
#include "db/tills.h"
#include "einvoice/messages.h"
#include "einvoice/migfields.h"

namespace {

constexpr QFileDevice::Permissions kMessagePermissions =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
    QFileDevice::ReadOther;

// The folder of one message type: SRC, the staging and the kept-aside folder sit in it.
QString TypeFolder(const UploadHome& uploadHome, const QString& messageType) {
    return QFileInfo(MessageDropFolder(uploadHome, messageType)).absolutePath();
}

const QString kPendingFolder = QStringLiteral("PENDING");

// The folder where messages of every till wait for their commit; each till stages in a folder of
// its own in it (StagingFolder), older versions staged in it directly.
QString SharedStagingFolder(const UploadHome& uploadHome, const QString& messageType) {
    return QDir(TypeFolder(uploadHome, messageType)).filePath(kPendingFolder);
}

// The till's name as a folder name: what a file name cannot hold becomes "_".
QString TillFolderName(const QString& till) {
    QString name = till.trimmed();
    for (QChar& c : name) {
        if (c.unicode() < 0x20 || QStringLiteral("\\/:*?\"<>|").contains(c)) c = u'_';
    }
    if (name.isEmpty() || name == u"." || name == u"..") name = QStringLiteral("_");
    return name;
}

// Writes the message into the folder, through a temporary file in the staging folder.
QString WriteMessage(const UploadHome& uploadHome, const QString& till, const QString& messageType,
                     const QString& folder, const QString& invoiceNumber, const QByteArray& xml,
                     QString* error) {
    if (!uploadHome.exists(messageType)) {
        *error = QStringLiteral("找不到電子發票上傳目錄 ") +
                 QDir::toNativeSeparators(uploadHome.root(messageType));
        return {};
    }
    const QString staging = StagingFolder(uploadHome, till, messageType);
    const QString path = QDir(folder).filePath(MessageFileName(messageType, invoiceNumber));
    QString reason;
    if (!QDir().mkpath(MessageDropFolder(uploadHome, messageType)) || !QDir().mkpath(staging) ||
        !WriteFileAtomically(path, staging, xml, kMessagePermissions, &reason)) {
        *error = QStringLiteral("電子發票檔無法寫入 ") + QDir::toNativeSeparators(path) +
                 QStringLiteral(" (") + reason + u')';
        return {};
    }
    return path;
}

enum class Standing { Committed, NotCommitted, Unknown };

// The first text of each of the named elements in a message file; none when it cannot be read.
std::optional<QHash<QString, QString>> ElementTexts(const QString& path, const QStringList& names) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    QXmlStreamReader xml(&file);
    QHash<QString, QString> texts;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        const QString name = xml.name().toString();
        if (names.contains(name) && !texts.contains(name))
            texts.insert(name, xml.readElementText());
    }
    if (xml.hasError()) return std::nullopt;
    return texts;
}

// Whether the books hold what an allowance or its void says: the allowance's rows, void for a
// void. An allowance of this program's numbers without rows did not commit; a void of an
// allowance the books do not know, or a number of another form, is left alone.
Standing AllowanceStanding(Db& db, const QString& messageType, const QString& path) {
    const bool issue = messageType == Mig::kAllowanceMessage;
    const QString numberElement = QString::fromLatin1(issue ? Mig::G0401::kAllowanceNumber
                                                            : Mig::G0501::kCancelAllowanceNumber);
    const auto texts = ElementTexts(path, {numberElement});
    if (!texts || !IsAllowanceNumberForm(texts->value(numberElement))) return Standing::Unknown;
    RowReader row(db, QStringLiteral("SELECT 狀態 FROM 折讓 WHERE 折讓單號=? LIMIT 1"),
                  {texts->value(numberElement)});
    if (!row.next()) return issue ? Standing::NotCommitted : Standing::Unknown;
    return issue || row.text(0) == u"作廢" ? Standing::Committed : Standing::NotCommitted;
}

// Whether the books hold what an issue or void message says: the row issued with the message's
// random code, or voided. Unknown when the message cannot be read or the number has no row here.
Standing StandingOf(Db& db, const QString& messageType, const QString& path) {
    if (messageType == Mig::kAllowanceMessage || messageType == Mig::kAllowanceVoidMessage) {
        return AllowanceStanding(db, messageType, path);
    }
    const bool issue = messageType == Mig::kInvoiceMessage;
    const QString numberElement =
        QString::fromLatin1(issue ? Mig::F0401::kInvoiceNumber : Mig::F0501::kCancelInvoiceNumber);
    const QString dateElement = QString::fromLatin1(Mig::F0401::kInvoiceDate);
    const QString randomElement = QString::fromLatin1(Mig::F0401::kRandomNumber);
    const auto texts = ElementTexts(path, {numberElement, dateElement, randomElement});
    if (!texts) return Standing::Unknown;
    const QString number = texts->value(numberElement);
    const QDate date = QDate::fromString(texts->value(dateElement), QStringLiteral("yyyyMMdd"));
    if (number.size() != 10 || !IsEightDigitNumber(number.mid(2)) || !date.isValid()) {
        return Standing::Unknown;
    }
    RowReader row(db,
                  QStringLiteral("SELECT 狀態,隨機碼 FROM 銷項 WHERE 年度=? AND "
                                 "月份=? AND 字軌=? AND 發票八碼=?"),
                  {RocYear(date), PeriodOfMonth(date.month()), number.left(2), number.mid(2)});
    if (!row.next()) return Standing::Unknown;
    const QString status = row.text(0);
    const bool holds =
        issue ? status != u"空白" && row.text(1) == texts->value(randomElement) : status == u"作廢";
    return holds ? Standing::Committed : Standing::NotCommitted;
}

// Moves a message the books do not hold into the kept-aside folder, under a free name.
void KeepAside(const UploadHome& uploadHome, const QString& messageType, const QString& path,
               ActivityLog& log) {
    const QString folder = KeptAsideFolder(uploadHome, messageType);
    QDir().mkpath(folder);
    const QFileInfo file(path);
    QString target = QDir(folder).filePath(file.fileName());
    for (int n = 2; QFileInfo::exists(target); ++n) {
        target = QDir(folder).filePath(file.completeBaseName() + u'-' + QString::number(n) + u'.' +
                                       file.suffix());
    }
    const QString name = QDir::toNativeSeparators(path);
    if (QFile::rename(path, target)) {
        log.writeStartRepair(QStringLiteral("電子發票--") + name +
                             QStringLiteral(" 的發票沒有記錄在帳上, 不上傳, 已移到 ") +
                             QDir::toNativeSeparators(target));
    } else if (QFileInfo::exists(path)) {
        log.writeStartRepair(QStringLiteral("電子發票--") + name +
                             QStringLiteral(" 的發票沒有記錄在帳上, 但無法移開, 請勿上傳"));
    }
}

void RemoveTemporaryFiles(const QString& folder) {
    const QDir dir(folder);
    const QStringList left =
        dir.entryList({QLatin1String(kTemporaryFilePrefix) + u'*'}, QDir::Files | QDir::Hidden);
    for (const QString& name : left) QFile::remove(dir.filePath(name));
}

QStringList MessageFiles(const QString& folder, const QString& messageType) {
    return QDir(folder).entryList({messageType + QStringLiteral("_*.xml")}, QDir::Files,
                                  QDir::Name);
}

// The messages this till staged and never delivered, and those an older version left in the
// shared folder; another till's are its own to repair, its transaction may still be open.
QStringList LeftStaged(const UploadHome& uploadHome, const QString& till,
                       const QString& messageType) {
    QStringList paths;
    for (const QString& folder : {StagingFolder(uploadHome, till, messageType),
                                  SharedStagingFolder(uploadHome, messageType)}) {
        RemoveTemporaryFiles(folder);
        for (const QString& name : MessageFiles(folder, messageType)) {
            paths << QDir(folder).filePath(name);
        }
    }
    return paths;
}

void RepairMessageType(Db& db, const UploadHome& uploadHome, const QString& till,
                       const QString& messageType, ActivityLog& log) {
    RemoveTemporaryFiles(TypeFolder(uploadHome, messageType));
    for (const QString& path : LeftStaged(uploadHome, till, messageType)) {
        const QString name = QFileInfo(path).fileName();
        switch (StandingOf(db, messageType, path)) {
            case Standing::Committed: {
                QString error;
                const QString delivered = DeliverMessageFile(path, &error);
                log.writeStartRepair(QStringLiteral("電子發票--") +
                                     (delivered.isEmpty() ? QStringLiteral("無法補送 ") + name +
                                                                QStringLiteral(" (") + error + u')'
                                                          : QStringLiteral("補送 ") + name));
                break;
            }
            case Standing::NotCommitted:
                KeepAside(uploadHome, messageType, path, log);
                break;
            case Standing::Unknown:
                break;
        }
    }
    const QString drop = MessageDropFolder(uploadHome, messageType);
    for (const QString& name : MessageFiles(drop, messageType)) {
        const QString path = QDir(drop).filePath(name);
        if (StandingOf(db, messageType, path) == Standing::NotCommitted) {
            KeepAside(uploadHome, messageType, path, log);
        }
    }
}

}  // namespace

QString MessageFileName(const QString& messageType, const QString& number) {
    return messageType + u'_' + number + QStringLiteral(".xml");
}

QStringList StagedMessageNames(const UploadHome& uploadHome, const QString& messageType) {
    const QString shared = SharedStagingFolder(uploadHome, messageType);
    QStringList names = MessageFiles(shared, messageType);
    for (const QString& till : QDir(shared).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        names << MessageFiles(QDir(shared).filePath(till), messageType);
    }
    return names;
}

QString StagingFolder(const UploadHome& uploadHome, const QString& till,
                      const QString& messageType) {
    return QDir(SharedStagingFolder(uploadHome, messageType)).filePath(TillFolderName(till));
}

QString KeptAsideFolder(const UploadHome& uploadHome, const QString& messageType) {
    return QDir(TypeFolder(uploadHome, messageType)).filePath(QStringLiteral("KEPT"));
}

QString WriteMessageFile(const UploadHome& uploadHome, const QString& till,
                         const QString& messageType, const QString& invoiceNumber,
                         const QByteArray& xml, QString* error) {
    return WriteMessage(uploadHome, till, messageType, MessageDropFolder(uploadHome, messageType),
                        invoiceNumber, xml, error);
}

QString StageMessageFile(const UploadHome& uploadHome, const QString& till,
                         const QString& messageType, const QString& invoiceNumber,
                         const QByteArray& xml, QString* error) {
    return WriteMessage(uploadHome, till, messageType, StagingFolder(uploadHome, till, messageType),
                        invoiceNumber, xml, error);
}

QString DeliverMessageFile(const QString& stagedPath, QString* error) {
    const QFileInfo staged(stagedPath);
    // Up from the till's staging folder, or from the shared one an older version staged in.
    QDir typeFolder = staged.absoluteDir();
    if (typeFolder.dirName() != kPendingFolder) typeFolder.cdUp();
    typeFolder.cdUp();
    const QDir drop(typeFolder.filePath(QString::fromUtf16(Mig::kSourceFolder)));
    if (!QDir().mkpath(drop.path())) {
        *error = QStringLiteral("無法建立資料夾 ") + QDir::toNativeSeparators(drop.path());
        return {};
    }
    const QString target = drop.filePath(staged.fileName());
    return RenameOver(stagedPath, target, error) ? target : QString();
}

QString CommitThenDeliver(Transaction& transaction, const QString& stagedPath,
                          const std::function<std::optional<bool>()>& committed) {
    try {
        CommitOrFindOut(transaction, committed);
    } catch (const DbError& fault) {
        // A message whose row may have committed stays for the repair at the next start.
        if (!fault.commitUnknown()) QFile::remove(stagedPath);
        throw;
    }
    QString error;
    const QString delivered = DeliverMessageFile(stagedPath, &error);
    if (!delivered.isEmpty())
        return QStringLiteral("寫入電子發票 ") + QFileInfo(delivered).fileName();
    return QStringLiteral("電子發票檔暫存在 ") + QDir::toNativeSeparators(stagedPath) +
           QStringLiteral(", 下次啟動時移入上傳目錄 (") + error + u')';
}

void RepairUploadFolder(const Books& books, const UploadHome& uploadHome, const QString& till,
                        ActivityLog& log) {
    if (!uploadHome.isSet()) return;
    try {
        Db db(books);
        for (const char16_t* type : {Mig::kInvoiceMessage, Mig::kVoidMessage,
                                     Mig::kAllowanceMessage, Mig::kAllowanceVoidMessage}) {
            if (uploadHome.exists(QString::fromUtf16(type))) {
                RepairMessageType(db, uploadHome, till, QString::fromUtf16(type), log);
            }
        }
        const QString blank = QString::fromUtf16(Mig::kBlankMessage);
        if (uploadHome.exists(blank)) {
            RemoveTemporaryFiles(TypeFolder(uploadHome, blank));
            RemoveTemporaryFiles(StagingFolder(uploadHome, till, blank));
            RemoveTemporaryFiles(SharedStagingFolder(uploadHome, blank));
        }
    } catch (const DbError& fault) {
        log.writeStartRepair(QStringLiteral("電子發票--上傳目錄檢查失敗: ") + fault.message());
    }
}
