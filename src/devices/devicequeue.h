#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <utility>

class SerialLink;

// The serial links the device thread keeps: the display port control, which the cash drawer
// shares, and the serial printer's port control.
struct DeviceLinks {
    SerialLink& display;
    SerialLink& printer;
};

// One device thread and its queue: the serial conversations with their pauses run there, one
// after the other in the order they were queued, and report back on the thread that owns the
// queue. No window waits for them, and no window event runs inside them.
class DeviceQueue : public QObject {
    Q_OBJECT
  public:
    explicit DeviceQueue(QObject* parent = nullptr);
    // Lets the running conversation end; those not yet started are dropped, and nothing reports
    // back any more.
    ~DeviceQueue() override;
    DeviceQueue(const DeviceQueue&) = delete;
    DeviceQueue& operator=(const DeviceQueue&) = delete;

    // Shows the item and the total on the customer display at COM<portNumber> after what is
    // queued before; a text still waiting to be sent is replaced by the newer one. Each round
    // ends with displayShown.
    void showOnCustomerDisplay(int portNumber, const QString& itemName, const QString& total);

    // Runs job(DeviceLinks&) on the device thread after what is queued before, then done with
    // its result on this queue's thread. The job takes values, never the caller's objects.
    template <class Job, class Done>
    void run(Job job, Done done) {
        post([job = std::move(job), done = std::move(done)](DeviceLinks& links) mutable {
            return std::function<void()>(
                [result = job(links), done = std::move(done)]() mutable { done(result); });
        });
    }

  Q_SIGNALS:
    // A display round has ended: the item's name when it was shown, else the reason.
    void displayShown(const QString& nameOrReason);

  private:
    using Conversation = std::function<std::function<void()>(DeviceLinks&)>;
    void post(Conversation conversation);

    class Thread;
    std::unique_ptr<Thread> thread_;
};
