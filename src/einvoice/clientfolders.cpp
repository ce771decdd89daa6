/*
 * Resolves the folders shared with the upload client and reads what it downloaded. UploadHomeOf
 * copies the settings into an UploadHome, whose categoryFolder tells where a message type belongs
 * and whose exists tells whether its root is there. ClientVerifiedFolder serves the other
 * direction, naming the folder below which ReadDownloadedFiles looks.
 */
#include "einvoice/clientfolders.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QStringList>

#include "einvoice/einvoicesettings.h"
#include "einvoice/migfields.h"

namespace {

// Only the blank-numbers message is of the message category; any other type counts as storage.
bool IsMessageCategory(const QString& messageType) {
    return messageType == Mig::kBlankMessage;
}

}  // namespace

QString UploadHome::categoryFolder(const QString& messageType) const {
    const bool messageCategory = IsMessageCategory(messageType);
    const QString& set = messageCategory ? message : storage;
    if (!set.trimmed().isEmpty()) return set;
    return QDir(home).filePath(messageCategory ? QString::fromUtf16(Mig::kMessageCategory)
                                               : QString::fromUtf16(Mig::kStorageCategory));
}

QString UploadHome::root(const QString& messageType) const {
    const QString& set = IsMessageCategory(messageType) ? message : storage;
    // Without a setting the category folder need not exist yet, only the home.
    return set.trimmed().isEmpty() ? home : set;
}

bool UploadHome::exists(const QString& messageType) const {
    const QString folder = root(messageType);
    // The blank test comes first because QDir takes an empty path as the current directory, which
    // would pass as existing.
    return !folder.trimmed().isEmpty() && QDir(folder).exists();
}

bool UploadHome::isSet() const {
    return !home.trimmed().isEmpty() || !storage.trimmed().isEmpty() ||
           !message.trimmed().isEmpty();
}

UploadHome UploadHomeOf(const EInvoiceSettingsRecord& settings) {
    UploadHome upload(settings.UploadFolder);
    upload.storage = settings.StorageFolder;
    upload.message = settings.MessageFolder;
    return upload;
}

QString ClientVerifiedFolder(const EInvoiceSettingsRecord& settings) {
    if (!settings.ResultFolder.isEmpty()) return settings.ResultFolder;
    if (settings.UploadFolder.isEmpty()) return {};
    return QDir(settings.UploadFolder).filePath(QString::fromUtf16(Mig::kUnpackVerified));
}

QList<DownloadedFile> ReadDownloadedFiles(const QString& verifiedFolder, const QString& type) {
    const QDir folder(QDir(verifiedFolder).filePath(type));
    QStringList paths;
    QDirIterator files(folder.path(), QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) paths << files.next();
    // QDirIterator promises no order, so the paths are sorted before reading.
    paths.sort();
    QList<DownloadedFile> read;
    for (const QString& path : paths) {
        QFile file(path);
        // An unreadable file stays in the list with empty bytes; only its error tells it from an
        // empty file.
        DownloadedFile downloaded{folder.relativeFilePath(path), {}, {}};
        if (file.open(QIODevice::ReadOnly)) {
            downloaded.bytes = file.readAll();
        } else {
            downloaded.error = QStringLiteral("無法讀取 (") + file.errorString() + u')';
        }
        read << downloaded;
    }
    return read;
}
