/*
 * Turns names such as COM1 and LPT1 into device paths, checks the serial ports and writes to the
 * devices. The opens here all take their path from DevicePath(), which prefers an entry in the
 * program's own ports folder to the system's device. CheckComPort() opens a port briefly and
 * reports in QSerialPort's error numbers, with 0 for no fault; the scan and the two shorter checks
 * rest on it. SerialLink keeps one port open between calls.
 */
#include "devices/ports.h"

#ifdef Q_OS_UNIX
#include <errno.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSerialPort>
#include <QThread>
#include <cstring>

#include "common/numbers.h"
#include "core/program.h"

namespace {

QString PlatformDevice(const QString& portName) {
#ifdef Q_OS_WIN
    // The text is \\.\COM10 and the like; without this prefix Windows does not open ports above
    // COM9.
    return QStringLiteral("\\\\.\\") + portName;
#else
    if (portName.startsWith(QLatin1String("LPT"))) {
        // Port names count from 1 and device files from 0, so LPT1 is /dev/lp0.
        return QStringLiteral("/dev/lp%1").arg(WholeVal(portName.mid(3)) - 1);
    }
    if (portName.startsWith(QLatin1String("USB"))) {
        return QStringLiteral("/dev/usb/lp%1").arg(WholeVal(portName.mid(3)) - 1);
    }
    // Whatever is neither LPT nor USB is taken for a serial port: COM3 becomes /dev/ttyS2.
    return QStringLiteral("/dev/ttyS%1").arg(WholeVal(portName.mid(3)) - 1);
#endif
}

#ifdef Q_OS_UNIX
// The group that may open the device (dialout on Debian) and the user of this run.
QString NoPermissionOn(const QString& portName, const QString& device) {
    // The fallback when the device cannot be examined, its group has no name, or it belongs to
    // group 0, which no operator should be told to join.
    QString group = QStringLiteral("dialout");
    struct stat facts {};
    if (::stat(QFile::encodeName(device).constData(), &facts) == 0) {
        if (const struct group* g = ::getgrgid(facts.st_gid); g && facts.st_gid != 0)
            group = QString::fromLocal8Bit(g->gr_name);
    }
    // The effective user is the one the system judges when a device is opened. Without an account
    // entry the USER variable has to do.
    const struct passwd* user = ::getpwuid(::geteuid());
    return NoPermissionReason(
        portName, device, group,
        user ? QString::fromLocal8Bit(user->pw_name) : qEnvironmentVariable("USER"));
}
#endif

}  // namespace

QString NoPermissionReason(const QString& portName, const QString& device, const QString& group,
                           const QString& user) {
    return portName + QStringLiteral(" 沒有使用權限 (") + device + QStringLiteral("): 使用者 ") +
           user + QStringLiteral(" 不在 ") + group +
           QStringLiteral(" 群組。請在終端機執行 sudo usermod -aG ") + group + u' ' + user +
           QStringLiteral(", 然後登出再登入。");
}

QString PortStandIn(const QString& portName) {
#ifdef Q_OS_WIN
    // Windows reserves names like COM1 in every folder, so the file needs a longer one.
    return QStringLiteral("ports/") + portName + QStringLiteral("-port");
#else
    return QStringLiteral("ports/") + portName;
#endif
}

QString DevicePath(const QString& portName) {
    const QString local = AppFolder() + PortStandIn(portName);
    const QFileInfo info(local);
    // exists() follows a link and is false when its target is missing. The second test keeps such
    // a link, so the open fails there instead of reaching the real device.
    if (info.exists() || info.isSymLink()) return info.absoluteFilePath();
    return PlatformDevice(portName);
}

int PortNumberOf(const QString& setting) {
    // The first three characters are skipped unread: COM12 gives 12, and LPT1 gives 1 as well.
    return static_cast<int>(WholeVal(setting.mid(3)));
}

bool IsSerialPrinterName(const QString& setting) {
    for (int n = 1; n <= kComPortCount; ++n) {
        // Compares whole names, so a printer whose name merely starts with COM is not taken for a
        // port.
        if (setting == QStringLiteral("COM%1").arg(n)) return true;
    }
    return false;
}

PortFault CheckComPort(int portNumber) {
    const QString name = QStringLiteral("COM%1").arg(portNumber);
    const QString notThere = name + QStringLiteral(" 不存在, 請檢查裝置是否接好");
    // Caught before a path is made, since 0 would turn into /dev/ttyS-1.
    if (portNumber <= 0) return PortFault{QSerialPort::DeviceNotFoundError, notThere};
    const QString path = DevicePath(name);
    const QString busy = name + QStringLiteral(" 正被其他程式使用, 請先關閉那個程式");
#ifdef Q_OS_UNIX
    // Non-blocking, so that a line without carrier does not hold the open up.
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // Kept at once, because the calls that build the message may change errno.
        const int cause = errno;
        switch (cause) {
            case ENOENT:
            case ENODEV:
            case ENXIO:
                return PortFault{QSerialPort::DeviceNotFoundError,
                                 notThere + QStringLiteral(" (") + path + u')'};
            case EACCES:
            case EPERM:
                return PortFault{QSerialPort::PermissionError, NoPermissionOn(name, path)};
            case EBUSY:
                return PortFault{QSerialPort::PermissionError, busy};
            default:
                return PortFault{QSerialPort::OpenError,
                                 name + QStringLiteral(" 無法開啟 (") +
                                     QString::fromLocal8Bit(::strerror(cause)) + u')'};
        }
    }
    PortFault fault;
    // Ordinary files and other devices can be opened as well, but only a terminal line passes
    // here.
    if (!::isatty(fd)) {
        fault = PortFault{QSerialPort::UnsupportedOperationError,
                          name + QStringLiteral(" 不是序列埠 (") + path + u')'};
    }
#ifdef TIOCGEXCL
    // Serial programs claim a port for themselves; the system still lets root in beside them.
    int exclusive = 0;
    // Asked only while no fault is known. If the system cannot answer, the port counts as usable.
    if (fault.error == 0 && ::ioctl(fd, TIOCGEXCL, &exclusive) == 0 && exclusive)
        fault = PortFault{QSerialPort::PermissionError, busy};
#endif
    ::close(fd);
    return fault;
#else
    // Elsewhere the serial layer opens a port for this program alone.
    QSerialPort port(path);
    // Closed again at once, so that the device code can open it afterwards.
    if (port.open(QIODevice::ReadWrite)) {
        port.close();
        return {};
    }
    switch (port.error()) {
        case QSerialPort::DeviceNotFoundError:
            return PortFault{port.error(), notThere};
        case QSerialPort::PermissionError:
            return PortFault{port.error(), busy};
        default:
            return PortFault{port.error(),
                             name + QStringLiteral(" 無法開啟 (") + port.errorString() + u')'};
    }
#endif
}

int ComPortFault(int portNumber) {
    return CheckComPort(portNumber).error;
}

bool TestComPort(int portNumber) {
    return ComPortFault(portNumber) == QSerialPort::NoError;
}

QList<PortFault> ScanComPorts() {
    QList<PortFault> faults;
    // Faulty ports get an entry too, so the entry at n - 1 belongs to COM n.
    for (int n = 1; n <= kComPortCount; ++n) faults.append(CheckComPort(n));
    return faults;
}

SerialLink::SerialLink() : port_(std::make_unique<QSerialPort>()) {}

SerialLink::~SerialLink() {
    close();
}

bool SerialLink::open(int portNumber, bool raiseDtrRts, QString* error) {
    // A link holds one port at most; opening another, or the same again, first gives up the old
    // one.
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
    // Both lines can be set only on an open port, and RTS only without hardware flow control, so
    // this comes after the settings above.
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
    // write() only puts the bytes into a buffer; the loop below waits until they have left it.
    if (!port_->isOpen() || port_->write(bytes) != bytes.size()) return fail();
    while (port_->bytesToWrite() > 0) {
        // The three seconds apply to each wait, not to the whole text, so a slow printer may take
        // longer as long as bytes keep moving.
        if (!port_->waitForBytesWritten(3000)) return fail();
    }
    return true;
}

bool SerialLink::dsr() const {
    // A closed port counts as a printer that is not ready.
    return port_->isOpen() && port_->pinoutSignals().testFlag(QSerialPort::DataSetReadySignal);
}

int SerialLink::errorNumber() const {
    // Describes the latest operation, so it is to be read before the link is used again.
    return port_->error();
}

void SerialLink::close() {
    // Closing a port that is not open would set an error of its own and hide the one from a failed
    // open.
    if (port_->isOpen()) port_->close();
}

void DevicePause(int milliseconds) {
    // Stops the whole calling thread. The value must not be negative, as the cast would make an
    // enormous wait of it.
    QThread::msleep(static_cast<unsigned long>(milliseconds));
}

bool WriteDeviceFile(const QString& portName, const QByteArray& bytes, QString* error) {
    QFile device(DevicePath(portName));
    // A device is never created: a missing one is a fault, not a new file named like it.
    if (!device.open(QIODevice::WriteOnly | QIODevice::ExistingOnly) ||
        device.write(bytes) != bytes.size() || !device.flush()) {
        // Reached by the first step that fails. The flush counts as one because write() may
        // succeed into the buffer while the device takes nothing.
        if (error) *error = portName + QStringLiteral(" 無法寫入 (") + device.errorString() + u')';
        return false;
    }
    device.close();
    return true;
}
