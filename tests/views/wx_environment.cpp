// Starts wx for the whole test program and takes it down at the end.
#include <gtest/gtest.h>

#include "support/views/views_fixture.h"

namespace {

class WxEnvironment : public ::testing::Environment {
public:
    void SetUp() override { izav::test::StartWx(); }
    void TearDown() override {
        if (wxTheApp)
            wxEntryCleanup();
    }
};

[[maybe_unused]] ::testing::Environment* const kWx =
    ::testing::AddGlobalTestEnvironment(new WxEnvironment);

} // namespace
