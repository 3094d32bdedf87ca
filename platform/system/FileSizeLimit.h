#pragma once
// Tests: a real write failure without a full disk. While the guard lives, no file of this process
// can grow beyond `bytes`: a write past the limit fails with EFBIG, as writes on a full disk fail
// with ENOSPC (the signal the kernel sends along is ignored meanwhile). Keep its scope to the one
// operation under test; the error log and the databases are files of the process too.

#include <csignal>
#include <sys/resource.h>

namespace vantrel {

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &old_);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = old_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit old_{};
    void (*oldHandler_)(int) = nullptr;
};

} // namespace vantrel
