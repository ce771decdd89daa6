#include "app/singleinstance.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <cerrno>
#include <csignal>

namespace {
// Whether the lock's owner still runs: a process of that id on this machine, with the name that
// the lock records (an id reused after a crash by another program does not count).
bool OwnerIsRunning(const QLockFile& lock) {
    qint64 pid = 0;
    QString name;
    QString host;
    // A lock that cannot be read is taken as held: ending a start is safer than a second run.
    if (!lock.getLockInfo(&pid, &host, &name)) return true;
    if (!host.isEmpty() && host != QSysInfo::machineHostName()) return true;
    if (::kill(static_cast<pid_t>(pid), 0) == -1 && errno == ESRCH) return false;
    const QString exe = QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget();
    return exe.isEmpty() || name.isEmpty() || QFileInfo(exe).fileName() == name;
}

QString LockErrorText(QLockFile::LockError error) {
    switch (error) {
        case QLockFile::PermissionError:
            return QStringLiteral("資料夾無法寫入");
        case QLockFile::UnknownError:
            return QStringLiteral("磁碟已滿或無法寫入");
        default:
            return QStringLiteral("檔案仍在");
    }
}
}  // namespace

SingleInstance::SingleInstance(const QString& lockPath) : lock_(lockPath) {
    // Only a live process counts: a long first run must not make its lock look stale by age.
    lock_.setStaleLockTime(0);
    if (lock_.tryLock(0)) return;
    // A lock that cannot be written at all (read-only folder) detects nothing; the run goes on.
    if (lock_.error() != QLockFile::LockFailedError) return;
    if (OwnerIsRunning(lock_)) {
        first_ = false;
        return;
    }
    // A stale lock that Qt could not clear (its helper file needs disk space): removing it needs
    // none, and the run starts whether or not a new lock can be written.
    lock_.removeStaleLockFile();
    if (lock_.tryLock(0)) return;
    if (lock_.error() == QLockFile::LockFailedError && OwnerIsRunning(lock_)) {
        first_ = false;
        return;
    }
    note_ = QStringLiteral("程式鎖定檔無法更新 (") + LockErrorText(lock_.error()) +
            QStringLiteral("), 上次執行沒有正常結束; 本次不檢查重複執行: ") +
            QDir::toNativeSeparators(lockPath);
}
