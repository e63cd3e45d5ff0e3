#pragma once

#include <filesystem>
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

// A "Windows folder" for one test: the engine and the main program read WINDIR
// from the environment, so pointing it here keeps their Temp files private.
class WindowsFolderOverride {
public:
    explicit WindowsFolderOverride(const std::filesystem::path& folder);
    ~WindowsFolderOverride();
    WindowsFolderOverride(const WindowsFolderOverride&) = delete;
    WindowsFolderOverride& operator=(const WindowsFolderOverride&) = delete;

private:
    std::wstring previous_;
    bool hadPrevious_ = false;
};

}  // namespace veltrane::testing
