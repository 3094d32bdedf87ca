#pragma once
// Tests: real failures of opens and writes without a full disk or a locked-down folder, which root,
// for whom permission bits mean nothing, meets as well. While the guard lives, one resource limit
// of the process is lowered: a write past RLIMIT_FSIZE fails with EFBIG (the signal the kernel sends
// along is ignored meanwhile), an open beyond RLIMIT_NOFILE with EMFILE. Keep its scope to the one
// operation under test; the error log and the databases are files of the process too.
// Header-only and free of platform/, so that the shared library's tests can use it.

#include <csignal>
#include <sys/resource.h>

namespace vantrel {

class ResourceLimit {
public:
    ResourceLimit(int resource, rlim_t value) : resource_(resource)
    {
        getrlimit(resource_, &old_);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = old_;
        lowered.rlim_cur = value;
        setrlimit(resource_, &lowered);
    }
    ~ResourceLimit()
    {
        setrlimit(resource_, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }
    ResourceLimit(const ResourceLimit&) = delete;
    ResourceLimit& operator=(const ResourceLimit&) = delete;

private:
    int resource_;
    rlimit old_{};
    void (*oldHandler_)(int) = nullptr;
};

} // namespace vantrel
