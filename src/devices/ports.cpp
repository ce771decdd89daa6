#include "devices/ports.h"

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
    for (int n = 1; n <= 16; ++n) {
        if (setting == QStringLiteral("COM%1").arg(n)) return true;
    }
    return false;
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
