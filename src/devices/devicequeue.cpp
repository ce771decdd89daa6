/*
 * Runs serial work on one background thread that sleeps until a conversation is queued. Each
 * conversation gets the thread's two links and returns a report, which is posted to the owner's
 * event loop, so that loop must run for results to arrive. The mutex guards the queue, the waiting
 * display text and the stop flag, and is not held while a conversation runs.
 */
#include "devices/devicequeue.h"

#include <QThread>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>

#include "devices/customerdisplay.h"
#include "devices/ports.h"

namespace {

struct DisplayText {
    int portNumber = 0;
    QString itemName;
    QString total;
};

}  // namespace

class DeviceQueue::Thread : public QThread {
  public:
    explicit Thread(DeviceQueue* owner) : owner_(owner) {}

    void post(Conversation conversation) {
        {
            const std::lock_guard lock(mutex_);
            conversations_.push_back(std::move(conversation));
        }
        wake_.notify_one();
    }

    // True when a display round is queued already and now carries the new text.
    bool replaceDisplayText(const DisplayText& text) {
        const std::lock_guard lock(mutex_);
        const bool queued = displayText_.has_value();
        displayText_ = text;
        return queued;
    }

    // Empties the slot as it reads it, so a text arriving from now on queues a round of its own
    // instead of changing the one under way.
    DisplayText takeDisplayText() {
        const std::lock_guard lock(mutex_);
        return std::exchange(displayText_, std::nullopt).value_or(DisplayText{});
    }

    void stop() {
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
            conversations_.clear();
        }
        wake_.notify_one();
        // The thread must have finished before its object is destroyed, so this blocks for the
        // rest of a running conversation, pauses included.
        wait();
    }

  protected:
    void run() override {
        // The ports belong to this thread from their opening to their closing.
        SerialLink display;
        SerialLink printer;
        DeviceLinks links{display, printer};
        for (;;) {
            Conversation next;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [this] { return stopping_ || !conversations_.empty(); });
                // Tested before the queue, so a stop wins over waiting work.
                if (stopping_) return;
                next = std::move(conversations_.front());
                conversations_.pop_front();
            }
            std::function<void()> report = next(links);
            // What the conversation holds is let go here, and what it reports on the owner's
            // thread, never on this one.
            next = nullptr;
            // A queued call runs later in the owner's thread, and Qt discards it if the owner is
            // destroyed first.
            QMetaObject::invokeMethod(owner_, std::move(report), Qt::QueuedConnection);
        }
    }

  private:
    DeviceQueue* owner_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Conversation> conversations_;
    std::optional<DisplayText> displayText_;
    bool stopping_ = false;
};

DeviceQueue::DeviceQueue(QObject* parent)
    : QObject(parent), thread_(std::make_unique<Thread>(this)) {
    thread_->start();
}

DeviceQueue::~DeviceQueue() {
    thread_->stop();
}

void DeviceQueue::post(Conversation conversation) {
    thread_->post(std::move(conversation));
}

void DeviceQueue::showOnCustomerDisplay(int portNumber, const QString& itemName,
                                        const QString& total) {
    // The text is stored before its round is queued, so the round finds it. If items A, B and C
    // arrive while a round waits, that single round shows C and displayShown comes once.
    if (thread_->replaceDisplayText({portNumber, itemName, total})) return;
    post([this](DeviceLinks& links) {
        const DisplayText text = thread_->takeDisplayText();
        QString error;
        const bool shown = ShowOnCustomerDisplay(links.display, text.portNumber, text.itemName,
                                                 text.total, &error);
        return std::function<void()>(
            [this, said = shown ? text.itemName : error] { Q_EMIT displayShown(said); });
    });
}
