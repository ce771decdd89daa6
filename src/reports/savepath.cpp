/*
 * Settles the path of a file to be saved: the folder of the last answer seeds the next question,
 * and a replaceable chooser can stand in for the dialog.
 */
#include "reports/savepath.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

#include "common/messagebox.h"

namespace {

SavePathChooser& Seam() {
    static SavePathChooser chooser;
    return chooser;
}

QString& LastFolder() {
    // The lambda runs once, on first use, and creates the documents folder if it is absent.
    static QString folder = [] {
        const QString documents =
            QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        QDir().mkpath(documents);
        return documents;
    }();
    return folder;
}

}  // namespace

void SetSavePathChooser(SavePathChooser chooser) {
    Seam() = std::move(chooser);
}

QString AskSavePath(QWidget* owner, const QString& title, const QString& suggestedName,
                    const QString& filter, const QString& suffix) {
    const QString suggested = QDir(LastFolder()).filePath(suggestedName);
    // The overwrite question is asked below, in the program's words.
    QString path = Seam() ? Seam()(owner, suggested)
                          : QFileDialog::getSaveFileName(owner, title, suggested, filter, nullptr,
                                                         QFileDialog::DontConfirmOverwrite);
    if (path.isEmpty()) return {};
    // The suffix goes on before the existence test, so an answer of "a" with ".txt" asks about
    // "a.txt".
    if (!path.endsWith(suffix, Qt::CaseInsensitive)) path += suffix;
    // The folder is kept even if the operator then declines to replace the file.
    LastFolder() = QFileInfo(path).absolutePath();
    if (QFileInfo::exists(path) &&
        !MessageBox::ask(owner,
                         QDir::toNativeSeparators(path) + QStringLiteral(" 已經存在, 要取代嗎?"),
                         QStringLiteral("警告"))) {
        return {};
    }
    return path;
}
