// A lab test program as it stands outside a lab, for lab_exit_test.sh: one test that runs
// anywhere, and one that skips itself as the lab tests do where they find no lab.
#include <gtest/gtest.h>

TEST(LabExitProbe, RunsAnywhere) {
    EXPECT_EQ(1 + 1, 2);
}

TEST(LabExitProbe, NeedsTheLab) {
    GTEST_SKIP() << "not inside the lab";
}
