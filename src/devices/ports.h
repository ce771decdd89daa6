#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>

class QSerialPort;

// The device behind a port name: its stand-in in the app folder when present (a link to a tty,
// a pty, a file or a FIFO), otherwise the platform's own device (/dev/ttyS2 for COM3, /dev/lp0
// for LPT1, /dev/usb/lp0 for USB1; COM3 and LPT1 on Windows).
QString DevicePath(const QString& portName);
// Where a port's stand-in is, relative to the app folder: ports/COM3. Windows takes COM3 and LPT1
// as the devices themselves in any folder, whatever the extension (COM3.txt too), so there it is
// ports/COM3-port.
QString PortStandIn(const QString& portName);
// The port number of a setting such as "COM3": the whole-number value from its fourth character.
int PortNumberOf(const QString& setting);
// The sixteen serial printer names "COM1" ... "COM16".
bool IsSerialPrinterName(const QString& setting);

// Why a serial port cannot be used now: the number of QSerialPort::SerialPortError (0 when it
// can be used) and the reason in the operator's words (empty when it can).
struct PortFault {
    int error = 0;
    QString reason;
};

// Whether COM<portNumber> can be opened read-write for this program alone now. A port another
// program holds for itself counts as busy even where the system would let a privileged user in.
// The port is closed again at once and never waited on.
PortFault CheckComPort(int portNumber);
// The error number of CheckComPort.
int ComPortFault(int portNumber);
// Whether COM<portNumber> can be opened now.
bool TestComPort(int portNumber);
// The highest serial port number the program offers.
constexpr int kComPortCount = 16;
// CheckComPort for each of COM1 ... COM16, COM1 first.
QList<PortFault> ScanComPorts();

// The reason for a device the user may not open: on Linux, the group that may (dialout) and the
// command that lets the user in.
QString NoPermissionReason(const QString& portName, const QString& device, const QString& group,
                           const QString& user);

// One serial port opened 9600,n,8,1 for the length of one device conversation.
class SerialLink {
  public:
    SerialLink();
    ~SerialLink();
    SerialLink(const SerialLink&) = delete;
    SerialLink& operator=(const SerialLink&) = delete;

    // Opens COM<number>; DTR and RTS raised when asked. On failure gives the reason in the
    // operator's words.
    bool open(int portNumber, bool raiseDtrRts, QString* error);
    bool isOpen() const;
    // Writes all bytes and waits until they have left; false with the reason on failure.
    bool write(const QByteArray& bytes, QString* error);
    bool dsr() const;
    void close();
    // The last fault of the port as a number of QSerialPort::SerialPortError.
    int errorNumber() const;

  private:
    std::unique_ptr<QSerialPort> port_;
    QString name_;
};

// A device's pause: blocks the calling thread (the device thread) on a monotonic clock and runs
// no window events.
void DevicePause(int milliseconds);

// Writes bytes to a device file such as LPT1; false with the reason on failure.
bool WriteDeviceFile(const QString& portName, const QByteArray& bytes, QString* error);
