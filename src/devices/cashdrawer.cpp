/*
 * Sends one fixed write to the drawer and closes the link even when that write failed, so the port
 * is left free either way.
 */
#include "devices/cashdrawer.h"

#include <QByteArray>

#include "common/wait.h"
#include "devices/ports.h"

bool OpenCashDrawer(SerialLink& link, int portNumber, QString* error) {
    constexpr int kPauseMs = 300;
    if (!link.open(portNumber, false, error)) return false;
    WaitLettingEventsRun(kPauseMs);
    const bool written = link.write(QByteArray(50, '\x40'), error);
    WaitLettingEventsRun(kPauseMs);
    link.close();
    WaitLettingEventsRun(kPauseMs);
    return written;
}
