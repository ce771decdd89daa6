#include "common/gui/filechooser.h"

#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>

#include "common/textfile.h"

namespace FileChooser {

namespace {

Answer& Seam() {
    static Answer answer;
    return answer;
}

QString Documents() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QDir().mkpath(folder);
    return folder;
}

}  // namespace

QString open(QWidget* owner, const QString& title, const QString& filter) {
    if (Seam()) return Seam()(Kind::Open, {});
    return QFileDialog::getOpenFileName(owner, title, Documents(), filter);
}

QString save(QWidget* owner, const QString& title, const QString& suggestedName,
             const QString& filter) {
    if (Seam()) return Seam()(Kind::Save, suggestedName);
    return QFileDialog::getSaveFileName(owner, title, Documents() + u'/' + suggestedName, filter);
}

QString folder(QWidget* owner) {
    if (Seam()) return Seam()(Kind::Folder, {});
    return WithTrailingSeparator(QFileDialog::getExistingDirectory(
        owner, QStringLiteral("開啟資料夾: "), QString(), QFileDialog::ShowDirsOnly));
}

void setAnswer(Answer answer) {
    Seam() = std::move(answer);
}

}  // namespace FileChooser
