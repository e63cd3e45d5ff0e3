/*
 * Gives tests resources that undo themselves: a folder with a name of its own, and environment
 * values put back on destruction. Files are written and read in binary mode, so line ends and NUL
 * bytes pass unchanged. The Windows folder override is simply two such environment values,
 * restored when its members are destroyed.
 */
#include "tests/support/temp_folder.h"

#include "tests/support/exact_names.h"

#include <windows.h>

#include <atomic>
#include <fstream>
#include <sstream>
#include <vector>

namespace veltrane::testing {

TempFolder::TempFolder() {
    static std::atomic<int> counter{0};
    const auto base = std::filesystem::temp_directory_path();
    for (;;) {
        auto candidate = base / (L"vt" + std::to_wstring(GetCurrentProcessId()) + L"_" +
                                 std::to_wstring(counter++) + L"_" + std::to_wstring(GetTickCount()));
        // False means the name is taken, so the loop tries the next counter value; a real error
        // throws and ends the loop.
        if (std::filesystem::create_directory(candidate)) {
            path_ = candidate;
            return;
        }
    }
}

TempFolder::~TempFolder() {
    // Names ending in a dot or blank go first: a plain removal cannot reach them.
    RemoveExactNames(path_.wstring());
    // The error_code form reports a file still in use without throwing from the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path TempFolder::WriteFile(const std::filesystem::path& relative, const std::string& bytes) const {
    const auto file = path_ / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return file;
}

std::string ReadWholeFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

// The name is kept as a pointer, so its text must outlive the object.
ScopedEnvironmentValue::ScopedEnvironmentValue(const wchar_t* name, const std::wstring& value) : name_(name) {
    std::vector<wchar_t> buffer(32768);
    const DWORD n = GetEnvironmentVariableW(name, buffer.data(), 32768);
    if (n > 0 && n < 32768) previous_.emplace(buffer.data(), n);
    SetEnvironmentVariableW(name, value.c_str());
}

ScopedEnvironmentValue::~ScopedEnvironmentValue() {
    // A null value deletes the variable.
    SetEnvironmentVariableW(name_, previous_ ? previous_->c_str() : nullptr);
}

WindowsFolderOverride::WindowsFolderOverride(const std::filesystem::path& folder)
    : windir_(L"WINDIR", folder.wstring()), hook_(kWindowsFolderHook, folder.wstring()) {
    std::filesystem::create_directories(folder / L"Temp");
}

}  // namespace veltrane::testing
