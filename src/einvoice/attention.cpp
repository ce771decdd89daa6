/*
 * Joins the failed and late counts, then the reminders, into one line; 2 failed and 1 late give
 * "電子發票上傳失敗2筆, 逾期1筆 (請看上傳狀態)", and nothing to tell gives an empty string.
 */
#include "einvoice/attention.h"

#include <QStringList>

#include "einvoice/uploadstatus.h"

QString AttentionLine(const UploadReading& reading) {
    QStringList parts;
    QStringList counts;
    if (reading.failed > 0) counts << QStringLiteral("失敗%1筆").arg(reading.failed);
    if (reading.late > 0) counts << QStringLiteral("逾期%1筆").arg(reading.late);
    if (!counts.isEmpty()) {
        parts << QStringLiteral("電子發票上傳") + counts.join(QStringLiteral(", ")) +
                     QStringLiteral(" (請看上傳狀態)");
    }
    parts += reading.reminders;
    return parts.join(QStringLiteral("; "));
}
