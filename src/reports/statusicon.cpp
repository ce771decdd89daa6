#include "reports/statusicon.h"

#include <QHash>
#include <QPixmap>

#include "core/program.h"

QIcon StatusIcon(const QString& status) {
    // Lists of many rows ask for the same few pictures again and again.
    static QHash<QString, QIcon> icons;
    const QString path = AppFolder() + status + QStringLiteral(".BMP");
    auto found = icons.constFind(path);
    if (found != icons.constEnd()) return *found;
    const QPixmap picture(path);
    const QIcon icon = picture.isNull() ? QIcon() : QIcon(picture);
    icons.insert(path, icon);
    return icon;
}
