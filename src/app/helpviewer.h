#pragma once

#include <QDialog>

class PageView;

// The help viewer (Form3): the help page beside the executable.
class HelpViewer : public QDialog {
    Q_OBJECT
  public:
    explicit HelpViewer(QWidget* owner);

    PageView* view() const { return view_; }

  private:
    PageView* view_;
};
