#pragma once

// Waits the given milliseconds on a monotonic clock while window events keep running.
void WaitLettingEventsRun(int milliseconds);

// Shows the hourglass pointer for as long as it lives.
class BusyCursor {
  public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

  private:
    bool shown_;
};
