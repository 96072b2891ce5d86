// Every case of the device link tests starts with the library as loaded,
// although the cases share one process.
#include <gtest/gtest.h>

#include "devicelink/riv4100_app.h"

namespace {

class FreshLibrary : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { riv4100::ResetLibraryForTests(); }
};

const bool kInstalled = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshLibrary);
    return true;
}();

} // namespace
