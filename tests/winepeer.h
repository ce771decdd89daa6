#pragma once

#include <QtGlobal>
#ifdef Q_OS_WIN
#include <windows.h>
// The system's MessageBox macro would rename the program's own class.
#undef MessageBox
#include <QString>

// Under Wine, scripts/windows-test.sh pins COM1 ... COM8 to one end of socat pty pairs and
// COM41 ... COM48 to the other ends (TALVORN_WINE_PEERS). The far end of such a port, opened
// for plain reads that return after 20 ms (the serial layer's overlapped reads never complete
// there), with the bytes a former test left dropped; INVALID_HANDLE_VALUE when there is none.
inline HANDLE OpenWinePeer(const QString& port) {
    const int number = port.mid(3).toInt();
    if (!qEnvironmentVariableIsSet("TALVORN_WINE_PEERS") || number < 1 || number > 8) {
        return INVALID_HANDLE_VALUE;
    }
    const std::wstring peer = QStringLiteral("\\\\.\\COM%1").arg(number + 40).toStdWString();
    const HANDLE handle = CreateFileW(peer.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                      OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return handle;
    COMMTIMEOUTS timeouts{};
    timeouts.ReadIntervalTimeout = MAXDWORD;
    timeouts.ReadTotalTimeoutMultiplier = MAXDWORD;
    timeouts.ReadTotalTimeoutConstant = 20;
    SetCommTimeouts(handle, &timeouts);
    PurgeComm(handle, PURGE_RXCLEAR);
    char buffer[4096];
    DWORD n = 0;
    while (ReadFile(handle, buffer, sizeof buffer, &n, nullptr) && n > 0) {
    }
    return handle;
}
#endif
