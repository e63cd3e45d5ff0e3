// A GoogleTest program that misbehaves on request, for checking how the test
// harness judges a run: "--abort-after-summary" aborts once GoogleTest has
// printed a passing summary, as a program that crashes while shutting down.
#include <cstdlib>
#include <cstring>

#include <gtest/gtest.h>

TEST(VerdictProbe, Passes) { SUCCEED(); }

TEST(VerdictProbe, Skips) { GTEST_SKIP() << "skipped on purpose"; }

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    bool abortAfterSummary = false;
    for (int i = 1; i < argc; ++i) abortAfterSummary |= std::strcmp(argv[i], "--abort-after-summary") == 0;
    const int result = RUN_ALL_TESTS();
    if (abortAfterSummary) std::abort();
    return result;
}
