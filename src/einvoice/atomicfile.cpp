#include "einvoice/atomicfile.h"

#include <QDir>
#include <QTemporaryFile>
#include <filesystem>
#include <system_error>

bool WriteFileAtomically(const QString& path, const QString& tempFolder, const QByteArray& bytes,
                         QFileDevice::Permissions permissions, QString* error) {
    QTemporaryFile temp(QDir(tempFolder).filePath(QStringLiteral(".writing-XXXXXX")));
    if (!temp.open() || temp.write(bytes) != bytes.size() || !temp.flush() ||
        !temp.setPermissions(permissions)) {
        *error = temp.errorString();
        return false;
    }
    // The rename replaces an old file atomically, which QFile::rename does not do.
    std::error_code code;
    std::filesystem::rename(QFile::encodeName(temp.fileName()).toStdString(),
                            QFile::encodeName(path).toStdString(), code);
    if (code) {
        *error = QString::fromLocal8Bit(code.message());
        return false;
    }
    temp.setAutoRemove(false);
    return true;
}
