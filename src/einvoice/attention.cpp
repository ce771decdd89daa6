#include "einvoice/attention.h"

#include "einvoice/uploadstatus.h"

QString AttentionLine(const UploadReading& reading) {
    return reading.reminders.join(QStringLiteral("; "));
}
