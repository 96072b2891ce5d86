// The memory cards the editor reads and writes: mounted removable media and
// removable drives without a medium, found in the kernel's mount table and
// device tree (no daemon needed), plus the folders that DUVORUDIZAV_CARDS
// names (separated by ':'), which tests use as cards. Network and virtual
// file systems are never looked at, since asking a dead network mount
// about its volume can hang.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace izav {

struct CRemovableDrive {
    std::string root;      // the mount point; the device ("/dev/sdc") when nothing is mounted
    std::string label;     // the volume name, empty when it has none
    std::string fsType;    // "vfat", "exfat", ...
    bool readable = false; // a volume is mounted and may be listed
};

class IRemovableMedia {
public:
    virtual ~IRemovableMedia() = default;
    virtual std::vector<CRemovableDrive> List() = 0;
};

// The drives of this system. The three roots are the real ones unless a
// test gives fixture trees.
class CSystemRemovableMedia : public IRemovableMedia {
public:
    CSystemRemovableMedia(std::filesystem::path mountInfo = "/proc/self/mountinfo",
                          std::filesystem::path sysRoot = "/sys",
                          std::filesystem::path devRoot = "/dev");
    std::vector<CRemovableDrive> List() override;

private:
    std::filesystem::path m_mountInfo, m_sysRoot, m_devRoot;
};

// The media the dialogs use when none is given (the system's).
std::unique_ptr<IRemovableMedia> MakeRemovableMedia();

// "(root)", then " label [fs]" for a readable drive.
std::string DriveEntryText(const CRemovableDrive& drive);
// Decodes the octal escapes of the mount table ("\040" for a space).
std::string DecodeMountField(const std::string& field);

// The card's configuration folder "Vevarud/VIZ" below `root`: the exact
// spelling when it exists, else the first whose components match without
// regard to case; the exact spelling (not created) when there is none.
std::filesystem::path CardVizFolder(const std::filesystem::path& root);
// The configuration files of a card folder ("*.viz" in any case), sorted by name.
std::vector<std::string> ListCardFiles(const std::filesystem::path& folder);

} // namespace izav
