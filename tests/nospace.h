#pragma once

#include <sys/resource.h>
#include <csignal>

// While it lives, every write of file data by this process fails as on a full disk (the file
// size limit is 0); creating, renaming and removing files still work, as they do on a full disk.
// With room, a file takes that many bytes and no more: a write that crosses the mark is cut
// short there, as on a disk that fills in the middle of a write.
class NoSpace {
  public:
    explicit NoSpace(rlim_t room = 0) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit none = saved_;
        none.rlim_cur = room;
        setrlimit(RLIMIT_FSIZE, &none);
    }
    ~NoSpace() { setrlimit(RLIMIT_FSIZE, &saved_); }
    NoSpace(const NoSpace&) = delete;
    NoSpace& operator=(const NoSpace&) = delete;

  private:
    rlimit saved_{};
};
