/*
 * Saves the settings for a window and shows the reason in a message box on failure.
 */
#include "core/gui/settingsprompts.h"

#include "common/gui/messagebox.h"
#include "core/settings.h"

bool SaveSettingsTelling(QWidget* parent) {
    QString failure;
    if (SaveSettings(&failure)) return true;
    MessageBox::inform(parent, failure);
    return false;
}
