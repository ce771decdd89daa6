#pragma once

#include <QtGlobal>
#ifndef Q_OS_WIN
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#endif
#include <QByteArray>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QList>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <mutex>
#include <thread>

#include "devices/ports.h"
#include "winepeer.h"

// A socat pty pair: the program's end is linked at the port's stand-in in the app folder, the
// other end is read here and keeps what arrives with the time it arrived.
class SerialPeer {
  public:
    struct Arrival {
        qint64 atMs;
        QByteArray bytes;
    };

#ifdef Q_OS_WIN
    // Under Wine the program opens the real port, and its far end is read here (OpenWinePeer).
    SerialPeer(const QString& appFolder, const QString& port) : handle_(OpenWinePeer(port)) {
        Q_UNUSED(appFolder);
        if (handle_ == INVALID_HANDLE_VALUE) return;
        clock_.start();
        reader_ = std::thread([this] {
            char chunk[4096];
            while (!stop_) {
                DWORD got = 0;
                if (!ReadFile(handle_, chunk, sizeof chunk, &got, nullptr)) {
                    QThread::msleep(20);
                    continue;
                }
                if (got == 0) continue;
                std::lock_guard lock(mutex_);
                arrivals_.append({clock_.elapsed(), QByteArray(chunk, got)});
            }
        });
    }

    ~SerialPeer() {
        stop_ = true;
        if (reader_.joinable()) reader_.join();
        if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    }

    bool ready() const {
        return handle_ != INVALID_HANDLE_VALUE;
    }
#else
    SerialPeer(const QString& appFolder, const QString& port)
        : link_(appFolder + PortStandIn(port)), peer_(dir_.path() + "/peer") {
        if (QStandardPaths::findExecutable(QStringLiteral("socat")).isEmpty()) return;
        socat_.start(QStringLiteral("socat"), {QStringLiteral("-d"), QStringLiteral("-d"),
                                               QStringLiteral("pty,raw,echo=0,link=") + link_,
                                               QStringLiteral("pty,raw,echo=0,link=") + peer_});
        const QDeadlineTimer deadline(5000);
        while (!(QFileInfo::exists(link_) && QFileInfo::exists(peer_)) && !deadline.hasExpired()) {
            QThread::msleep(20);
        }
        fd_ = ::open(QFile::encodeName(peer_).constData(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
        if (fd_ < 0) return;
        clock_.start();
        reader_ = std::thread([this] { read(); });
    }

    ~SerialPeer() {
        stop_ = true;
        if (reader_.joinable()) reader_.join();
        if (fd_ >= 0) ::close(fd_);
        socat_.kill();
        socat_.waitForFinished(3000);
        QFile::remove(link_);
    }

    bool ready() const {
        return fd_ >= 0;
    }
#endif
    // Milliseconds are counted from here on.
    void restartClock() {
        std::lock_guard lock(mutex_);
        clock_.restart();
    }
    QList<Arrival> arrivals() const {
        std::lock_guard lock(mutex_);
        return arrivals_;
    }
    QByteArray bytes() const {
        QByteArray all;
        for (const Arrival& a : arrivals()) all += a.bytes;
        return all;
    }
    // The time the byte at the given offset arrived, -1 when it has not.
    qint64 arrivalOf(qsizetype offset) const {
        qsizetype seen = 0;
        for (const Arrival& a : arrivals()) {
            seen += a.bytes.size();
            if (offset < seen) return a.atMs;
        }
        return -1;
    }
    // Waits (without running events) until at least count bytes arrived or the time is up.
    QByteArray waitForBytes(qsizetype count, int timeoutMs = 3000) const {
        const QDeadlineTimer deadline(timeoutMs);
        while (bytes().size() < count && !deadline.hasExpired()) QThread::msleep(10);
        return bytes();
    }

  private:
#ifndef Q_OS_WIN
    void read() {
        char buffer[4096];
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            const ssize_t n = (p.revents & POLLIN) ? ::read(fd_, buffer, sizeof buffer) : 0;
            if (n <= 0) {
                QThread::msleep(20);  // a hung-up end polls at once; do not spin
                continue;
            }
            std::lock_guard lock(mutex_);
            arrivals_.append({clock_.elapsed(), QByteArray(buffer, n)});
        }
    }

    QTemporaryDir dir_;
    QString link_;
    QString peer_;
    QProcess socat_;
    int fd_ = -1;
#else
    HANDLE handle_ = INVALID_HANDLE_VALUE;
#endif
    std::thread reader_;
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    QElapsedTimer clock_;
    QList<Arrival> arrivals_;
};
