/*
 * Carries one print job to a receipt printer and turns whatever stops it into a message for the
 * operator. SendToReceiptPrinter writes a USB job straight to its device file; for serial and
 * network it opens a Channel, lets AskStatus query the printer when the place asks for that,
 * writes the bytes and closes. Channel hides the two link types behind one QIODevice, so asking
 * and writing are the same code for both, and its open must succeed before any other call that
 * uses the device. The status bytes are decoded by ReadReceiptStatus and worded by
 * ReceiptStatusProblem.
 */
#include "devices/receiptprinter.h"

#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QSerialPort>
#include <QTcpSocket>
#include <algorithm>
#include <array>
#include <memory>

#include "devices/ports.h"

using namespace EscPos;

namespace {

// Every status byte has bits 1 and 4 set and bits 0 and 7 clear.
bool IsStatusByte(char byte) {
    // The mask 0x93 picks bits 0, 1, 4 and 7, and 0x12 is bits 1 and 4 alone. So 0x1a, with bit 3
    // also set, passes (0x1a & 0x93 = 0x12), while 0xff gives 0x93 and fails.
    return (static_cast<unsigned char>(byte) & 0x93) == 0x12;
}

bool Bit(char byte, int bit) {
    return (static_cast<unsigned char>(byte) >> bit) & 1;
}

QString Printer() {
    return QStringLiteral("證明聯印表機");
}

// Writing is given the time the bytes take on the line, and as long again, and a few seconds.
int WriteTimeMs(const ReceiptPrinterPlace& place, qsizetype bytes) {
    constexpr int kSlackMs = 5000;
    // A byte takes ten bits on the line: start, eight data, stop. At 9600 baud 960 bytes take 1000
    // ms, so the limit is 2 * 1000 + 5000 = 7000 ms. The floor of 1200 also keeps a baud of 0 from
    // dividing by zero. Other links get the slack alone.
    const qint64 lineMs =
        place.link == ReceiptLink::Serial ? bytes * 10 * 1000 / std::max(place.baud, 1200) : 0;
    return static_cast<int>(2 * lineMs) + kSlackMs;
}

// A link opened for one job: a serial port or a network connection, read and written with
// bounded waits.
class Channel {
  public:
    explicit Channel(const ReceiptPrinterPlace& place) : place_(place) {}

    bool open(QString* error) {
        if (place_.link == ReceiptLink::Serial) return openSerial(error);
        return openNetwork(error);
    }

    bool write(const QByteArray& bytes, int timeoutMs, QString* error) {
        // One deadline covers the whole write, so a printer that takes the data in small pieces
        // cannot stretch the wait by starting it anew with each piece.
        const QDeadlineTimer deadline(timeoutMs);
        if (device_->write(bytes) != bytes.size())
            return fail(error, QStringLiteral(" 無法寫入 ("));
        while (device_->bytesToWrite() > 0) {
            // The wait is kept at 1 ms or more because the deadline may run out between the check
            // and the call.
            if (deadline.hasExpired() ||
                !device_->waitForBytesWritten(int(std::max<qint64>(1, deadline.remainingTime())))) {
                return fail(error, QStringLiteral(" 沒有收下資料 ("));
            }
        }
        return true;
    }

    // The one byte the printer answers to a status request; false when none came in time.
    bool ask(int which, char* answer, QString* error) {
        device_->readAll();  // an answer to an earlier request is not this one's
        if (!write(ReceiptStatusRequest(which), place_.answerMs, error)) return false;
        // The answer gets a fresh deadline after the request has gone out, so one ask can last up
        // to twice answerMs: 4 seconds with the default of 2000.
        const QDeadlineTimer deadline(place_.answerMs);
        while (device_->bytesAvailable() < 1) {
            if (deadline.hasExpired() ||
                !device_->waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())))) {
                *error = Printer() + u' ' + place_.port +
                         QStringLiteral(
                             " 沒有回應 (等了%1秒), 請檢查印表機的電源及連接線; "
                             "不回報狀態的印表機, 請在電子發票設定把收據印表機語言改為「通用」")
                             .arg(place_.answerMs / 1000.0);
                return false;
            }
        }
        return device_->getChar(answer);
    }

    void close() {
        // The cast gives null for a serial port and for a channel that never opened, so both skip
        // the network part.
        if (auto* socket = qobject_cast<QTcpSocket*>(device_.get())) {
            socket->disconnectFromHost();
            // disconnectFromHost lets pending data go out before the connection ends, and this
            // wait gives it time to. A socket that is already unconnected has nothing to wait for.
            if (socket->state() != QAbstractSocket::UnconnectedState)
                socket->waitForDisconnected(place_.answerMs);
        }
        if (device_) device_->close();
    }

  private:
    bool openSerial(QString* error) {
        // The port's own check names the fault: not there, busy, no permission.
        const PortFault fault = CheckComPort(PortNumberOf(place_.port));
        if (fault.error != 0) {
            *error = Printer() + QStringLiteral(": ") + fault.reason;
            return false;
        }
        auto port = std::make_unique<QSerialPort>(DevicePath(place_.port));
        // The chain stops at the first step that fails, so errorString still describes that step.
        // The port is a local here, so returning on failure destroys it and frees the device.
        if (!port->open(QIODevice::ReadWrite) || !port->setBaudRate(place_.baud) ||
            !port->setParity(QSerialPort::NoParity) || !port->setDataBits(QSerialPort::Data8) ||
            !port->setStopBits(QSerialPort::OneStop) ||
            !port->setFlowControl(QSerialPort::NoFlowControl)) {
            *error = Printer() + u' ' + place_.port + QStringLiteral(" 無法開啟 (") +
                     port->errorString() + u')';
            return false;
        }
        // Drops what is waiting in the port's buffers, so old bytes do not mix with this job.
        port->clear();
        device_ = std::move(port);
        return true;
    }

    bool openNetwork(QString* error) {
        QString host;
        quint16 number = 0;
        if (!IsNetworkPrinterAddress(place_.port, &host, &number)) {
            *error = Printer() + QStringLiteral("的網路位址不正確 (") + place_.port + u')';
            return false;
        }
        auto socket = std::make_unique<QTcpSocket>();
        socket->connectToHost(host, number);
        // Connecting, including the lookup of a host name, shares the single limit of answerMs.
        if (!socket->waitForConnected(place_.answerMs)) {
            *error = QStringLiteral("無法連上") + Printer() + u' ' + place_.port +
                     QStringLiteral(" (") + socket->errorString() + u')';
            return false;
        }
        device_ = std::move(socket);
        return true;
    }

    // The text in what ends with an open parenthesis; the device's own error and the closing one
    // are added here.
    bool fail(QString* error, const QString& what) {
        *error = Printer() + u' ' + place_.port + what + device_->errorString() + u')';
        return false;
    }

    ReceiptPrinterPlace place_;
    std::unique_ptr<QIODevice> device_;
};

// Asks for the three bytes in turn and stops at the first that does not come. On success error is
// overwritten with an empty text, and that emptiness is the result.
bool AskStatus(Channel& channel, QString* error) {
    std::array<char, 3> answers{};
    const std::array<int, 3> requests{1, 2, 4};
    for (size_t i = 0; i < requests.size(); ++i) {
        if (!channel.ask(requests[i], &answers[i], error)) return false;
    }
    ReceiptStatus status;
    if (!ReadReceiptStatus(answers[0], answers[1], answers[2], &status)) {
        *error = Printer() + QStringLiteral("的狀態回應無法辨識, 請確認印表機語言設定 (ESC/POS)");
        return false;
    }
    *error = ReceiptStatusProblem(status);
    return error->isEmpty();
}

}  // namespace

// The length is passed along with the pointer, so zero bytes inside a command, as in the drawer
// pulse, are kept and do not end it.
QByteArray EscPos::Bytes(std::initializer_list<char> bytes) {
    return QByteArray(bytes.begin(), qsizetype(bytes.size()));
}

// Compares with the exact names, so "usb1", "USB01" and "USB10" are all refused.
bool IsUsbPrinterName(const QString& port) {
    for (int n = 1; n <= kUsbPrinterCount; ++n) {
        if (port == QStringLiteral("USB%1").arg(n)) return true;
    }
    return false;
}

bool IsNetworkPrinterAddress(const QString& address, QString* host, quint16* port) {
    static const QRegularExpression form(
        QRegularExpression::anchoredPattern(QStringLiteral("([A-Za-z0-9.\\-]+):([0-9]{1,5})")));
    // The whole text must match: "printer:9100" does, an address without a port does not. Five
    // digits still allow 99999, which the range check below refuses. The outputs are written only
    // once both checks have passed.
    const QRegularExpressionMatch match = form.match(address);
    if (!match.hasMatch()) return false;
    const int number = match.captured(2).toInt();
    if (number < 1 || number > 65535) return false;
    if (host) *host = match.captured(1);
    if (port) *port = static_cast<quint16>(number);
    return true;
}

bool ReadReceiptStatus(char printer, char offlineCause, char paper, ReceiptStatus* status) {
    // All three bytes are checked before status is touched, so a false result leaves it as it was.
    if (!IsStatusByte(printer) || !IsStatusByte(offlineCause) || !IsStatusByte(paper)) return false;
    status->offline = Bit(printer, 3);
    status->coverOpen = Bit(offlineCause, 2);
    status->fault = Bit(offlineCause, 6);
    // The end of the paper can show in either byte. An offline cause of 0x32 has bit 5 set and is
    // enough even when the paper byte is a plain 0x12.
    status->paperOut = Bit(offlineCause, 5) || Bit(paper, 5) || Bit(paper, 6);
    return true;
}

// The order matters when several flags are set. A printer without paper or with its cover open may
// also report itself offline, so the general offline message comes last and does not hide the
// cause the operator can fix.
QString ReceiptStatusProblem(const ReceiptStatus& status) {
    if (status.paperOut) return Printer() + QStringLiteral("沒有紙了, 請裝上證明聯紙捲後再印");
    if (status.coverOpen) return Printer() + QStringLiteral("的上蓋沒有蓋好, 請蓋好後再印");
    if (status.fault) {
        return Printer() + QStringLiteral("發生錯誤 (例如切刀卡紙), 請排除後關機再開機");
    }
    if (status.offline) return Printer() + QStringLiteral("離線中, 請檢查印表機後再印");
    return {};
}

QByteArray ReceiptStatusRequest(int which) {
    return Bytes({kDle, kEot, static_cast<char>(which)});
}

QByteArray ReceiptDrawerPulse() {
    // 50 ms on, 500 ms off: what drawer solenoids are made for.
    return Bytes({kEsc, 'p', 0, 25, static_cast<char>(250)});
}

bool SendToReceiptPrinter(const ReceiptPrinterPlace& place, const QByteArray& bytes,
                          QString* error) {
    // A device file is only written, so askStatus has no effect on this path.
    if (place.link == ReceiptLink::Usb) {
        if (!WriteDeviceFile(place.port, bytes, error)) {
            *error = Printer() + QStringLiteral(": ") + *error;
            return false;
        }
        return true;
    }
    Channel channel(place);
    if (!channel.open(error)) return false;
    // The job is written only when the status was not wanted or was good. Both outcomes go on to
    // close the channel, and the result tells of the asking and writing, not of the closing.
    const bool sent = (!place.askStatus || AskStatus(channel, error)) &&
                      channel.write(bytes, WriteTimeMs(place, bytes.size()), error);
    channel.close();
    return sent;
}
