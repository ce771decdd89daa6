#include "core/gui/settingsprompts.h"

#include <QFileDialog>

#include "common/gui/messagebox.h"
#include "core/settings.h"

bool SaveSettingsTelling(QWidget* parent) {
    QString failure;
    if (SaveSettings(&failure)) return true;
    MessageBox::inform(parent, failure);
    return false;
}

QString PickFolder(QWidget* owner) {
    const QString folder = QFileDialog::getExistingDirectory(owner, QStringLiteral("開啟資料夾: "),
                                                             QString(), QFileDialog::ShowDirsOnly);
    return WithTrailingSeparator(folder);
}
