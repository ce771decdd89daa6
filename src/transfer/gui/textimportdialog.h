#pragma once

#include <QDialog>

class Context;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTreeWidgetItem;
class ReportList;

// Form9: imports invoice text files of a folder into the pending-print queue, and lists and
// deletes queue rows.
class TextImportDialog : public QDialog {
    Q_OBJECT
  public:
    explicit TextImportDialog(Context& context, QWidget* parent = nullptr);

    // The key of a file row's icon: "空白", "成功" or "失敗".
    static QString fileState(const QTreeWidgetItem* item);

    void done(int result) override;

  private:
    void buildFilePart();
    void buildQueuePart();
    void showInstructions();
    void chooseFolder();
    void listFiles();
    QString filePath(const QString& name) const;
    void setAllChecks(Qt::CheckState (*next)(Qt::CheckState), const QString& message);
    void showCheckedCount();
    void preview();
    void importFiles();
    void listQueue();
    void deleteQueueRow();
    void deleteWholeQueue();

    Context& context_;
    QLineEdit* folder_ = nullptr;        // Text10
    ReportList* files_ = nullptr;        // ListView5
    QLineEdit* fileCount_ = nullptr;     // Text1
    QLineEdit* checkedCount_ = nullptr;  // Text2
    QPlainTextEdit* preview_ = nullptr;  // Text7
    ReportList* queue_ = nullptr;        // ListView4
    QLineEdit* queueCount_ = nullptr;    // Text22
    QPushButton* listQueue_ = nullptr;   // Command1
};
