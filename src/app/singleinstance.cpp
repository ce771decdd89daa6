#include "app/singleinstance.h"

SingleInstance::SingleInstance(const QString& lockPath) : lock_(lockPath) {
    // Only a live process counts: a long first run must not make its lock look stale by age.
    lock_.setStaleLockTime(0);
    // A lock that cannot be written at all (read-only folder) detects nothing; the run goes on.
    first_ = lock_.tryLock(0) || lock_.error() != QLockFile::LockFailedError;
}
