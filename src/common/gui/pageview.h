#pragma once

#include <QHash>
#include <QImage>
#include <QTextBrowser>

class QPagedPaintDevice;

// A view of the program's own simple HTML pages (the help and the reports), drawn by Qt's rich
// text. A page is read as UTF-8 when it says so and as code page 950 otherwise; its inline SVG
// pictures are drawn as images, and its "window.print()" button becomes a link that asks the view
// to print.
class PageView : public QTextBrowser {
    Q_OBJECT
  public:
    explicit PageView(QWidget* parent = nullptr);

    // Shows the file, read anew even when it is the one shown. False when it cannot be read.
    bool showFile(const QString& path);
    QString shownFile() const { return shown_; }
    // Lays the page out on the device's pages, as a browser prints it.
    void printTo(QPagedPaintDevice* device) const;

    // The families every page's text is drawn in, the page's own first.
    static QStringList SansFamilies();

  Q_SIGNALS:
    // The page's print button was pressed.
    void printAsked();

  protected:
    QVariant loadResource(int type, const QUrl& name) override;

  private:
    QString pageHtml(const QByteArray& bytes);
    void useSansFace();
    void followLink(const QUrl& link);

    QString shown_;
    QHash<QString, QImage> pictures_;
};
