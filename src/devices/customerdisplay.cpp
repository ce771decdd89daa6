/*
 * Builds the display's byte sequences and sends them as clear, item, total over a link opened and
 * closed for each round.
 */
#include "devices/customerdisplay.h"

#include "common/cp950.h"
#include "devices/ports.h"

namespace {
constexpr int kPauseMs = 200;
constexpr int kTotalField = 20;
}  // namespace

QByteArray DisplayClearBytes() {
    return QByteArray("\x0C\x1F", 2);
}

QByteArray DisplayItemBytes(const QString& itemName) {
    return QByteArray("\r\n") + Cp950Encode(itemName);
}

QByteArray DisplayTotalBytes(const QString& total) {
    const QString field = QString(kTotalField, u' ') + total + QStringLiteral("元");
    // For "150" the padded text is 24 characters, and its last 20 are 16 spaces and "150元". A
    // total too long for the field loses its leading characters.
    return QByteArray("\r\n") + Cp950Encode(field.right(kTotalField));
}

bool ShowOnCustomerDisplay(SerialLink& link, int portNumber, const QString& itemName,
                           const QString& total, QString* error) {
    if (!link.open(portNumber, false, error)) return false;
    DevicePause(kPauseMs);
    // The first failed write skips the later ones, so error keeps its reason, but the close below
    // still runs.
    bool written = link.write(DisplayClearBytes(), error);
    if (written) {
        DevicePause(kPauseMs);
        written = link.write(DisplayItemBytes(itemName), error);
    }
    if (written) {
        DevicePause(kPauseMs);
        written = link.write(DisplayTotalBytes(total), error);
    }
    DevicePause(kPauseMs);
    link.close();
    DevicePause(kPauseMs);
    return written;
}
