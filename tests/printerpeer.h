#pragma once

#include <QtGlobal>
#ifndef Q_OS_WIN
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#endif
#include <QByteArray>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <array>
#include <atomic>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

#include "devices/ports.h"
#include "winepeer.h"

// A receipt printer's far end: keeps every byte that arrives and answers each real-time status
// request (DLE EOT n) with the byte set for n, or not at all while that is -1. Served over a
// socat pty pair linked at the port's stand-in in the app folder, or a TCP listener on 127.0.0.1.
class PrinterPeer {
  public:
    static constexpr int kReady = 0x12;  // every status byte's fixed bits, nothing wrong

#ifdef Q_OS_WIN
    // Under Wine the program opens the real port, and its far end is served here
    // (OpenWinePeer).
    PrinterPeer(const QString& appFolder, const QString& port) : handle_(OpenWinePeer(port)) {
        Q_UNUSED(appFolder);
        if (handle_ == INVALID_HANDLE_VALUE) return;
        serving_ = std::thread([this] { serveCom(); });
    }
#else
    // A pty pair behind the port.
    PrinterPeer(const QString& appFolder, const QString& port)
        : link_(appFolder + PortStandIn(port)) {
        const QString peer = dir_.path() + QStringLiteral("/peer");
        if (QStandardPaths::findExecutable(QStringLiteral("socat")).isEmpty()) return;
        socat_.start(QStringLiteral("socat"), {QStringLiteral("pty,raw,echo=0,link=") + link_,
                                               QStringLiteral("pty,raw,echo=0,link=") + peer});
        const QDeadlineTimer deadline(5000);
        while (!(QFileInfo::exists(link_) && QFileInfo::exists(peer)) && !deadline.hasExpired())
            QThread::msleep(20);
        fd_ = ::open(QFile::encodeName(peer).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (fd_ >= 0) serving_ = std::thread([this] { servePty(); });
    }
#endif

    // A TCP listener on 127.0.0.1 at a free port, served on a thread of its own (Qt's sockets
    // belong to the thread that makes them).
    PrinterPeer() {
        std::promise<quint16> listening;
        std::future<quint16> port = listening.get_future();
        serving_ = std::thread([this, &listening] { serveNetwork(listening); });
        port_ = port.get();
    }

    ~PrinterPeer() {
        stop_ = true;
        if (serving_.joinable()) serving_.join();
#ifdef Q_OS_WIN
        if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
#else
        if (fd_ >= 0) ::close(fd_);
        if (socat_.state() != QProcess::NotRunning) {
            socat_.kill();
            socat_.waitForFinished(3000);
        }
        if (!link_.isEmpty()) QFile::remove(link_);
#endif
    }

#ifdef Q_OS_WIN
    bool ready() const {
        return handle_ != INVALID_HANDLE_VALUE || port_ != 0;
    }
#else
    bool ready() const {
        return fd_ >= 0 || port_ != 0;
    }
#endif
    QString address() const {
        return QStringLiteral("127.0.0.1:%1").arg(port_);
    }

    // The answers to DLE EOT 1 (printer), 2 (offline cause) and 4 (paper); -1 never answers.
    void answer(int printer, int offlineCause, int paper) {
        answers_[1] = printer;
        answers_[2] = offlineCause;
        answers_[4] = paper;
    }
    void answerNothing() {
        answer(-1, -1, -1);
    }

    QByteArray bytes() const {
        std::lock_guard lock(mutex_);
        return bytes_;
    }
    void clear() {
        std::lock_guard lock(mutex_);
        bytes_.clear();
        scanned_ = 0;
    }
    // Waits (without running events) until the bytes hold the tail, or the time is up.
    QByteArray waitForTail(const QByteArray& tail, int timeoutMs = 10000) const {
        const QDeadlineTimer deadline(timeoutMs);
        while (!bytes().endsWith(tail) && !deadline.hasExpired()) QThread::msleep(10);
        return bytes();
    }
#ifndef Q_OS_WIN
    // The pty's end goes away, as a printer unplugged.
    void unplug() {
        socat_.kill();
        socat_.waitForFinished(3000);
        QFile::remove(link_);
    }
#endif

  private:
    // Keeps what arrived; gives the answers to the status requests in it.
    QByteArray take(const char* data, qint64 n) {
        QByteArray replies;
        std::lock_guard lock(mutex_);
        bytes_.append(data, n);
        for (; scanned_ + 2 < bytes_.size(); ++scanned_) {
            if (bytes_.at(scanned_) != 0x10 || bytes_.at(scanned_ + 1) != 0x04) continue;
            const int which = bytes_.at(scanned_ + 2);
            if (which >= 0 && which < int(answers_.size()) && answers_[which] >= 0)
                replies += char(answers_[which]);
        }
        return replies;
    }

#ifdef Q_OS_WIN
    void serveCom() {
        char buffer[4096];
        while (!stop_) {
            DWORD n = 0;
            if (!ReadFile(handle_, buffer, sizeof buffer, &n, nullptr)) {
                QThread::msleep(20);
                continue;
            }
            if (n == 0) continue;
            const QByteArray replies = take(buffer, n);
            DWORD written = 0;
            if (!replies.isEmpty()) {
                WriteFile(handle_, replies.constData(), DWORD(replies.size()), &written, nullptr);
            }
        }
    }
#else
    void servePty() {
        char buffer[4096];
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            const ssize_t n = (p.revents & POLLIN) ? ::read(fd_, buffer, sizeof buffer) : 0;
            if (n <= 0) {
                QThread::msleep(20);  // hung up: no spin
                continue;
            }
            const QByteArray replies = take(buffer, n);
            if (!replies.isEmpty() && ::write(fd_, replies.constData(), replies.size()) < 0) {
                QThread::msleep(20);
            }
        }
    }
#endif

    void serveNetwork(std::promise<quint16>& listening) {
        QTcpServer server;
        const bool listens = server.listen(QHostAddress::LocalHost);
        listening.set_value(listens ? server.serverPort() : 0);
        if (!listens) return;
        std::unique_ptr<QTcpSocket> client;
        while (!stop_) {
            if (!client) {
                if (server.waitForNewConnection(20)) client.reset(server.nextPendingConnection());
                continue;
            }
            if (client->state() != QAbstractSocket::ConnectedState && !client->bytesAvailable()) {
                client.reset();
                continue;
            }
            if (!client->bytesAvailable() && !client->waitForReadyRead(20)) continue;
            const QByteArray data = client->readAll();
            const QByteArray replies = take(data.constData(), data.size());
            if (!replies.isEmpty()) {
                client->write(replies);
                client->waitForBytesWritten(1000);
            }
        }
    }

#ifdef Q_OS_WIN
    HANDLE handle_ = INVALID_HANDLE_VALUE;
#else
    QTemporaryDir dir_;
    QString link_;
    QProcess socat_;
    int fd_ = -1;
#endif
    quint16 port_ = 0;
    std::array<std::atomic<int>, 5> answers_{kReady, kReady, kReady, kReady, kReady};
    std::thread serving_;
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    QByteArray bytes_;
    qsizetype scanned_ = 0;
};
