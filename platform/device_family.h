// The fixed identifiers of the remote family that every configuration file
// names in its root record: the editor's VIZ writer and the translator's
// older dialect both write them.
#pragma once

namespace izav {

inline constexpr char kFamilyOemId[] = "0d1e";
inline constexpr char kFamilyProductId[] = "4100";

} // namespace izav
