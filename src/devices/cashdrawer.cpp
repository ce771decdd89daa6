/*
 * Pulses the drawer over a borrowed serial link; a failed write still goes through the close
 * before its result is returned.
 */
#include "devices/cashdrawer.h"

#include <QByteArray>

#include "devices/ports.h"

bool OpenCashDrawer(SerialLink& link, int portNumber, QString* error) {
    constexpr int kPauseMs = 300;
    if (!link.open(portNumber, false, error)) return false;
    DevicePause(kPauseMs);
    const bool written = link.write(QByteArray(50, '\x40'), error);
    DevicePause(kPauseMs);
    link.close();
    DevicePause(kPauseMs);
    return written;
}
