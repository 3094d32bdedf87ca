#pragma once
// Tests: a real write failure without a full disk. While the guard lives, no file of this process
// can grow beyond `bytes`: a write past the limit fails with EFBIG, as writes on a full disk fail
// with ENOSPC (the signal the kernel sends along is ignored meanwhile). Keep its scope to the one
// operation under test; the error log and the databases are files of the process too.

#include "ResourceLimit.h"

namespace vantrel {

class FileSizeLimit : public ResourceLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) : ResourceLimit(RLIMIT_FSIZE, bytes) {}
};

} // namespace vantrel
