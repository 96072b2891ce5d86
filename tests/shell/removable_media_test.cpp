// The memory cards from fixture trees of the kernel's mount table, device
// tree and label links: a mounted stick is listed, the internal disk is not,
// a reader without a card shows its device alone, and the cards' folders
// are found in any case.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "editor/shell/removable_media.h"
#include "support/temp_home.h"

namespace fs = std::filesystem;

namespace {

// Makes the parent folders first, since an ofstream creates a file but not the folder it lies in.
// A file already there is overwritten.
void Write(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

// A machine with an internal disk (sda, partition sda1 on /), a USB stick
// (sdb, partition sdb1 mounted with a space in its path), a card reader
// without a card (sdc) and a network mount.
class RemovableMediaFixture : public ::testing::Test {
protected:
    // Three places have to agree for the stick to be found: the number 8:17 in the mount table,
    // the link sys/dev/block/8:17, and the partition folder that link leads to, whose parent sdb
    // holds `removable`. Changing a number in one place alone cuts that chain.
    void SetUp() override {
        m_root = izav::test::MakeTempDir("media");
        m_sys = m_root / "sys";
        m_dev = m_root / "dev";
        m_stick = m_root / "media" / "user" / "MY STICK";
        fs::create_directories(m_stick);
        const fs::path pci = m_sys / "devices" / "pci0000:00";
        Disk(pci / "ata1" / "block" / "sda", "0");
        Partition(pci / "ata1" / "block" / "sda", "sda1", "8:1");
        Disk(pci / "usb1" / "1-1" / "block" / "sdb", "1");
        Partition(pci / "usb1" / "1-1" / "block" / "sdb", "sdb1", "8:17");
        Disk(pci / "usb1" / "1-2" / "block" / "sdc", "1");
        fs::create_directories(m_dev / "disk" / "by-label");
        Write(m_dev / "sdb1", "");
        // The target is relative to the link's own folder, so two steps up from disk/by-label give
        // dev/sdb1. The link's name holds the four characters \x20 for the blank, and the listing
        // has to turn them back into "MY CARD".
        fs::create_symlink("../../sdb1", m_dev / "disk" / "by-label" / "MY\\x20CARD");
        // A single "-" ends the optional fields of a mount line. The first line has one such field
        // (shared:1) and the others have none, so the file system type stands at a different
        // position and has to be looked for after the "-". The last line lacks these fields and
        // must not disturb the rest.
        Write(m_root / "mountinfo", "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
                                    "40 22 8:17 / " +
                                        EscapedStick() +
                                        " rw,nosuid - vfat /dev/sdb1 rw\n"
                                        "41 22 0:50 / /mnt/net rw - nfs4 server:/export rw\n"
                                        "garbage line\n");
    }
    void TearDown() override { fs::remove_all(m_root); }

    // Blanks separate the fields of the mount table, so the kernel writes one inside a path as its
    // octal code: "MY STICK" becomes "MY\040STICK".
    std::string EscapedStick() const {
        std::string s = m_stick.string();
        std::string out;
        for (char c : s)
            out += c == ' ' ? std::string("\\040") : std::string(1, c);
        return out;
    }
    void Disk(const fs::path& folder, const char* removable) {
        Write(folder / "removable", removable);
        fs::create_directories(m_sys / "block");
        fs::create_symlink(folder, m_sys / "block" / folder.filename());
    }
    // Called with the same disk folder that Disk() was given, so that the partition's parent is
    // the folder with `removable`.
    void Partition(const fs::path& disk, const char* name, const char* number) {
        Write(disk / name / "partition", "1");
        fs::create_directories(m_sys / "dev" / "block");
        fs::create_symlink(disk / name, m_sys / "dev" / "block" / number);
    }
    std::vector<izav::CRemovableDrive> List() {
        izav::CSystemRemovableMedia media(m_root / "mountinfo", m_sys, m_dev);
        return media.List();
    }

    fs::path m_root, m_sys, m_dev, m_stick;
};

// The stick appears under its mount folder and the reader, having no partition, under its device
// path. The disk sda drops out by its "0", and the network mount's number 0:50 has no link under
// sys/dev/block.
TEST_F(RemovableMediaFixture, ListsTheStickAndTheEmptyReaderOnly) {
    const auto drives = List();
    ASSERT_EQ(drives.size(), 2u);
    EXPECT_EQ(drives[0].root, m_stick.string());
    EXPECT_EQ(drives[0].fsType, "vfat");
    EXPECT_EQ(drives[0].label, "MY CARD");
    EXPECT_TRUE(drives[0].readable);
    EXPECT_EQ(izav::DriveEntryText(drives[0]), "(" + m_stick.string() + ") MY CARD [vfat]");
    EXPECT_EQ(drives[1].root, (m_dev / "sdc").string());
    EXPECT_FALSE(drives[1].readable);
    EXPECT_EQ(izav::DriveEntryText(drives[1]), "(" + (m_dev / "sdc").string() + ")");
}

// The variable takes folders separated by colons. They follow the fixture's two drives, hence the
// indexes 2 and 3, and a folder that does not exist is still listed, but as not readable.
TEST_F(RemovableMediaFixture, TestCardsComeFromTheVariable) {
    const fs::path card = m_root / "card";
    fs::create_directories(card);
    ::setenv("DUVORUDIZAV_CARDS", (card.string() + ":" + (m_root / "gone").string()).c_str(), 1);
    const auto drives = List();
    ::unsetenv("DUVORUDIZAV_CARDS");
    ASSERT_EQ(drives.size(), 4u);
    EXPECT_EQ(drives[2].root, card.string());
    EXPECT_TRUE(drives[2].readable);
    EXPECT_FALSE(drives[3].readable);
}

TEST(RemovableMedia, MissingTablesGiveNoDrives) {
    const fs::path root = izav::test::MakeTempDir("nomedia");
    izav::CSystemRemovableMedia media(root / "none", root / "sys", root / "dev");
    EXPECT_TRUE(media.List().empty());
    fs::remove_all(root);
}

// An escape is a backslash with three octal digits: \040 is 4 * 8 = 32, a blank, and \011 is 8 + 1
// = 9, a tab. In \09 the 9 is no octal digit, so the text stays as it stands, as does a lone
// backslash at the end.
TEST(RemovableMedia, MountFieldsAreDecoded) {
    EXPECT_EQ(izav::DecodeMountField("/media/a\\040b"), "/media/a b");
    EXPECT_EQ(izav::DecodeMountField("/media/tab\\011x"), "/media/tab\tx");
    EXPECT_EQ(izav::DecodeMountField("/media/bad\\09"), "/media/bad\\09");
    EXPECT_EQ(izav::DecodeMountField("end\\"), "end\\");
}

TEST(CardFolder, FoundInAnyCaseAndListedSorted) {
    const fs::path root = izav::test::MakeTempDir("card");
    // With nothing on the card yet, the answer is the path in its standard spelling.
    EXPECT_EQ(izav::CardVizFolder(root), root / "Vevarud" / "VIZ");
    // The folder sub.viz has the right extension but is no file, so it must be missing from the
    // list below.
    fs::create_directories(root / "VEVARUD" / "viz" / "sub.viz");
    for (const char* name : {"b.viz", "A.VIZ", "c.txt", "d.Viz"})
        Write(root / "VEVARUD" / "viz" / name, "x");
    const fs::path folder = izav::CardVizFolder(root);
    EXPECT_EQ(folder, root / "VEVARUD" / "viz");
    EXPECT_EQ(izav::ListCardFiles(folder), (std::vector<std::string>{"A.VIZ", "b.viz", "d.Viz"}));
    fs::remove_all(root);
}

} // namespace
