#pragma once

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class ReportList;
class UploadWatcher;

// The messages not yet accepted by the platform, failures first, with a reading on demand; the
// chosen message's reason and file shown whole below the list.
class UploadStatusDialog : public QDialog {
    Q_OBJECT

  public:
    UploadStatusDialog(UploadWatcher* watcher, QWidget* parent = nullptr);

  private:
    void fill();
    void showChosen();

    UploadWatcher* watcher_;
    ReportList* list_ = nullptr;
    QLabel* state_ = nullptr;
    QPlainTextEdit* detail_ = nullptr;
};
