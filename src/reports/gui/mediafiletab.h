#pragma once

#include <QWidget>

class Context;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;

// The filing window's tab that writes a period's media file for the tax agency.
class MediaFileTab : public QWidget {
    Q_OBJECT
  public:
    explicit MediaFileTab(Context& context, QWidget* parent = nullptr);

  private:
    void pickFolder();
    void writeFile();

    Context& context_;
    QLineEdit* year_ = nullptr;
    QComboBox* period_ = nullptr;
    QComboBox* paperCustoms_ = nullptr;  // how paper zero-rated sales left the country
    QLineEdit* folder_ = nullptr;
    QPlainTextEdit* result_ = nullptr;
};
