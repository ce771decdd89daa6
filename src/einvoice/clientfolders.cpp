#include "einvoice/clientfolders.h"

#include <QDir>

#include "einvoice/einvoicesettings.h"
#include "einvoice/migfields.h"

QString ClientVerifiedFolder(const EInvoiceSettingsRecord& settings) {
    if (!settings.ResultFolder.isEmpty()) return settings.ResultFolder;
    if (settings.UploadFolder.isEmpty()) return {};
    return QDir(settings.UploadFolder).filePath(QString::fromUtf16(Mig::kUnpackVerified));
}
