#pragma once

#include <QtGlobal>
#ifndef Q_OS_WIN
#include <sys/resource.h>
#include <csignal>
#endif

// Ends a test that needs NoSpace where there is none: Wine has no file size limit per process,
// so nothing there makes one program's writes fail as on a full disk.
#ifdef Q_OS_WIN
#define REQUIRE_NO_SPACE() QSKIP("Wine: no per-process file size limit to stand in for a full disk")
#else
#define REQUIRE_NO_SPACE()
#endif

// While it lives, every write of file data by this process fails as on a full disk (the file
// size limit is 0); creating, renaming and removing files still work, as they do on a full disk.
class NoSpace {
  public:
#ifndef Q_OS_WIN
    NoSpace() {
        getrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit none = saved_;
        none.rlim_cur = 0;
        setrlimit(RLIMIT_FSIZE, &none);
    }
    ~NoSpace() {
        setrlimit(RLIMIT_FSIZE, &saved_);
    }
#else
    NoSpace() {}
#endif
    NoSpace(const NoSpace&) = delete;
    NoSpace& operator=(const NoSpace&) = delete;

#ifndef Q_OS_WIN
  private:
    rlimit saved_{};
#endif
};
