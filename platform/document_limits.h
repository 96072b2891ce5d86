// The size limit that ties the translator to the editor: the editor opens no
// configuration document larger than this, so the translator writes none.
#pragma once

#include <cstdint>

namespace izav {

inline constexpr std::uintmax_t kMaxConfigDocumentBytes = std::uintmax_t{256} << 20;

} // namespace izav
