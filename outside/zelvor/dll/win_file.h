// Files of the DLL, each handle owned by one object: the archive read at
// offsets, and one member file being written.
#pragma once

#include "outside/zelvor/core/byte_source.h"
#include "outside/zelvor/core/output_sink.h"

#include "libs/win32/scoped_handles.h"

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

namespace veltrane::zelvor {

// The archive on disk, opened for reading by its ANSI path.
class FileSource final : public ByteSource {
public:
    FileSource();
    ~FileSource() override;
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;

    bool Open(const std::string& path);
    bool Open(const std::wstring& path);
    uint64_t Size() const override { return size_; }
    bool ReadAt(uint64_t offset, std::span<uint8_t> out) const override;
    // The file is there but could not be opened or read (another program
    // holds it, a locked range, no access): whatever the reader concluded
    // from it says nothing about whether it is a ZIP archive.
    bool Unreadable() const { return unreadable_; }

private:
    bool Adopt(HANDLE file);
    bool ReadDirect(uint64_t offset, std::span<uint8_t> out) const;

    win32::ScopedHandle file_;
    uint64_t size_ = 0;
    mutable bool unreadable_ = false;
    // Small reads (headers, small members) are served from one window read
    // ahead: an archive of thousands of small members costs a few reads. Its
    // memory passes from one archive to the next (fresh memory costs a page
    // fault per page, which under Wine takes longer than reading the bytes
    // into it).
    mutable std::vector<uint8_t> window_;
    mutable uint64_t windowStart_ = 0;
    mutable size_t windowBytes_ = 0;
    mutable size_t windowAhead_ = 16 * 1024;  // what the next window reads ahead
};

// One member being written; the file is replaced if it exists.
class FileSink final : public OutputSink {
public:
    bool Create(const std::string& path);
    bool Create(const std::wstring& path);
    bool Write(std::span<const uint8_t> bytes) override;
    // Stamps the member's DOS date and time, then closes the file.
    void Finish(uint16_t dosDate, uint16_t dosTime);
    void Close() { file_.Close(); }

private:
    win32::ScopedHandle file_;
};

}  // namespace veltrane::zelvor
