#pragma once

#include <QString>

class QWidget;

// Saves the settings; when the file cannot be written the operator is told over parent, and
// false is returned.
bool SaveSettingsTelling(QWidget* parent);
