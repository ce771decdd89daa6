#pragma once

#include <QWidget>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;

// The filing window's tab that writes a period's media file for the tax agency.
class MediaFileTab : public QWidget {
    Q_OBJECT
  public:
    explicit MediaFileTab(QWidget* parent = nullptr);

  private:
    void pickFolder();
    void writeFile();

    QLineEdit* year_ = nullptr;
    QComboBox* period_ = nullptr;
    QComboBox* paperCustoms_ = nullptr;  // how paper zero-rated sales left the country
    QLineEdit* folder_ = nullptr;
    QPlainTextEdit* result_ = nullptr;
};
