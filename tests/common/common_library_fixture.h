// Registers the staged Common.dll for one test suite in a COM apartment.
#pragma once

#include "tests/common/com_test_support.h"

#include <gtest/gtest.h>

#include <memory>

namespace veltrane::testing {

class CommonLibraryTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The apartment comes first, and TearDownTestSuite goes in reverse, so the library is set
        // up and torn down while the apartment exists.
        apartment_ = std::make_unique<ComApartment>();
        library_ = std::make_unique<RegisteredLibrary>(StagedLibrary(L"Libraries\\Common.dll"));
    }
    static void TearDownTestSuite() {
        library_.reset();
        apartment_.reset();
    }
    // A failed registration is reported by each test of the suite, with its HRESULT.
    void SetUp() override { ASSERT_HRESULT_SUCCEEDED(library_->registration()); }

    static RegisteredLibrary& library() { return *library_; }

private:
    static inline std::unique_ptr<ComApartment> apartment_;
    static inline std::unique_ptr<RegisteredLibrary> library_;
};

}  // namespace veltrane::testing
