#include "einvoice/clientfolders.h"

#include <QDir>

#include "einvoice/einvoicesettings.h"
#include "einvoice/migfields.h"

namespace {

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
    return set.trimmed().isEmpty() ? home : set;
}

bool UploadHome::exists(const QString& messageType) const {
    const QString folder = root(messageType);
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
