#pragma once

#include <QString>

class QWidget;

// Where to save a file the program makes: the operator's choice in the save dialog
// (FileChooser::save), with the suffix added when the typed name lacks it. The dialog asked about
// replacing the name as typed; a file of the name with the suffix added is replaced only when
// the operator says so. Empty when cancelled.
QString ChooseSavePath(QWidget* owner, const QString& title, const QString& suggestedName,
                       const QString& filter, const QString& suffix);
