#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/file_write.h"
#include "support/temp_home.h"

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class FileWriteTest : public ::testing::Test {
protected:
    void TearDown() override { fs::remove_all(m_dir); }
    fs::path m_dir = izav::test::MakeTempDir("file_write");
};

TEST_F(FileWriteTest, WriteAllWritesEveryByte) {
    const std::string bytes(1 << 20, 'x');
    const fs::path file = m_dir / "all.bin";
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(izav::WriteAll(fd, bytes.data(), bytes.size()));
    ::close(fd);
    EXPECT_EQ(ReadAll(file), bytes);
}

TEST_F(FileWriteTest, WriteAllReportsAFailure) {
    const int fd = ::open((m_dir / "ro.bin").c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    errno = 0;
    EXPECT_FALSE(izav::WriteAll(fd, "abc", 3));
    EXPECT_EQ(errno, EBADF);
    ::close(fd);
}

TEST_F(FileWriteTest, ReplaceFileAtomicallyReplacesTheTargetWithItsMode) {
    const fs::path file = m_dir / "target.ini";
    { std::ofstream(file) << "old contents"; }
    const std::string bytes = "new";
    ASSERT_TRUE(izav::ReplaceFileAtomically(file, bytes.data(), bytes.size(), 0644, true));
    EXPECT_EQ(ReadAll(file), bytes);
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()), 1);
}

TEST_F(FileWriteTest, ReplaceFileAtomicallyFailureLeavesNothingBehind) {
    // A folder where the file should go: the rename fails.
    const fs::path file = m_dir / "busy";
    fs::create_directory(file);
    fs::create_directory(file / "child");
    EXPECT_FALSE(izav::ReplaceFileAtomically(file, "abc", 3, 0600, false));
    EXPECT_NE(errno, 0);
    EXPECT_TRUE(fs::is_directory(file / "child"));
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()), 1);
}

TEST_F(FileWriteTest, ReplaceFileAtomicallyInAMissingFolderFails) {
    errno = 0;
    EXPECT_FALSE(izav::ReplaceFileAtomically(m_dir / "none" / "f", "abc", 3, 0600, false));
    EXPECT_EQ(errno, ENOENT);
}

} // namespace
