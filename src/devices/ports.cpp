#include "devices/ports.h"

#ifdef Q_OS_UNIX
#include <errno.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>
#endif

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSerialPort>

#include "common/numbers.h"
#include "core/program.h"

namespace {

QString PlatformDevice(const QString& portName) {
#ifdef Q_OS_WIN
    return QStringLiteral("\\\\.\\") + portName;
#else
    if (portName.startsWith(QLatin1String("LPT"))) {
        return QStringLiteral("/dev/lp%1").arg(WholeVal(portName.mid(3)) - 1);
    }
    return QStringLiteral("/dev/ttyS%1").arg(WholeVal(portName.mid(3)) - 1);
#endif
}

}  // namespace

QString DevicePath(const QString& portName) {
    const QString local = AppFolder() + QStringLiteral("ports/") + portName;
    const QFileInfo info(local);
    if (info.exists() || info.isSymLink()) return info.absoluteFilePath();
    return PlatformDevice(portName);
}

int PortNumberOf(const QString& setting) {
    return static_cast<int>(WholeVal(setting.mid(3)));
}

bool IsSerialPrinterName(const QString& setting) {
    for (int n = 1; n <= kComPortCount; ++n) {
        if (setting == QStringLiteral("COM%1").arg(n)) return true;
    }
    return false;
}

int ComPortFault(int portNumber) {
    if (portNumber <= 0) return QSerialPort::DeviceNotFoundError;
    const QString path = DevicePath(QStringLiteral("COM%1").arg(portNumber));
#ifdef Q_OS_UNIX
    // Non-blocking, so that a line without carrier does not hold the open up.
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        switch (errno) {
            case ENOENT:
            case ENODEV:
            case ENXIO:
                return QSerialPort::DeviceNotFoundError;
            case EACCES:
            case EPERM:
            case EBUSY:
                return QSerialPort::PermissionError;
            default:
                return QSerialPort::OpenError;
        }
    }
    int fault = QSerialPort::NoError;
    if (!::isatty(fd)) fault = QSerialPort::UnsupportedOperationError;
#ifdef TIOCGEXCL
    // Serial programs claim a port for themselves; the system still lets root in beside them.
    int exclusive = 0;
    if (fault == QSerialPort::NoError && ::ioctl(fd, TIOCGEXCL, &exclusive) == 0 && exclusive)
        fault = QSerialPort::PermissionError;
#endif
    ::close(fd);
    return fault;
#else
    // Elsewhere the serial layer opens a port for this program alone.
    QSerialPort port(path);
    if (!port.open(QIODevice::ReadWrite)) return port.error();
    port.close();
    return QSerialPort::NoError;
#endif
}

bool TestComPort(int portNumber) {
    return ComPortFault(portNumber) == QSerialPort::NoError;
}

QList<bool> ScanComPorts() {
    QList<bool> usable;
    for (int n = 1; n <= kComPortCount; ++n) usable.append(TestComPort(n));
    return usable;
}

SerialLink::SerialLink() : port_(std::make_unique<QSerialPort>()) {}

SerialLink::~SerialLink() {
    close();
}

bool SerialLink::open(int portNumber, bool raiseDtrRts, QString* error) {
    close();
    name_ = QStringLiteral("COM%1").arg(portNumber);
    port_->setPortName(DevicePath(name_));
    if (!port_->open(QIODevice::ReadWrite)) {
        if (error) *error = name_ + QStringLiteral(" 無法開啟 (") + port_->errorString() + u')';
        return false;
    }
    port_->setBaudRate(QSerialPort::Baud9600);
    port_->setParity(QSerialPort::NoParity);
    port_->setDataBits(QSerialPort::Data8);
    port_->setStopBits(QSerialPort::OneStop);
    port_->setFlowControl(QSerialPort::NoFlowControl);
    if (raiseDtrRts) {
        port_->setDataTerminalReady(true);
        port_->setRequestToSend(true);
    }
    return true;
}

bool SerialLink::isOpen() const {
    return port_->isOpen();
}

bool SerialLink::write(const QByteArray& bytes, QString* error) {
    const auto fail = [&] {
        if (error) *error = name_ + QStringLiteral(" 無法寫入 (") + port_->errorString() + u')';
        return false;
    };
    if (!port_->isOpen() || port_->write(bytes) != bytes.size()) return fail();
    while (port_->bytesToWrite() > 0) {
        if (!port_->waitForBytesWritten(3000)) return fail();
    }
    return true;
}

bool SerialLink::dsr() const {
    return port_->isOpen() && port_->pinoutSignals().testFlag(QSerialPort::DataSetReadySignal);
}

int SerialLink::errorNumber() const {
    return port_->error();
}

void SerialLink::close() {
    if (port_->isOpen()) port_->close();
}

bool WriteDeviceFile(const QString& portName, const QByteArray& bytes, QString* error) {
    QFile device(DevicePath(portName));
    // A device is never created: a missing one is a fault, not a new file named like it.
    if (!device.open(QIODevice::WriteOnly | QIODevice::ExistingOnly) ||
        device.write(bytes) != bytes.size() || !device.flush()) {
        if (error) *error = portName + QStringLiteral(" 無法寫入 (") + device.errorString() + u')';
        return false;
    }
    device.close();
    return true;
}
