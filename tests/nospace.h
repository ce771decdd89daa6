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
// With room, a file takes that many bytes and no more: a write that crosses the mark is cut
// short there, as on a disk that fills in the middle of a write.
class NoSpace {
  public:
#ifndef Q_OS_WIN
    explicit NoSpace(rlim_t room = 0) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit none = saved_;
        none.rlim_cur = room;
        setrlimit(RLIMIT_FSIZE, &none);
    }
    ~NoSpace() {
        setrlimit(RLIMIT_FSIZE, &saved_);
    }
#else
    explicit NoSpace(qint64 room = 0) {
        Q_UNUSED(room);
    }
#endif
    NoSpace(const NoSpace&) = delete;
    NoSpace& operator=(const NoSpace&) = delete;

#ifndef Q_OS_WIN
  private:
    rlimit saved_{};
#endif
};
