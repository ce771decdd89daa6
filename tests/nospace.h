#pragma once

#include <sys/resource.h>
#include <csignal>

// While it lives, every write of file data by this process fails as on a full disk (the file
// size limit is 0); creating, renaming and removing files still work, as they do on a full disk.
class NoSpace {
  public:
    NoSpace() {
        getrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit none = saved_;
        none.rlim_cur = 0;
        setrlimit(RLIMIT_FSIZE, &none);
    }
    ~NoSpace() { setrlimit(RLIMIT_FSIZE, &saved_); }
    NoSpace(const NoSpace&) = delete;
    NoSpace& operator=(const NoSpace&) = delete;

  private:
    rlimit saved_{};
};
