// The texts of the program's own version block: the product version names
// the settings key, and the About box shows them all. The block is made by
// the build, so it is always there and never changes while the program runs.
#pragma once

#include <string>

class CFileVersionInfo {
public:
    CFileVersionInfo() = default;

    std::string GetProductName() const;
    std::string GetProductVersion() const; // "1, 0, 0, 0", commas and blanks as written
    std::string GetLegalCopyright() const;
    std::string GetComments() const;
    std::string GetSpecialBuild() const;
};
