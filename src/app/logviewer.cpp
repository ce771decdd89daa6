/*
 * Lets the operator list the log files, read one and delete one. The left list holds bare file
 * names, and the selected row is turned back into a path whenever a file is shown or deleted. The
 * list is filled when the operator presses the list button, not when the window opens.
 */
#include "app/logviewer.h"

#include <QDir>
#include <QFile>
#include <QPushButton>

#include "common/cp950.h"
#include "common/gui/messagebox.h"
#include "common/gui/reportlist.h"
#include "common/gui/twips.h"
#include "common/textfile.h"
#include "common/wait.h"
#include "core/activitylog.h"

QStringList LogFileNames() {
    QStringList names;
    // Sorted by name so that the newest date ends on top once each is inserted at the top.
    const QFileInfoList files = QDir(LogFolder()).entryInfoList(QDir::Files, QDir::Name);
    for (const QFileInfo& file : files) {
        // The suffix is what follows the last dot, so "a.LOG" is listed and "a.log.bak" is not.
        if (file.suffix().compare(QLatin1String("log"), Qt::CaseInsensitive) == 0) {
            names << file.fileName();
        }
    }
    return names;
}

// A file that cannot be opened gives an empty list, just like an empty file. Empty lines are
// dropped; lines of spaces stay.
QStringList LogFileLines(const QString& filePath) {
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QStringList lines = SplitLines(Cp950Decode(file.readAll()));
    lines.removeAll(QString());
    return lines;
}

LogViewer::LogViewer(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                         Qt::MSWindowsFixedSizeDialogHint),
      listButton_(new QPushButton(QStringLiteral("列出"), this)),
      deleteButton_(new QPushButton(QStringLiteral("刪除"), this)),
      files_(new ReportList(this)),
      content_(new ReportList(this)) {
    setObjectName(QStringLiteral("Form16"));
    setWindowTitle(QStringLiteral("查看日誌"));
    setFixedSize(Twips(10995), Twips(9315));
    // QDialog centres itself on its owner when shown.

    listButton_->setObjectName(QStringLiteral("Command1"));
    deleteButton_->setObjectName(QStringLiteral("Command2"));
    files_->setObjectName(QStringLiteral("ListView1"));
    content_->setObjectName(QStringLiteral("ListView2"));
    files_->setColumns({{QStringLiteral("日誌列表"), 1500}});
    content_->setColumns({{QStringLiteral("內容"), 8700}});

    PlaceTwips(listButton_, 120, 120, 870, 375);
    PlaceTwips(deleteButton_, 1050, 120, 870, 375);
    PlaceTwips(files_, 120, 600, 1800, 9315 - 720);
    PlaceTwips(content_, 2040, 120, 10995 - 2160, 9315 - 240);

    connect(listButton_, &QPushButton::clicked, this, &LogViewer::listFiles);
    connect(deleteButton_, &QPushButton::clicked, this, &LogViewer::deleteSelectedFile);
    connect(files_, &ReportList::rowDoubleClicked, this, &LogViewer::showSelectedFile);
}

QString LogViewer::selectedFilePath() const {
    const int row = files_->selectedRow();
    // No selected row gives an empty path, which both callers take as nothing to do.
    return row < 0 ? QString() : LogFolder() + u'/' + files_->text(row, 0);
}

void LogViewer::listFiles() {
    BusyCursor busy;
    files_->beginRefill();
    // Inserting at the top reverses the order: a, b, c ends as c, b, a.
    for (const QString& name : LogFileNames()) files_->insertRowAtTop({name});
}

void LogViewer::showSelectedFile() {
    const QString path = selectedFilePath();
    // The file may have gone since it was listed; the text shown before then stays.
    if (path.isEmpty() || !QFileInfo(path).isFile()) return;
    content_->beginRefill();
    // Hidden while filling, so a long log is not redrawn row by row. The inner block ends the busy
    // cursor before the list reappears.
    content_->hide();
    {
        BusyCursor busy;
        for (const QString& line : LogFileLines(path)) content_->addRow({line});
    }
    content_->show();
}

void LogViewer::deleteSelectedFile() {
    const QString path = selectedFilePath();
    if (path.isEmpty()) return;
    const QString name = QFileInfo(path).fileName();
    if (!MessageBox::ask(this,
                         QStringLiteral("這樣會刪除記錄檔, 而且無法復原, 確定要刪除 [") + name +
                             QStringLiteral("] 嗎?"),
                         QStringLiteral("警告"))) {
        return;
    }
    QFile file(path);
    // A file already gone counts as deleted, so its row goes too. If removal fails, the row stays,
    // in keeping with the file still on disk.
    if (file.exists() && !file.remove()) {
        MessageBox::inform(this, QStringLiteral("無法刪除記錄檔 [") + name + QStringLiteral("]: ") +
                                     file.errorString());
        return;
    }
    files_->removeSelectedRow();
}
