#pragma once

#include <QString>
#include <functional>

class QWidget;

// Asks where to save a file the program makes, offering the name in the folder of the last one
// saved this run (at first the documents folder), and adds the suffix when the name lacks it; an
// existing file is replaced only when the operator says so. Empty when cancelled.
QString AskSavePath(QWidget* owner, const QString& title, const QString& suggestedName,
                    const QString& filter, const QString& suffix);

// Test seam: answers the save dialog in its place (empty text cancels); an empty chooser brings
// the dialog back.
using SavePathChooser = std::function<QString(QWidget* owner, const QString& suggestedPath)>;
void SetSavePathChooser(SavePathChooser chooser);
