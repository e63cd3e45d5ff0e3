// A private program folder with the engine, a private Windows folder and the
// settings key, for tests that run the real engine process.
#pragma once

#include "tests/receiver/detection_rows.h"
#include "tests/receiver/engine_receiver.h"
#include "tests/support/program_folder.h"
#include "tests/support/settings_key.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace veltrane::testing {

// Sets a test hook (libs/win32/test_hooks.h, by its environment name) for
// the engines started while it lives.
class ScopedTestHook {
public:
    ScopedTestHook(const wchar_t* variable, const std::wstring& value) : variable_(variable) {
        SetEnvironmentVariableW(variable_, value.c_str());
    }
    ~ScopedTestHook() { SetEnvironmentVariableW(variable_, nullptr); }
    ScopedTestHook(const ScopedTestHook&) = delete;
    ScopedTestHook& operator=(const ScopedTestHook&) = delete;

private:
    const wchar_t* variable_;
};

// Names the engine's fault point (the test hook of libs/win32/test_fault.h).
class FaultPoint : public ScopedTestHook {
public:
    explicit FaultPoint(const wchar_t* point) : ScopedTestHook(L"VELTRANE_TEST_FAULT", point) {}
};

class EngineProcessTest : public ::testing::Test {
protected:
    EngineProcessTest() : windows_(windowsRoot_.path()) { settings_.SetEngineDefaults(); }

    std::filesystem::path engine() const { return program_ / L"Engine.dll"; }
    std::filesystem::path windowsFolder() const { return windowsRoot_.path(); }

    // A request to scan one folder with every file and no limits.
    static ScanRequest FolderRequest(const std::filesystem::path& folder) {
        ScanRequest request;
        request.header.ScanType = 2;
        request.header.LocationKind = 1;
        request.header.ScanAllExtensions = kRecordTrue;
        request.Targets = folder.string() + "\\*.*";
        return request;
    }

    // The paths of the table's detection rows.
    std::set<std::wstring> FiledPaths(const wchar_t* table = L"AVSCAN") const {
        std::set<std::wstring> paths;
        for (const auto& row : ReadDetectionRows(program_.path(), table)) paths.insert(row.path);
        return paths;
    }

    // The objects the engine named to the window as not (fully) scanned.
    static std::set<std::wstring> NotScanned(const EngineReceiver& receiver) {
        std::set<std::wstring> texts;
        for (const auto& e : receiver.events())
            if (e.kind == EngineEvent::Text && e.code == protocol::kTextNotScanned) texts.insert(e.text);
        return texts;
    }

    // The text of the one single-path scan report (Reports\EXP\...(CM).log);
    // empty, with a test failure, when there is not exactly one.
    std::string SinglePathReportText() const {
        std::vector<std::filesystem::path> reports;
        for (const auto& entry : std::filesystem::directory_iterator(program_ / L"Reports" / L"EXP"))
            if (entry.path().wstring().ends_with(L"(CM).log")) reports.push_back(entry.path());
        EXPECT_EQ(reports.size(), 1u);
        if (reports.size() != 1) return {};
        std::ifstream file(reports[0], std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    ProgramFolder program_{L"Engine.dll", L"System", L"trtexp.sys", L"Libraries", L"Locales", L"Reports"};
    TempFolder windowsRoot_;
    WindowsFolderOverride windows_;
    SettingsKey settings_;
    TempFolder data_;
};

}  // namespace veltrane::testing
