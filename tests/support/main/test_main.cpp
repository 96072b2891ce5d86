// The main of the test programs without windows: GoogleTest's, in the
// private home (support/private_home.h).
#include <gtest/gtest.h>

#include "support/private_home.h"

int main(int argc, char** argv) {
    if (izav::test::PrivateHome().empty())
        return 2;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
