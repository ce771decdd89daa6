/*
 * Asks where to save a file, completes the suffix and asks again when the completed name is
 * already taken.
 */
#include "reports/gui/savepath.h"

#include <QDir>
#include <QFileInfo>

#include "common/gui/filechooser.h"
#include "common/gui/messagebox.h"

QString ChooseSavePath(QWidget* owner, const QString& title, const QString& suggestedName,
                       const QString& filter, const QString& suffix) {
    QString path = FileChooser::save(owner, title, suggestedName, filter);
    // A cancelled dialog and a name already ending in the suffix, in upper or lower case, need
    // nothing more.
    if (path.isEmpty() || path.endsWith(suffix, Qt::CaseInsensitive)) return path;
    path += suffix;
    if (QFileInfo::exists(path) &&
        !MessageBox::ask(owner,
                         QDir::toNativeSeparators(path) + QStringLiteral(" 已經存在, 要取代嗎?"),
                         QStringLiteral("警告"))) {
        return {};
    }
    return path;
}
