#include "einvoice/attention.h"

#include <QStringList>

#include "einvoice/uploadstatus.h"

QString AttentionLine(const UploadReading& reading) {
    QStringList parts;
    if (reading.failed > 0 || reading.late > 0) {
        parts << QStringLiteral("電子發票上傳失敗%1筆, 逾期%2筆, 請開啟上傳狀態處理")
                     .arg(reading.failed)
                     .arg(reading.late);
    }
    parts += reading.reminders;
    return parts.join(QStringLiteral("; "));
}
