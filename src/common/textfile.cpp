#include "common/textfile.h"

#include <QDir>
#include <QRegularExpression>
#include <cerrno>

#ifdef Q_OS_WIN
#include <windows.h>
// The system's own ReplaceFile is a macro that would rename this one.
#undef ReplaceFile
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QThread>
#else
#include <QFile>
#include <QSaveFile>
#include <filesystem>
#include <system_error>
#endif

QStringList SplitLines(const QString& text) {
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = text.split(lineEnd);
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

QString DiskFullText() {
    return QStringLiteral("磁碟空間已滿, 請清出磁碟空間後再試一次。");
}

bool IsNoRoomError(int errorNumber) {
#ifdef EDQUOT
    if (errorNumber == EDQUOT) return true;
#endif
    return errorNumber == ENOSPC || errorNumber == EFBIG;
}

bool WriteAll(QFileDevice& file, const QByteArray& bytes, QString* error) {
    errno = 0;
    const qint64 written = file.write(bytes);
    if (written == bytes.size() && file.flush()) return true;
    const int code = errno;
    // A write cut short sets no error of its own: the system says only "Unknown error".
    const bool noRoom = (written >= 0 && written < bytes.size()) || IsNoRoomError(code) ||
                        file.error() == QFileDevice::ResourceError;
    if (error) *error = noRoom ? DiskFullText() : file.errorString();
    return false;
}

#ifdef Q_OS_WIN
// Windows replaces no file while a reader holds it open without letting it be deleted, as most
// programs do: an upload client or a virus scanner that reads it, a viewer that shows it. Such a
// hold is short, so the rename is tried again for a while before it is given up.
bool RenameOver(const QString& from, const QString& to, QString* error) {
    const std::wstring source = QDir::toNativeSeparators(from).toStdWString();
    const std::wstring target = QDir::toNativeSeparators(to).toStdWString();
    const QDeadlineTimer deadline(10000);
    for (;;) {
        if (MoveFileExW(source.c_str(), target.c_str(),
                        MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            return true;
        }
        const DWORD code = GetLastError();
        const bool held = code == ERROR_SHARING_VIOLATION || code == ERROR_ACCESS_DENIED ||
                          code == ERROR_LOCK_VIOLATION;
        if (!held || deadline.hasExpired()) {
            if (error) {
                *error = held ? QStringLiteral("檔案正被其他程式開啟, 無法取代: ") +
                                    QDir::toNativeSeparators(to)
                              : qt_error_string(static_cast<int>(code));
            }
            return false;
        }
        QThread::msleep(50);
    }
}

// Written through a handle of its own, which is closed for real before the rename (Qt's temporary
// and save files keep theirs open to the end, and Windows renames no open file).
bool ReplaceFile(const QString& path, const QByteArray& bytes, QString* error) {
    const QString temp = QFileInfo(path).absolutePath() + QStringLiteral("/.writing-") +
                         QString::number(GetCurrentProcessId()) + u'-' +
                         QString::number(GetTickCount64());
    const std::wstring name = QDir::toNativeSeparators(temp).toStdWString();
    const HANDLE file = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        if (error) *error = qt_error_string(static_cast<int>(GetLastError()));
        return false;
    }
    DWORD written = 0;
    const bool complete =
        WriteFile(file, bytes.constData(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
        written == static_cast<DWORD>(bytes.size()) && FlushFileBuffers(file);
    const DWORD code = GetLastError();
    CloseHandle(file);
    if (complete && RenameOver(temp, path, error)) return true;
    if (!complete && error) {
        *error = code == ERROR_DISK_FULL || code == ERROR_HANDLE_DISK_FULL
                     ? DiskFullText()
                     : qt_error_string(static_cast<int>(code));
    }
    DeleteFileW(name.c_str());
    return false;
}
#else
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

bool ReplaceFile(const QString& path, const QByteArray& bytes, QString* error) {
    QSaveFile file(path);
    QString reason;
    // The flush is checked here: a write error that only shows at the flush inside commit()
    // would still let the empty new file replace the good one.
    if (!file.open(QIODevice::WriteOnly)) {
        reason = file.errorString();
    } else if (WriteAll(file, bytes, &reason)) {
        if (file.commit()) return true;
        reason = file.errorString();
    }
    if (error) *error = reason;
    file.cancelWriting();
    return false;
}
#endif

QString WithTrailingSeparator(const QString& folder) {
    if (folder.isEmpty()) return folder;
    const QString native = QDir::toNativeSeparators(folder);
    return native.endsWith(QDir::separator()) ? native : native + QDir::separator();
}
