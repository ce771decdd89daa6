#pragma once

#include <QByteArray>
#include <QString>
#include <initializer_list>

// The command set's lead bytes, and a command written as its bytes.
namespace EscPos {
inline constexpr char kDle = 0x10;
inline constexpr char kEot = 0x04;
inline constexpr char kEsc = 0x1b;
inline constexpr char kFs = 0x1c;
inline constexpr char kGs = 0x1d;
QByteArray Bytes(std::initializer_list<char> bytes);
}  // namespace EscPos

// How a receipt printer is reached: a serial port (COM1 ... COM16), a USB printer device (USB1 ...
// USB9, written as a device file) or the network (host:port, raw printing as on port 9100).
enum class ReceiptLink { Serial, Usb, Network };

struct ReceiptPrinterPlace {
    ReceiptLink link = ReceiptLink::Serial;
    QString port;  // "COM3", "USB1" or "192.168.1.50:9100"
    int baud = 9600;
    // Whether the printer is asked for its real-time status before a job; a printer that cannot
    // answer (a device file written one way) is not asked.
    bool askStatus = true;
    // How long an asked printer may take to answer, and a network printer to accept.
    int answerMs = 2000;
};

// The highest USB printer number offered.
constexpr int kUsbPrinterCount = 9;
bool IsUsbPrinterName(const QString& port);
// "host:port" with a port of 1..65535; the host is given back.
bool IsNetworkPrinterAddress(const QString& address, QString* host = nullptr,
                             quint16* port = nullptr);

// What the printer says of itself in its three status bytes.
struct ReceiptStatus {
    bool offline = false;
    bool coverOpen = false;
    bool paperOut = false;
    bool fault = false;  // the cutter or another error that stops printing
};
// The status read from the answers to the printer-status, offline-cause and paper-sensor
// requests; false when a byte is not a status byte.
bool ReadReceiptStatus(char printer, char offlineCause, char paper, ReceiptStatus* status);
// What keeps the printer from printing, in the operator's words; empty when it can print.
QString ReceiptStatusProblem(const ReceiptStatus& status);

// The real-time status request for one of the three bytes (1 printer, 2 offline cause, 4 paper).
QByteArray ReceiptStatusRequest(int which);
// The pulse that opens a drawer wired to the printer's drawer socket (pin 2).
QByteArray ReceiptDrawerPulse();

// One job: opens the printer, asks its status when the place says so and refuses to print on a
// problem, writes all bytes and closes. Every wait is bounded and runs no events. False with
// the reason in the operator's words; nothing was sent unless the fault came while writing.
bool SendToReceiptPrinter(const ReceiptPrinterPlace& place, const QByteArray& bytes,
                          QString* error);
