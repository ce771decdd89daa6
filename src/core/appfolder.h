#pragma once

#include <QString>

// Where the books live. The program's own files (help page, status pictures, blank page) come
// from the executable's folder when they are there (build tree, portable copy), else from the
// installed share folder beside it (<prefix>/bin and <prefix>/share/talvorn).
struct AppFolderChoice {
    QString folder;        // the app folder, ending with "/"
    QString programFiles;  // where the program's own files are, ending with "/"; empty if nowhere
};

// --folder when given; else the executable's folder when it is writable and holds the help page;
// else the per-user data folder.
AppFolderChoice ChooseAppFolder(const QString& givenFolder, const QString& executableFolder,
                                const QString& perUserFolder);

// Creates the app folder and its folders, and copies in whichever of the program's own files are
// missing or differ from the installed ones (an upgrade brings a new help page). Empty on
// success, else what failed in the operator's words.
QString FillAppFolder(const AppFolderChoice& choice);
