#pragma once

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>

class Context;
class QThread;
class QWidget;

// Checks the database file of the context's books before anything writes to it. A restore or a
// copy cut short by a crash is first finished or undone (TidyInterruptedCopies). A damaged file
// is never written to: the operator restores the newest sound copy (the damaged file is kept
// beside it, renamed) or ends the run. A missing file with copies present is restored or started
// empty only when the operator says so. True when the run goes on.
bool CheckBooksAtStart(Context& context, QWidget* owner, const QDateTime& now);
// The first step of CheckBooksAtStart alone: a restore or copy cut short is finished or undone.
// False when it could not be, and the run ends.
bool TidyBooksAtStart(Context& context, QWidget* owner);
// What CheckBooksAtStart does for an existing file whose check found the fault: true when the
// operator restored a sound copy and the run goes on.
bool RestoreDamagedBooks(Context& context, QWidget* owner, const QString& fault,
                         const QDateTime& now);

// Copies of the database made while the program runs, on a thread of their own so the window
// never waits for them, and one after every new box of blank invoices. Each ends with a log line; a
// failure never stops the program.
class BackgroundBackups : public QObject {
    Q_OBJECT
  public:
    explicit BackgroundBackups(Context& context, QObject* parent = nullptr);
    ~BackgroundBackups() override;
    // The copy of the day, unless one was made today already.
    void startDaily();
    // A copy now (after a new box of blank invoices).
    void startNow();
    // Waits for the copies under way and writes their log lines.
    void waitForAll();

  Q_SIGNALS:
    void finished();

  private:
    struct Job;
    void start(std::function<QString()> make);
    void report(Job* job);

    Context& context_;
    QList<Job*> jobs_;
};
