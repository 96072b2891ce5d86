/*
 * Turns the kernel's mount table into a list of drives that can serve as cards, and finds the
 * configuration folder and files on one of them. CSystemRemovableMedia::List drops entries whose
 * file system or device number rules them out, follows the rest through sysfs to their whole disk
 * and keeps the removable ones. It then adds removable disks that gave no mount, and last the
 * folders named in the environment. CardVizFolder and ListCardFiles work on plain paths and need
 * no earlier call to List. File system errors arrive as error codes and end in a skipped entry or
 * an empty result.
 */
#include "editor/shell/removable_media.h"

#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace izav {

namespace {

// Changes ASCII letters only, so the result does not depend on the locale and the bytes of UTF-8
// names pass through untouched.
std::string Lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// A file that cannot be opened gives an empty string, so a missing sysfs attribute simply fails
// the comparison with "1". getline also drops the line end, without which "1" would not compare
// equal.
std::string ReadFirstLine(const fs::path& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

// Block devices only; what lives in memory or across the network is no card.
bool IsCandidateFileSystem(const std::string& fsType) {
    static const std::set<std::string> kSkipped = {
        "nfs",      "nfs4",      "cifs",     "smb3",      "smbfs",      "ncpfs",       "afs",
        "ceph",     "glusterfs", "9p",       "sshfs",     "fuse.sshfs", "davfs",       "proc",
        "sysfs",    "tmpfs",     "devtmpfs", "devpts",    "cgroup",     "cgroup2",     "overlay",
        "squashfs", "autofs",    "mqueue",   "debugfs",   "tracefs",    "securityfs",  "pstore",
        "bpf",      "configfs",  "fusectl",  "hugetlbfs", "ramfs",      "binfmt_misc", "efivarfs",
        "nsfs",     "rpc_pipefs"};
    // rfind from position 0 tests the prefix alone. Each "fuse.xyz" type is refused, while
    // "fuseblk", which sits on a block device, has no dot there and passes.
    return !kSkipped.count(fsType) && fsType.rfind("fuse.", 0) != 0;
}

struct MountEntry {
    std::string devNumber; // "8:17"
    std::string mountPoint;
    std::string fsType;
    std::string source;
};

// A table that cannot be opened gives no entries, and a line that does not parse is skipped
// without ending the read.
std::vector<MountEntry> ReadMountInfo(const fs::path& path) {
    std::vector<MountEntry> entries;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string id, parent, dev, root, mountPoint;
        if (!(fields >> id >> parent >> dev >> root >> mountPoint))
            continue;
        // Optional fields end at "-"; the file system and the source follow.
        std::string field;
        // The number of optional fields varies, so they are skipped up to the separator. In "36 35
        // 8:17 / /media/a rw shared:1 - vfat /dev/sdb1 rw" the loop eats "rw" and "shared:1",
        // stops at "-", and "vfat" and "/dev/sdb1" are read next. A line without "-" leaves
        // another word in `field` and is dropped below.
        while (fields >> field && field != "-") {
        }
        MountEntry e;
        if (field != "-" || !(fields >> e.fsType >> e.source))
            continue;
        e.devNumber = dev;
        // Decoding has to wait until the line is split: a decoded blank in a mount point would
        // have cut the field in two.
        e.mountPoint = DecodeMountField(mountPoint);
        e.source = DecodeMountField(e.source);
        entries.push_back(std::move(e));
    }
    return entries;
}

// The whole disk a partition or disk's device folder belongs to.
fs::path WholeDisk(const fs::path& deviceFolder) {
    std::error_code ec;
    // In sysfs a partition's folder holds a file "partition" and lies inside its disk's folder, so
    // ".../block/sdb/sdb1" gives ".../block/sdb".
    if (fs::exists(deviceFolder / "partition", ec))
        return deviceFolder.parent_path();
    return deviceFolder;
}

// Expects the resolved sysfs path. The bus test below looks for "/usb" among the parent folders,
// which the short form "/sys/block/sdb" does not contain.
bool IsRemovableDisk(const fs::path& diskFolder) {
    if (ReadFirstLine(diskFolder / "removable") == "1")
        return true;
    // Card readers inside the machine and some sticks say 0; the bus tells.
    const std::string name = diskFolder.filename().string();
    if (name.rfind("mmcblk", 0) == 0)
        return true;
    return diskFolder.string().find("/usb") != std::string::npos;
}

// Listing a folder needs both the right to read it and the right to enter it, hence R_OK and X_OK
// together.
bool IsReadableMount(const std::string& mountPoint) {
    struct statvfs info {};
    return statvfs(mountPoint.c_str(), &info) == 0 && access(mountPoint.c_str(), R_OK | X_OK) == 0;
}

// udev keeps one link per volume label, named after the label and pointing to the device. The
// search therefore runs backwards: it resolves the links until one leads to the wanted device and
// takes that link's name. No folder or no matching link gives an empty label.
std::string LabelOf(const fs::path& devRoot, const std::string& deviceName) {
    std::error_code ec;
    const fs::path wanted = devRoot / deviceName;
    for (fs::directory_iterator it(devRoot / "disk" / "by-label", ec), end; !ec && it != end;
         it.increment(ec)) {
        std::error_code e2;
        // The links are relative ("../../sdb1"), so the target is joined to the link's own folder
        // before it is resolved.
        const fs::path target =
            fs::weakly_canonical(it->path().parent_path() / fs::read_symlink(it->path(), e2), e2);
        if (e2 || target != fs::weakly_canonical(wanted, e2))
            continue;
        // udev writes the label's unsafe bytes as \xNN.
        const std::string raw = it->path().filename().string();
        std::string label;
        for (size_t i = 0; i < raw.size(); ++i) {
            // Four characters are needed from `i` on, so an escape cut off at the end is copied as
            // it stands. "MY\x20CARD" becomes "MY CARD".
            if (raw[i] == '\\' && i + 3 < raw.size() && raw[i + 1] == 'x') {
                const std::string hex = raw.substr(i + 2, 2);
                char* endp = nullptr;
                const long v = std::strtol(hex.c_str(), &endp, 16);
                // Both characters must be taken as hex digits. Escapes below 0x20 stay in their
                // written form, which keeps them from putting control characters into the label.
                if (endp == hex.c_str() + 2 && v >= 0x20) {
                    label += static_cast<char>(v);
                    i += 3;
                    continue;
                }
            }
            label += raw[i];
        }
        return label;
    }
    return {};
}

} // namespace

// "\134" is 1*64 + 3*8 + 4 = 92, a backslash. The scan goes on behind the escape in the input, so
// a decoded backslash never starts another escape: "\134040" gives the four characters "\040". The
// digit test comes before stoi, which would throw on text without a number.
std::string DecodeMountField(const std::string& field) {
    std::string out;
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            const std::string oct = field.substr(i + 1, 3);
            if (oct.size() == 3 &&
                std::all_of(oct.begin(), oct.end(), [](char c) { return c >= '0' && c <= '7'; })) {
                out += static_cast<char>(std::stoi(oct, nullptr, 8));
                i += 3;
                continue;
            }
        }
        out += field[i];
    }
    return out;
}

CSystemRemovableMedia::CSystemRemovableMedia(fs::path mountInfo, fs::path sysRoot, fs::path devRoot)
    : m_mountInfo(std::move(mountInfo)), m_sysRoot(std::move(sysRoot)),
      m_devRoot(std::move(devRoot)) {}

// Nothing is kept between calls; each one reads the system anew. Mounted volumes come first in the
// order of the mount table, then disks without a mount by name, then the environment's folders.
std::vector<CRemovableDrive> CSystemRemovableMedia::List() {
    std::vector<CRemovableDrive> drives;
    std::set<std::string> disksWithMedium, seenMounts;
    std::error_code ec;
    for (const MountEntry& m : ReadMountInfo(m_mountInfo)) {
        // Major number 0 stands for unnamed devices, which have no entry under dev/block. This
        // test must stay ahead of IsReadableMount, whose statvfs call could block on a dead
        // network mount.
        if (!IsCandidateFileSystem(m.fsType) || m.devNumber.rfind("0:", 0) == 0)
            continue;
        // "8:17" leads to the link /sys/dev/block/8:17, which resolves to a folder such as
        // ".../block/sdb/sdb1".
        const fs::path link = m_sysRoot / "dev" / "block" / m.devNumber;
        const fs::path device = fs::canonical(link, ec);
        if (ec)
            continue;
        const fs::path disk = WholeDisk(device);
        // The mount point is recorded only once the disk has proved removable, so an entry for a
        // fixed disk does not use it up. Of several removable entries for one mount point the
        // first is listed.
        if (!IsRemovableDisk(disk) || !seenMounts.insert(m.mountPoint).second)
            continue;
        disksWithMedium.insert(disk.filename().string());
        CRemovableDrive d;
        d.root = m.mountPoint;
        d.fsType = m.fsType;
        d.readable = IsReadableMount(m.mountPoint);
        d.label = LabelOf(m_devRoot, device.filename().string());
        drives.push_back(std::move(d));
    }
    // Removable drives with nothing mounted (a reader without a card).
    std::vector<std::string> empty;
    // This folder names whole disks, the same form of name that disksWithMedium holds, so one
    // mounted partition is enough to keep its disk out of this part of the list.
    for (fs::directory_iterator it(m_sysRoot / "block", ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (disksWithMedium.count(name))
            continue;
        std::error_code e2;
        const fs::path disk = fs::canonical(it->path(), e2);
        if (e2 || !IsRemovableDisk(disk))
            continue;
        empty.push_back(name);
    }
    // Directory order is unspecified; sorting keeps the list steady from call to call.
    std::sort(empty.begin(), empty.end());
    for (const std::string& name : empty)
        drives.push_back({(m_devRoot / name).string(), {}, {}, false});

    if (const char* cards = std::getenv("DUVORUDIZAV_CARDS"); cards && *cards) {
        std::string list = cards;
        size_t start = 0;
        // The bound is <= so that a trailing ':' ends on an empty piece instead of an out-of-range
        // start. "/a:/b" gives "/a", then "/b"; empty pieces are skipped.
        while (start <= list.size()) {
            const size_t colon = list.find(':', start);
            const std::string folder =
                list.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
            if (!folder.empty()) {
                CRemovableDrive d;
                d.root = folder;
                d.label = fs::path(folder).filename().string();
                d.fsType = "vfat";
                // A folder that does not exist is still listed, but as not readable.
                d.readable = fs::is_directory(folder, ec) && IsReadableMount(folder);
                drives.push_back(std::move(d));
            }
            if (colon == std::string::npos)
                break;
            start = colon + 1;
        }
    }
    return drives;
}

std::unique_ptr<IRemovableMedia> MakeRemovableMedia() {
    return std::make_unique<CSystemRemovableMedia>();
}

std::string DriveEntryText(const CRemovableDrive& drive) {
    std::string text = "(" + drive.root + ")";
    if (drive.readable)
        text += " " + drive.label + " [" + drive.fsType + "]";
    return text;
}

fs::path CardVizFolder(const fs::path& root) {
    const fs::path exact = root / "Vevarud" / "VIZ";
    std::error_code ec;
    if (fs::is_directory(exact, ec))
        return exact;
    // Names on a card's file system keep whatever case they were made in.
    fs::path folder = root;
    // One level is matched per round, and the folder found becomes the place where the next name
    // is looked for.
    for (const char* part : {"vevarud", "viz"}) {
        fs::path found;
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            std::error_code e2;
            // is_directory follows links, so a link to a folder needs the second test to be passed
            // over.
            if (Lower(it->path().filename().string()) == part && it->is_directory(e2) &&
                !it->is_symlink(e2)) {
                found = it->path();
                break;
            }
        }
        // The exact path comes back even if the first level was found, so a returned path does not
        // prove that the folder exists.
        if (found.empty())
            return exact;
        folder = found;
    }
    return folder;
}

// Gives bare names without the folder; a folder that cannot be read gives an empty list. Sorting
// goes by byte, so "B.VIZ" comes before "a.viz". A file named just ".viz" has no extension in the
// library's sense and is left out.
std::vector<std::string> ListCardFiles(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code e2;
        if (!it->is_regular_file(e2))
            continue;
        const std::string name = it->path().filename().string();
        if (Lower(it->path().extension().string()) == ".viz")
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace izav
