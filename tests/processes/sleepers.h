// Copies of one long-running helper program, started under given names in
// two folders, as the processes to find and end. Ended when the fixture goes.
#pragma once

#include "tests/support/child_process.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <memory>
#include <vector>

namespace veltrane::app {

class Sleepers : public ::testing::Test {
protected:
    static std::filesystem::path Helper() {
        wchar_t self[MAX_PATH * 2];
        GetModuleFileNameW(nullptr, self, MAX_PATH * 2);
        return std::filesystem::path(self).parent_path() / L"updater_standin.exe";
    }

    testing::ChildProcess& Start(const testing::TempFolder& folder, const wchar_t* name) {
        const auto program = folder.path() / name;
        if (!std::filesystem::exists(program)) std::filesystem::copy_file(Helper(), program);
        children_.push_back(std::make_unique<testing::ChildProcess>(program, L""));
        EXPECT_TRUE(children_.back()->started()) << "error " << children_.back()->startError();
        return *children_.back();
    }

    testing::TempFolder program_;
    testing::TempFolder elsewhere_;
    std::vector<std::unique_ptr<testing::ChildProcess>> children_;
};

}  // namespace veltrane::app
