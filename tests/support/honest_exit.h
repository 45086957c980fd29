// How a test program that may find itself where it cannot run ends, so that ctest never shows
// "Passed" for a test that did not run: a skip is reported as one (77), or as a failure where
// CI is set (there every test must run); a run whose filter matched no test fails.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>

namespace fenwick::testing {

// The exit code ctest reads as "Skipped" (the tests' SKIP_RETURN_CODE).
inline constexpr int kSkippedExitCode = 77;

inline bool RunningInCi() {
    const char* ci = std::getenv("CI");
    return ci != nullptr && *ci != '\0' && std::strcmp(ci, "0") != 0 &&
           std::strcmp(ci, "false") != 0;
}

// The exit code of a test program that could not run here, for `why`.
inline int SkipOrFail(const char* why) {
    if (RunningInCi()) {
        std::fprintf(stderr, "FAILED: %s; CI is set, where every test must run\n", why);
        return 1;
    }
    std::printf("skipped: %s\n", why);
    return kSkippedExitCode;
}

// The exit code after RUN_ALL_TESTS returned `result`.
inline int HonestExitCode(int result) {
    const ::testing::UnitTest& tests = *::testing::UnitTest::GetInstance();
    if (result != 0 || GTEST_FLAG_GET(list_tests)) {
        return result;
    }
    if (tests.test_to_run_count() == 0) {
        std::fprintf(stderr, "FAILED: no test matches the filter \"%s\"\n",
                     GTEST_FLAG_GET(filter).c_str());
        return 1;
    }
    if (tests.skipped_test_count() > 0) {
        char why[96];
        std::snprintf(why, sizeof why, "%d of %d tests skipped", tests.skipped_test_count(),
                      tests.test_to_run_count());
        return SkipOrFail(why);
    }
    return 0;
}

} // namespace fenwick::testing
