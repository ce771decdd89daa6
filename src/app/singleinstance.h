#pragma once

#include <QLockFile>
#include <QString>

// The running-instance guard: a lock file in the app folder, held for the whole run. A lock left
// behind by a crashed run is taken over.
class SingleInstance {
  public:
    explicit SingleInstance(const QString& lockPath);
    // False only when another running instance holds the lock.
    bool isFirst() const { return first_; }

  private:
    QLockFile lock_;
    bool first_ = true;
};
