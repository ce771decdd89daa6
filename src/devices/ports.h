#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>

class QSerialPort;

// The device behind a port name: ports/<name> in the app folder when present (a link to a tty,
// a pty, a file or a FIFO), otherwise the platform's own device (/dev/ttyS2 for COM3, /dev/lp0
// for LPT1).
QString DevicePath(const QString& portName);
// The port number of a setting such as "COM3": the whole-number value from its fourth character.
int PortNumberOf(const QString& setting);
// The sixteen serial printer names "COM1" ... "COM16".
bool IsSerialPrinterName(const QString& setting);

// Why COM<portNumber> cannot be opened read-write for this program alone now, as a number of
// QSerialPort::SerialPortError; 0 when it can. A port another program holds for itself counts
// as busy even where the system would let a privileged user in. The port is closed again at
// once and never waited on.
int ComPortFault(int portNumber);
// Whether COM<portNumber> can be opened now.
bool TestComPort(int portNumber);
// The highest serial port number the program offers.
constexpr int kComPortCount = 16;
// Whether each of COM1 ... COM16 can be opened now, COM1 first.
QList<bool> ScanComPorts();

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

// Writes bytes to a device file such as LPT1; false with the reason on failure.
bool WriteDeviceFile(const QString& portName, const QByteArray& bytes, QString* error);
