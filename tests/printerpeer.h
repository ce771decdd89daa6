#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <QByteArray>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <array>
#include <atomic>
#include <mutex>
#include <thread>

#include "devices/ports.h"

// A receipt printer's far end: keeps every byte that arrives and answers each real-time status
// request (DLE EOT n) with the byte set for n, or not at all while that is -1. Served over a
// socat pty pair linked at the port's stand-in in the app folder, or a TCP listener on 127.0.0.1.
class PrinterPeer {
  public:
    static constexpr int kReady = 0x12;  // every status byte's fixed bits, nothing wrong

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

    // A TCP listener on 127.0.0.1 at a free port.
    PrinterPeer() {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
            ::listen(listener_, 4) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
            return;
        }
        port_ = ntohs(address.sin_port);
        serving_ = std::thread([this] { serveNetwork(); });
    }

    ~PrinterPeer() {
        stop_ = true;
        if (serving_.joinable()) serving_.join();
        if (fd_ >= 0) ::close(fd_);
        if (listener_ >= 0) ::close(listener_);
        if (socat_.state() != QProcess::NotRunning) {
            socat_.kill();
            socat_.waitForFinished(3000);
        }
        if (!link_.isEmpty()) QFile::remove(link_);
    }

    bool ready() const { return fd_ >= 0 || port_ != 0; }
    QString address() const { return QStringLiteral("127.0.0.1:%1").arg(port_); }

    // The answers to DLE EOT 1 (printer), 2 (offline cause) and 4 (paper); -1 never answers.
    void answer(int printer, int offlineCause, int paper) {
        answers_[1] = printer;
        answers_[2] = offlineCause;
        answers_[4] = paper;
    }
    void answerNothing() { answer(-1, -1, -1); }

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
    // The pty's end goes away, as a printer unplugged.
    void unplug() {
        socat_.kill();
        socat_.waitForFinished(3000);
        QFile::remove(link_);
    }

  private:
    // Keeps what arrived and answers the status requests in it; false when the end is closed.
    bool take(int fd) {
        char buffer[4096];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0) return false;
        QByteArray replies;
        {
            std::lock_guard lock(mutex_);
            bytes_.append(buffer, n);
            for (; scanned_ + 2 < bytes_.size(); ++scanned_) {
                if (bytes_.at(scanned_) != 0x10 || bytes_.at(scanned_ + 1) != 0x04) continue;
                const int which = bytes_.at(scanned_ + 2);
                if (which >= 0 && which < int(answers_.size()) && answers_[which] >= 0)
                    replies += char(answers_[which]);
            }
        }
        if (!replies.isEmpty() && ::write(fd, replies.constData(), replies.size()) < 0)
            return false;
        return true;
    }

    void servePty() {
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            if (!(p.revents & POLLIN) || !take(fd_)) QThread::msleep(20);  // hung up: no spin
        }
    }

    void serveNetwork() {
        int client = -1;
        while (!stop_) {
            pollfd p{client >= 0 ? client : listener_, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            if (client < 0) {
                client = ::accept(listener_, nullptr, nullptr);
            } else if (!take(client)) {
                ::close(client);
                client = -1;
            }
        }
        if (client >= 0) ::close(client);
    }

    QTemporaryDir dir_;
    QString link_;
    QProcess socat_;
    int fd_ = -1;
    int listener_ = -1;
    quint16 port_ = 0;
    std::array<std::atomic<int>, 5> answers_{kReady, kReady, kReady, kReady, kReady};
    std::thread serving_;
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    QByteArray bytes_;
    qsizetype scanned_ = 0;
};
