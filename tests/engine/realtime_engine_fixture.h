// The real engine guarding a spare drive: started for the drive's letter,
// with the libraries its threat toasts are made of registered, and the
// threat queue read while it files.
#pragma once

#include "tests/common/com_test_support.h"
#include "tests/engine/engine_fixture.h"
#include "tests/receiver/detection_rows.h"
#include "tests/rtprotect/spare_drive.h"
#include "tests/support/child_process.h"

#include <cwctype>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace veltrane::testing {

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

    std::unique_ptr<ChildProcess> StartEngine() {
        const int code = towlower(drive_.letter());
        auto engine = std::make_unique<ChildProcess>(this->engine(), L"-Embedding " + std::to_wstring(code));
        // The work folder appears just before the watch starts.
        const auto workFolder = WorkFolder();
        for (int i = 0; i < 200 && !std::filesystem::exists(workFolder); ++i) PumpMessagesFor(25);
        PumpMessagesFor(300);
        return engine;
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

    static inline std::unique_ptr<ComApartment> apartment_;
    static inline std::unique_ptr<WindowLibraries> libraries_;
    SpareDrive drive_;
};

}  // namespace veltrane::testing
