#pragma once

#include <QDate>
#include <QObject>
#include <QSet>
#include <QTimer>

#include "einvoice/uploadstatus.h"

class Context;
class QThread;

// Reads where the messages stand at start, on demand and every few minutes, on a thread of its
// own so the screen never waits for the folders; the books are read before the thread starts.
// Saved e-invoice settings start a reading of the folders they name.
class UploadWatcher : public QObject {
    Q_OBJECT

  public:
    static constexpr int kIntervalMinutes = 5;

    explicit UploadWatcher(Context& context, QObject* parent = nullptr);
    ~UploadWatcher() override;

    // Starts a reading; a request while one runs is served by one more reading after it.
    void refresh();
    bool reading() const { return thread_ != nullptr; }
    // The latest reading, for the windows that show it; empty before the first. It stays at this
    // address while the watcher lives, the next reading replacing it in place.
    const UploadReading& latest() const { return latest_; }

  Q_SIGNALS:
    // A reading ended; latest() holds it.
    void updated();
    // The first reading of the run found something the operator must deal with (AttentionLine).
    void needsAttention(const QString& text);

  private:
    void finish(const UploadReading& reading);

    Context& context_;
    UploadReading latest_;
    QThread* thread_ = nullptr;
    bool again_ = false;
    QTimer timer_;
    QDate summarised_;
    QSet<QString> reportedProblems_;
    bool attentionShown_ = false;
};
