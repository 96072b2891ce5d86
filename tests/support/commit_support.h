// Makes the file system look to a commit as one that offers less (no
// RENAME_EXCHANGE, no RENAME_NOREPLACE, no flock) or makes it wait less for
// a lock, for a scope.
#pragma once

#include "platform/file_write.h"

namespace izav::test {

class CScopedCommitSupport {
public:
    explicit CScopedCommitSupport(const CommitSupport& support) {
        SetCommitSupportForTesting(support);
    }
    ~CScopedCommitSupport() { SetCommitSupportForTesting({}); }
    CScopedCommitSupport(const CScopedCommitSupport&) = delete; // restores the defaults once
    CScopedCommitSupport& operator=(const CScopedCommitSupport&) = delete;
};

} // namespace izav::test
