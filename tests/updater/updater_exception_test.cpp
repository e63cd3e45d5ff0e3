// A run-time failure inside an update run ends it with Status 9, never with
// "started" (1) left standing for the programs that watch the Status.
#include "tests/updater/updater_fixture.h"

namespace veltrane::testing {
namespace {

class UpdaterFailure : public UpdaterFixture {};

// Memory running out, say, made to happen through the updater's fault point.
TEST_F(UpdaterFailure, AnExceptionInTheRunEndsWithStatusNine) {
    SetVersions({.dbVar = 5});
    server_.Control({{"db", "7"}});
    SetEnvironmentVariableW(L"VELTRANE_TEST_FAULT", L"updater-run");
    RunUpdater(L"--execdb");
    SetEnvironmentVariableW(L"VELTRANE_TEST_FAULT", nullptr);
    EXPECT_EQ(StatusSequence(), (std::vector<int>{1, 9}));
}

}  // namespace
}  // namespace veltrane::testing
