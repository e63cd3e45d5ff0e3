// The background process's visible side in this process: the hidden form
// with its icon, panel, notice and scheduler, run from a program folder
// whose name holds a blank, with the stub "Update.exe" and "Veltrane.exe",
// the staged language tables, settings and updater values from tables of
// the test, the shell's icon calls recorded, the taskbar where the test puts
// it, and the drawing and button libraries registered for the suite.
#pragma once

#include "background/program/background_form.h"
#include "tests/background/background_fixture.h"
#include "tests/common/com_test_support.h"
#include "tests/controls/button_form.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace veltrane::testing {

// One call of the shell's icon entry.
struct ShellIconCall {
    DWORD action;
    HWND window;
    UINT id;
    UINT flags;
    UINT callback;
    HICON icon;
    std::string tip;
};

// Pixels of the window image in the rectangle that differ from `colour`
// (0x00RRGGBB) by more than `tolerance` in any channel.
int CountDiffering(const WindowPixels& pixels, const RECT& area, uint32_t colour, int tolerance = 8);

class DrovaskFaceTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    // Loads the form; the timers other than those the test shortens wait an hour.
    void LoadForm();
    // One tick of a timer of the form, at once (1 engine check, 2 settings
    // watch, 3 auto-launch, 4 minute tick).
    void Tick(UINT_PTR timer);

    // Marks of the stub started as name ("Update", "Veltrane"): their command lines.
    std::vector<std::wstring> Starts(const std::wstring& name) const;
    int CountStarts(const std::wstring& name, const std::wstring& argument) const;
    // Waits until no stub updater the form started still runs.
    bool WaitForUpdaterEnd();

    std::filesystem::path programFolder() const { return root_.path() / "Veltrane Suite"; }

    TempFolder root_;
    PrivateWindowsFolder windows_;
    SettingValues settings_ = std::make_shared<std::map<std::wstring, int32_t>>();
    SettingValues updateValues_ = std::make_shared<std::map<std::wstring, int32_t>>();
    std::shared_ptr<std::map<std::wstring, std::wstring>> config_ = std::make_shared<std::map<std::wstring, std::wstring>>();
    std::shared_ptr<std::vector<ShellIconCall>> shellCalls_ = std::make_shared<std::vector<ShellIconCall>>();
    forms::TaskbarPosition taskbar_{ABE_BOTTOM, {0, 0, 0, 0}};
    background::BackgroundTimings timings_;
    bool realTray_ = false;      // the shell's own icon entry instead of the recorder
    bool realSettings_ = false;  // the settings key of the machine's registry instead of the table
    std::unique_ptr<background::BackgroundForm> form_;

private:
    static inline std::unique_ptr<ComApartment> apartment_;
    static inline std::unique_ptr<WindowLibraries> libraries_;
};

// The screen size the placement works with.
SIZE ScreenSize();

}  // namespace veltrane::testing
