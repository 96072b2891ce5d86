#include "editor/shell/recovery_file.h"

#include <algorithm>
#include <strings.h>
#include <vector>

#include "editor/model/trace_log.h"
#include "platform/app_paths.h"
#include "platform/message_ids.h"
#include "platform/notifier.h"

namespace fs = std::filesystem;

namespace izav {

fs::path FindRecoveryFile(const fs::path& folder) {
    std::error_code ec;
    // A folder that is a link holds nothing this program wrote: a file there
    // is someone else's, and a recovered document removes its copy.
    if (fs::is_symlink(fs::symlink_status(folder, ec)))
        return {};
    std::vector<fs::path> found;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& p = it->path();
        // symlink_status: a link is never what this run wrote.
        if (!fs::is_regular_file(it->symlink_status(ec)) || ec)
            continue;
        if (::strcasecmp(p.extension().c_str(), ".viz") == 0)
            found.push_back(p);
    }
    if (found.empty())
        return {};
    // The folder's own order is no order at all; the name is.
    return *std::min_element(found.begin(), found.end());
}

RecoveryChoice OfferRecoveryFile(const fs::path& folder,
                                 const std::function<bool(const std::string&)>& reopen) {
    const fs::path file = FindRecoveryFile(folder);
    if (file.empty())
        return RecoveryChoice::NoFile;
    switch (
        Notifier().MessageBox(IDS_RECOVERY_QUESTION, MsgButtons::YesNoCancel, MsgIcon::Warning)) {
    case MsgAnswer::Yes:
        break;
    case MsgAnswer::No:
        CleanUpDir(folder);
        return RecoveryChoice::Discarded;
    default:
        return RecoveryChoice::Kept;
    }
    if (!reopen)
        return RecoveryChoice::AcceptedNoWindow;
    if (!reopen(file.string())) {
        IZAV_TRACE(TRACE_ERROR,
                   "ERROR: the recovery file did not open; it is kept: " + file.string());
        return RecoveryChoice::ReopenFailed;
    }
    // The file stays until the recovered document is saved or closed: a
    // second crash before then must still find it.
    return RecoveryChoice::Reopened;
}

} // namespace izav
