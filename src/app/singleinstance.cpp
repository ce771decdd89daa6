#include "app/singleinstance.h"

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <unistd.h>
#include <cerrno>
#include <csignal>
#endif
#include <QApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QSysInfo>
#include <QWidget>

namespace {
constexpr char kShowRequest[] = "show\n";

// The differences of the platforms: who runs the program, the machine name the lock records
// (Windows: the computer name, not the DNS host name) and whether the lock's owner still runs.
#ifdef Q_OS_WIN
QByteArray UserKey() {
    wchar_t name[256];
    DWORD size = 256;
    if (!GetUserNameW(name, &size)) return qEnvironmentVariable("USERNAME").toUtf8();
    return QString::fromWCharArray(name).toUtf8();
}

bool SameMachine(const QString& host) {
    return host.compare(qEnvironmentVariable("COMPUTERNAME"), Qt::CaseInsensitive) == 0;
}

bool ProcessRuns(qint64 pid, const QString& name) {
    const HANDLE process =
        OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
    // Only "no such process" is an answer; a process that may not be looked at runs.
    if (!process) return GetLastError() != ERROR_INVALID_PARAMETER;
    DWORD exitCode = 0;
    const bool alive = GetExitCodeProcess(process, &exitCode) && exitCode == STILL_ACTIVE;
    wchar_t path[MAX_PATH];
    DWORD size = MAX_PATH;
    const QString exe = QueryFullProcessImageNameW(process, 0, path, &size)
                            ? QString::fromWCharArray(path, size)
                            : QString();
    CloseHandle(process);
    if (!alive) return false;
    return exe.isEmpty() || name.isEmpty() ||
           QFileInfo(exe).completeBaseName().compare(name, Qt::CaseInsensitive) == 0;
}
#else
QByteArray UserKey() {
    return QByteArray::number(::getuid());
}

bool SameMachine(const QString& host) {
    return host == QSysInfo::machineHostName();
}

bool ProcessRuns(qint64 pid, const QString& name) {
    if (::kill(static_cast<pid_t>(pid), 0) == -1 && errno == ESRCH) return false;
    const QString exe = QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget();
    return exe.isEmpty() || name.isEmpty() || QFileInfo(exe).fileName() == name;
}
#endif

// One name per app folder and user: two app folders are two programs, and a user never reaches
// another user's run.
QString ServerName(const QString& lockPath) {
    const QByteArray key = QFileInfo(lockPath).absoluteFilePath().toUtf8() + '\0' + UserKey();
    return QStringLiteral("talvorn-") +
           QString::fromLatin1(
               QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(24));
}

constexpr int kYoungLockSeconds = 5;

// Whether a run answers on the socket of this app folder.
bool SomeoneListens(const QString& serverName) {
    QLocalSocket socket;
    socket.connectToServer(serverName);
    return socket.waitForConnected(1000);
}

// Whether the lock's owner still runs: a process of that id on this machine, with the name that
// the lock records (an id reused after a crash by another program does not count).
bool OwnerIsRunning(const QLockFile& lock, const QString& lockPath, const QString& serverName) {
    qint64 pid = 0;
    QString name;
    QString host;
    if (!lock.getLockInfo(&pid, &host, &name)) {
        // An empty lock is what a run killed while writing it leaves; one being written right now
        // is a few moments old. Only a lock nobody answers for, and not that young, is stale.
        const QDateTime written = QFileInfo(lockPath).lastModified();
        return written.secsTo(QDateTime::currentDateTime()) < kYoungLockSeconds ||
               SomeoneListens(serverName);
    }
    if (!host.isEmpty() && !SameMachine(host)) return true;
    // A run killed before a restart may have had the id this run got (Windows hands out the
    // same ids in the same order after a fresh start): that one no longer answers on the socket.
    if (pid == QCoreApplication::applicationPid()) return SomeoneListens(serverName);
    return ProcessRuns(pid, name);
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

SingleInstance::SingleInstance(const QString& lockPath)
    : lock_(lockPath), serverName_(ServerName(lockPath)) {
    // Only a live process counts: a long first run must not make its lock look stale by age.
    lock_.setStaleLockTime(0);
    if (lock_.tryLock(0)) {
        listen();
        return;
    }
    // A lock that cannot be written at all (read-only folder) detects nothing; the run goes on.
    if (lock_.error() != QLockFile::LockFailedError) return;
    if (OwnerIsRunning(lock_, lockPath, serverName_)) {
        first_ = false;
        return;
    }
    // A stale lock that Qt could not clear (its helper file needs disk space): removing it needs
    // none, and the run starts whether or not a new lock can be written.
    lock_.removeStaleLockFile();
    if (lock_.tryLock(0)) {
        listen();
        return;
    }
    if (lock_.error() == QLockFile::LockFailedError &&
        OwnerIsRunning(lock_, lockPath, serverName_)) {
        first_ = false;
        return;
    }
    note_ = QStringLiteral("程式鎖定檔無法更新 (") + LockErrorText(lock_.error()) +
            QStringLiteral("), 上次執行沒有正常結束; 本次不檢查重複執行: ") +
            QDir::toNativeSeparators(lockPath);
}

void SingleInstance::listen() {
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    // The lock is ours, so a socket of the same name is one a crashed run left behind.
    if (!server_.listen(serverName_)) {
        QLocalServer::removeServer(serverName_);
        server_.listen(serverName_);
    }
    connect(&server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = server_.nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (!socket->canReadLine()) return;
                if (socket->readLine() == kShowRequest) Q_EMIT showRequested();
                socket->disconnectFromServer();
            });
        }
    });
}

bool SingleInstance::askRunningToShow() const {
    QLocalSocket socket;
    socket.connectToServer(serverName_);
    if (!socket.waitForConnected(2000)) return false;
    socket.write(kShowRequest);
    const bool sent = socket.waitForBytesWritten(2000);
    socket.disconnectFromServer();
    return sent;
}

void BringToFront(QWidget* window) {
    if (window->isMinimized()) window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != window) {
        modal->raise();
        modal->activateWindow();
    }
}
