#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace veltrane::testing {

// A fresh folder under the system's temporary folder, removed with everything
// in it when the object goes away.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::wstring wpath() const { return path_.wstring(); }
    // Creates the folders and writes the bytes; returns the file's path.
    std::filesystem::path WriteFile(const std::filesystem::path& relative, const std::string& bytes) const;

private:
    std::filesystem::path path_;
};

std::string ReadWholeFile(const std::filesystem::path& file);

// An environment value of this process set for the object's lifetime, then
// restored (or removed again).
class ScopedEnvironmentValue {
public:
    ScopedEnvironmentValue(const wchar_t* name, const std::wstring& value);
    ~ScopedEnvironmentValue();
    ScopedEnvironmentValue(const ScopedEnvironmentValue&) = delete;
    ScopedEnvironmentValue& operator=(const ScopedEnvironmentValue&) = delete;

private:
    const wchar_t* name_;
    std::optional<std::wstring> previous_;
};

// A "Windows folder" for one test: the suite's programs of a test build take
// it from the test hook below (the system's folder otherwise), the test's
// stand-ins from WINDIR; pointing both here keeps their Temp files private.
inline constexpr wchar_t kWindowsFolderHook[] = L"VELTRANE_TEST_WINDOWS_FOLDER";
class WindowsFolderOverride {
public:
    explicit WindowsFolderOverride(const std::filesystem::path& folder);

private:
    ScopedEnvironmentValue windir_;
    ScopedEnvironmentValue hook_;
};

}  // namespace veltrane::testing
