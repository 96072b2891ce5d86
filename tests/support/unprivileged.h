// Lets a test run as root meet a read-only folder as a user does: for its
// scope, the calling thread works without the rights that let root write,
// search or change the mode of any file (CAP_DAC_OVERRIDE,
// CAP_DAC_READ_SEARCH, CAP_FOWNER). Threads started within the scope start
// without them too. A process without those rights is left as it is.
#pragma once

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace izav::test {

class CScopedUnprivileged {
public:
    CScopedUnprivileged() {
        if (::syscall(SYS_capget, &m_header, m_saved) != 0)
            return;
        __user_cap_data_struct lowered[2] = {m_saved[0], m_saved[1]};
        lowered[0].effective &=
            ~(Bit(CAP_DAC_OVERRIDE) | Bit(CAP_DAC_READ_SEARCH) | Bit(CAP_FOWNER));
        m_lowered = ::syscall(SYS_capset, &m_header, lowered) == 0;
    }
    ~CScopedUnprivileged() {
        if (m_lowered)
            ::syscall(SYS_capset, &m_header, m_saved);
    }
    CScopedUnprivileged(const CScopedUnprivileged&) = delete; // restores the thread's rights once
    CScopedUnprivileged& operator=(const CScopedUnprivileged&) = delete;

private:
    static constexpr __u32 Bit(int capability) { return __u32{1} << capability; }

    __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_saved[2] = {};
    bool m_lowered = false;
};

} // namespace izav::test
