#pragma once

#include <QDialog>
#include <QStringList>

class QPushButton;
class ReportList;

// The names of the files in the log folder whose extension is "log" in any letter case,
// ascending by name.
QStringList LogFileNames();
// The non-empty lines of a log file in file order, decoded from code page 950.
QStringList LogFileLines(const QString& filePath);

// The log viewer (Form16): lists the log files, shows one, deletes one.
class LogViewer : public QDialog {
    Q_OBJECT
  public:
    explicit LogViewer(QWidget* owner);

    // "列出": the log files, newest first, the top one selected.
    void listFiles();
    // Double-click on the file list: the selected file's lines in the content list.
    void showSelectedFile();
    // "刪除": deletes the selected file after the question.
    void deleteSelectedFile();

  private:
    QString selectedFilePath() const;

    QPushButton* listButton_;
    QPushButton* deleteButton_;
    ReportList* files_;
    ReportList* content_;
};
