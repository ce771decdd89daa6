#include "common/atomicfile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>

#include "common/textfile.h"

bool WriteFileAtomically(const QString& path, const QString& tempFolder, const QByteArray& bytes,
                         QFileDevice::Permissions permissions, QString* error) {
    QString tempName;
    bool written = false;
    {
        QTemporaryFile temp(
            QDir(tempFolder)
                .filePath(QLatin1String(kTemporaryFilePrefix) + QStringLiteral("XXXXXX")));
        temp.setAutoRemove(false);
        if (!temp.open()) {
            *error = temp.errorString();
            return false;
        }
        tempName = temp.fileName();
        written = WriteAll(temp, bytes, error);
        if (written && !temp.setPermissions(permissions)) {
            *error = temp.errorString();
            written = false;
        }
    }
    // The file is closed only once its QTemporaryFile is gone (its close() keeps it open), and
    // Windows renames no file that is open.
    if (written && RenameOver(tempName, path, error)) return true;
    QFile::remove(tempName);
    return false;
}
