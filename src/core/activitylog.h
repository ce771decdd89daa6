#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

// The day's activity log: one line per action in log/<TodayRoc>.log, some of them also on the
// invoice screen's log box, which listens to `shown`.
class ActivityLog : public QObject {
    Q_OBJECT
  public:
    explicit ActivityLog(QObject* parent = nullptr);

    // The till as every line names it: empty for a till with its own database file and no name.
    void setTill(const QString& tillInLog);
    // The track and number of the invoice on the invoice screen, carried by every line.
    void setInvoiceLabel(const QString& label);
    const QString& invoiceLabel() const { return invoiceLabel_; }
    const QString& lastLine() const { return lastLine_; }

    // Writes one line; with alsoOnScreen the line is also shown. The first line that cannot be
    // written is followed on screen by one line that says so.
    void write(const QString& message, bool alsoOnScreen = false);
    // A repair made at start (a message delivered or set aside, a restore finished): logged as any
    // line, and shown once on the screen's log box, at once or when a screen starts watching.
    void writeStartRepair(const QString& message);
    // A screen starts or stops showing the lines: a new one is told of an unwritable log again,
    // and shown the repairs made at start not yet shown.
    void setWatched(bool watched);

  Q_SIGNALS:
    void shown(const QString& line);

  private:
    QString lineOf(const QString& message) const;

    QString till_;
    QString invoiceLabel_;
    QString lastLine_;
    QStringList unshownRepairs_;
    bool watched_ = false;
    bool faultTold_ = false;
};

// The day's log file: log/<TodayRoc>.log in the app folder.
QString LogFilePath();
QString LogFolder();

// Log box upkeep: over 8192 characters keeps the last 4096.
QString TrimmedLogBoxText(const QString& text);
