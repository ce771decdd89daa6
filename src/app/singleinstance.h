#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>

class QWidget;

// The running-instance guard: a lock file in the app folder, held for the whole run. A lock left
// behind by a crashed run is taken over. The run that holds the lock listens on a local socket
// named after the lock, so that a later start can ask it to come to the front.
class SingleInstance : public QObject {
    Q_OBJECT
  public:
    explicit SingleInstance(const QString& lockPath);
    // False only when another running instance holds the lock.
    bool isFirst() const { return first_; }
    // Why this first run holds no lock (a stale lock that could not be renewed), for the log box;
    // empty when it holds one.
    QString note() const { return note_; }
    // From a later start: asks the running instance to show its window. False when it could not
    // be reached (it is ending, or it is a run that does not listen).
    bool askRunningToShow() const;

  Q_SIGNALS:
    // A later start asked this run to show its window.
    void showRequested();

  private:
    void listen();

    QLockFile lock_;
    QString serverName_;
    QLocalServer server_;
    bool first_ = true;
    QString note_;
};

// Shows the window restored and in front, or the dialog open over it, which is the one that waits
// for the operator.
void BringToFront(QWidget* window);
