#include "core/appfolder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#ifdef Q_OS_WIN
#include <QTemporaryFile>
#endif

namespace {

QString WithSlash(const QString& folder) {
    const QString clean = QDir::cleanPath(QDir(folder).absolutePath());
    // cleanPath drops a trailing slash except at the root, so "/" must not get a second one.
    return clean.endsWith(u'/') ? clean : clean + u'/';
}

bool HoldsHelpPage(const QString& folder) {
    return QFileInfo(folder + QStringLiteral("help/index.htm")).isFile();
}

bool SameContent(const QString& a, const QString& b) {
    QFile fa(a);
    QFile fb(b);
    // Unequal sizes settle it without reading. A missing target cannot be opened, counts as
    // different and so gets copied.
    if (fa.size() != fb.size()) return false;
    if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly)) return false;
    return fa.readAll() == fb.readAll();
}

// Whether new files can be made in the folder. Windows grants that through the folder's access
// list, which the file attributes Qt looks at do not show (Program Files reads as writable), so
// there a file is made and removed again.
bool TakesNewFiles(const QString& folder) {
#ifdef Q_OS_WIN
    QTemporaryFile probe(folder + QStringLiteral(".write-test-XXXXXX"));
    return probe.open();
#else
    return QFileInfo(folder).isWritable();
#endif
}

// The program's own files below a folder, as paths relative to it.
QStringList ProgramFiles(const QString& folder) {
    QStringList files =
        QDir(folder).entryList({QStringLiteral("*.BMP"), QStringLiteral("*.htm")}, QDir::Files);
    QDirIterator help(folder + QStringLiteral("help"), QDir::Files, QDirIterator::Subdirectories);
    while (help.hasNext()) files << QDir(folder).relativeFilePath(help.next());
    return files;
}

}  // namespace

AppFolderChoice ChooseAppFolder(const QString& givenFolder, const QString& executableFolder,
                                const QString& perUserFolder) {
    const QString exe = WithSlash(executableFolder);
    const QString share = WithSlash(exe + QStringLiteral("../share/talvorn"));
    AppFolderChoice choice;
    choice.programFiles = HoldsHelpPage(exe) ? exe : HoldsHelpPage(share) ? share : QString();
    if (!givenFolder.isEmpty()) {
        choice.folder = WithSlash(givenFolder);
    } else if (HoldsHelpPage(exe) && TakesNewFiles(exe)) {
        choice.folder = exe;
    } else {
        choice.folder = WithSlash(perUserFolder);
    }
    return choice;
}

QString FillAppFolder(const AppFolderChoice& choice) {
    const QString& folder = choice.folder;
    for (const char* sub : {"log", "backup", "HTM", "ports"}) {
        // mkpath creates missing parents too, the app folder itself included, and succeeds when
        // the folder is already there.
        if (!QDir().mkpath(folder + QLatin1String(sub))) {
            return QStringLiteral("無法建立程式資料夾: ") +
                   QDir::toNativeSeparators(folder + QLatin1String(sub));
        }
    }
    // With source and target the same, or no source at all, there is nothing to copy.
    if (choice.programFiles.isEmpty() || choice.programFiles == folder) return {};
    for (const QString& relative : ProgramFiles(choice.programFiles)) {
        const QString from = choice.programFiles + relative;
        const QString to = folder + relative;
        if (SameContent(from, to)) continue;
        QDir().mkpath(QFileInfo(to).absolutePath());
        // QFile::copy does not overwrite, so the old file has to go first.
        QFile::remove(to);
        if (!QFile::copy(from, to)) {
            return QStringLiteral("無法複製程式檔案到 ") + QDir::toNativeSeparators(to);
        }
        // The copy keeps the installed file's read-only mode; the next upgrade must replace it.
        QFile::setPermissions(to, QFile::permissions(to) | QFile::WriteOwner);
    }
    return {};
}
