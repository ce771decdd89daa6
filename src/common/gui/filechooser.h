#pragma once

#include <QString>
#include <functional>

class QWidget;

// The file dialogs of the windows that read or write a file the operator names; tests answer
// them through the seam instead.
namespace FileChooser {

enum class Kind { Open, Save, Folder };
// The chosen path, empty when the operator cancelled. A save dialog starts on the suggested
// name in the documents folder and asks before replacing a file.
QString open(QWidget* owner, const QString& title, const QString& filter);
QString save(QWidget* owner, const QString& title, const QString& suggestedName,
             const QString& filter);

// The folder chosen in the folder browser with a trailing separator, empty when cancelled.
QString folder(QWidget* owner);

// Test seam: while set, the function answers every dialog with a path (empty for cancel).
using Answer = std::function<QString(Kind kind, const QString& suggestedName)>;
void setAnswer(Answer answer);

}  // namespace FileChooser
