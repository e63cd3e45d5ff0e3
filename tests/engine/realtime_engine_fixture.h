// The real engine guarding a spare drive: started for the drive's letter,
// with the libraries its threat toasts are made of registered, and the
// threat queue, its toasts and its reports read while it runs.
#pragma once

#include "tests/common/com_test_support.h"
#include "tests/engine/engine_fixture.h"
#include "tests/receiver/detection_rows.h"
#include "tests/rtprotect/spare_drive.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_folder.h"
#include "libs/win32/scoped_handles.h"

#include <algorithm>
#include <cwctype>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace veltrane::testing {

// The engine's threat toast; it opens once the detection's row was filed
// (or refused), one at a time.
inline constexpr wchar_t kToastClass[] = L"Veltrane.Engine.FrmVDT";

inline BOOL CALLBACK CollectToast(HWND window, LPARAM found) {
    wchar_t name[64] = {};
    if (GetClassNameW(window, name, 64) && std::wstring(name) == kToastClass && IsWindowVisible(window))
        reinterpret_cast<std::vector<HWND>*>(found)->push_back(window);
    return TRUE;
}

inline std::vector<HWND> ToastWindows() {
    std::vector<HWND> found;
    EnumWindows(CollectToast, reinterpret_cast<LPARAM>(&found));
    return found;
}

class RealtimeEngineTest : public EngineProcessTest {
protected:
    static std::string TestFileBytes() {
        return std::string("X5O!P%@AP[4\\PZX54(P^)7CC)7}$") + "EICAR-STANDARD-ANTIVIRUS-TEST-FILE!$H+H*";
    }

    // The toast's drawn controls and pictures come from the staged libraries.
    static void SetUpTestSuite() {
        apartment_ = std::make_unique<ComApartment>();
        libraries_ = std::make_unique<WindowLibraries>();
    }
    static void TearDownTestSuite() {
        libraries_.reset();
        apartment_.reset();
    }

    void SetUp() override {
        ASSERT_HRESULT_SUCCEEDED(libraries_->registration());
        ASSERT_TRUE(drive_.mapped());
        ClearDetectionRows(program_.path(), L"MALQUEUE");
    }

    // The folder the drive's engine unpacks archive members into.
    std::filesystem::path WorkFolder() const {
        return windowsFolder() / L"Temp" / (L"___avtemparch017" + std::to_wstring(int(towupper(drive_.letter()))));
    }

    // Starts the drive's engine and returns once the engine tells that its
    // watch of the drive is armed (the test hook's event): whatever the test
    // puts on the drive from then on is seen, however long the start took.
    std::unique_ptr<ChildProcess> StartEngine() {
        const auto [armed, name] = NewArmedEvent();
        std::unique_ptr<ChildProcess> engine;
        {
            const ScopedTestHook hook(kWatchArmedHook, name);
            engine = std::make_unique<ChildProcess>(
                this->engine(), L"-Embedding " + std::to_wstring(int(towlower(drive_.letter()))));
        }
        EXPECT_TRUE(engine->started()) << "error " << engine->startError();
        if (armed && engine->started()) {
            EXPECT_EQ(WaitForArmedWatch(armed.get(), engine->handle()), "");
        }
        return engine;
    }

    // The test hook through which an engine started while it is set tells
    // that its watch is armed: it sets the event the hook's value names.
    static constexpr wchar_t kWatchArmedHook[] = L"VELTRANE_WATCH_ARMED_EVENT";
    // A fresh event for that hook, and its name.
    static std::pair<win32::ScopedHandle, std::wstring> NewArmedEvent() {
        static int events = 0;
        std::wstring name =
            L"VeltraneTestWatchArmed-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++events);
        win32::ScopedHandle armed(CreateEventW(nullptr, TRUE, FALSE, name.c_str()));
        EXPECT_TRUE(armed);
        return {std::move(armed), std::move(name)};
    }

    // Polls the queue until it holds at least count rows or the bound passes.
    std::vector<DetectionRow> WaitForRows(size_t count, DWORD boundMs) {
        std::vector<DetectionRow> rows;
        const DWORD start = GetTickCount();
        do {
            rows = ReadDetectionRows(program_.path(), L"MALQUEUE");
            if (rows.size() >= count) break;
            PumpMessagesFor(50);
        } while (GetTickCount() - start < boundMs);
        return rows;
    }

    // Lets messages run until the event is set; what went wrong otherwise.
    // The bound only ends a wait for an engine that will never tell.
    static std::string WaitForArmedWatch(HANDLE armed, HANDLE engine) {
        constexpr DWORD kBoundMs = 120000;
        const HANDLE waits[] = {armed, engine};
        const ULONGLONG end = GetTickCount64() + kBoundMs;
        for (;;) {
            const ULONGLONG now = GetTickCount64();
            if (now >= end) return "the engine did not arm its watch within the bound";
            switch (MsgWaitForMultipleObjects(2, waits, FALSE, static_cast<DWORD>(end - now), QS_ALLINPUT)) {
            case WAIT_OBJECT_0: return "";
            case WAIT_OBJECT_0 + 1: return "the engine ended before its watch was armed";
            case WAIT_OBJECT_0 + 2: PumpMessagesFor(0); break;
            default: return "the wait failed: error " + std::to_string(GetLastError());
            }
        }
    }

    // Lets messages run until a toast is up; false when none came within
    // the bound, which only ends a wait for one that never comes.
    static bool WaitForToast(DWORD boundMs = 120000) {
        const DWORD start = GetTickCount();
        while (ToastWindows().empty()) {
            if (GetTickCount() - start >= boundMs) return false;
            PumpMessagesFor(50);
        }
        return true;
    }

    // The texts of the real-time reports, oldest first.
    std::vector<std::string> RealtimeReports() const {
        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::directory_iterator(program_ / L"Reports" / L"RTP"))
            if (entry.path().wstring().ends_with(L"(RTP).log")) files.push_back(entry.path());
        std::sort(files.begin(), files.end());
        std::vector<std::string> texts;
        for (const auto& file : files) texts.push_back(ReadWholeFile(file));
        return texts;
    }

    static inline std::unique_ptr<ComApartment> apartment_;
    static inline std::unique_ptr<WindowLibraries> libraries_;
    SpareDrive drive_;
};

}  // namespace veltrane::testing
