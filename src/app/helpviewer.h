#pragma once

#include <QDialog>

class QWebEngineView;

// The help viewer (Form3): the help page beside the executable in an embedded browser. The web
// engine starts only when the viewer is first opened.
class HelpViewer : public QDialog {
    Q_OBJECT
  public:
    explicit HelpViewer(QWidget* owner);

    QWebEngineView* view() const { return view_; }

  private:
    QWebEngineView* view_;
};
