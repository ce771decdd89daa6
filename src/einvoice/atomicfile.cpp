/*
 * Fills a temporary file first and renames it onto the path only when write, flush and permissions
 * have all succeeded.
 */
#include "einvoice/atomicfile.h"

#include <QDir>
#include <QTemporaryFile>

bool WriteFileAtomically(const QString& path, const QString& tempFolder, const QByteArray& bytes,
                         QFileDevice::Permissions permissions, QString* error) {
    QTemporaryFile temp(
        QDir(tempFolder).filePath(QLatin1String(kTemporaryFilePrefix) + QStringLiteral("XXXXXX")));
    if (!temp.open() || temp.write(bytes) != bytes.size() || !temp.flush() ||
        !temp.setPermissions(permissions)) {
        *error = temp.errorString();
        return false;
    }
    // Windows renames no file that is open, this one included.
    temp.close();
    if (!RenameOver(temp.fileName(), path, error)) return false;
    // Every earlier return leaves auto-remove on, so the destructor deletes the unfinished
    // temporary file.
    temp.setAutoRemove(false);
    return true;
}
