#include "einvoice/atomicfile.h"

#include <QDir>
#include <QTemporaryFile>
#include <filesystem>
#include <system_error>

#include "common/textfile.h"

bool WriteFileAtomically(const QString& path, const QString& tempFolder, const QByteArray& bytes,
                         QFileDevice::Permissions permissions, QString* error) {
    QTemporaryFile temp(
        QDir(tempFolder).filePath(QLatin1String(kTemporaryFilePrefix) + QStringLiteral("XXXXXX")));
    if (!temp.open()) {
        *error = temp.errorString();
        return false;
    }
    if (!WriteAll(temp, bytes, error)) return false;
    if (!temp.setPermissions(permissions)) {
        *error = temp.errorString();
        return false;
    }
    if (!RenameOver(temp.fileName(), path, error)) return false;
    temp.setAutoRemove(false);
    return true;
}

bool RenameOver(const QString& from, const QString& to, QString* error) {
    std::error_code code;
    std::filesystem::rename(QFile::encodeName(from).toStdString(),
                            QFile::encodeName(to).toStdString(), code);
    if (code) {
        *error = QString::fromLocal8Bit(code.message());
        return false;
    }
    return true;
}
