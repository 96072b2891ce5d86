// What a later start may ask the running editor to open.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "editor/shell/single_instance.h"
#include "support/temp_home.h"

namespace fs = std::filesystem;

// Every file is given the .viz ending, so the outcomes depend on the form of the path and on what
// it leads to, not on the name.
TEST(OpenRequest, OnlyAnAbsolutePathOfAnExistingRegularFile) {
    const fs::path dir = izav::test::MakeTempDir("open-request");
    const fs::path file = dir / "a.viz";
    std::ofstream(file) << "x";
    const fs::path fifo = dir / "fifo.viz";
    // Opening a FIFO for reading can block until somebody writes to it, so existing is not enough:
    // the path must lead to a regular file.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_TRUE(izav::IsAcceptableOpenRequest(file.string()));
    EXPECT_FALSE(izav::IsAcceptableOpenRequest("a.viz"));       // relative
    EXPECT_FALSE(izav::IsAcceptableOpenRequest(dir.string()));  // a folder
    EXPECT_FALSE(izav::IsAcceptableOpenRequest(fifo.string())); // a FIFO
    EXPECT_FALSE(izav::IsAcceptableOpenRequest((dir / "gone.viz").string()));
    // 5001 characters are more than Linux takes as one path.
    EXPECT_FALSE(izav::IsAcceptableOpenRequest("/" + std::string(5000, 'a')));
    EXPECT_FALSE(izav::IsAcceptableOpenRequest(""));
    // With an error code remove_all reports a failure without throwing, so the cleanup cannot fail
    // the test.
    std::error_code ec;
    fs::remove_all(dir, ec);
}
