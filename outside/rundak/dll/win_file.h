// Files for the library through Win32: a scoped handle, the archive as a
// byte source, and an output file as a byte sink.
#pragma once

#include "libs/win32/scoped_handles.h"

#include <windows.h>

#include <string>

#include "outside/rundak/byte_sink.h"
#include "outside/rundak/byte_source.h"

namespace rundak::win {

class FileSource final : public ByteSource {
public:
    // Opens for reading; others may go on reading, writing and deleting.
    explicit FileSource(const std::wstring& path);
    bool Valid() const { return static_cast<bool>(file_); }
    uint64_t Size() const override { return size_; }
    size_t ReadAt(uint64_t offset, uint8_t* buffer, size_t size) override;
    // A read was refused (a range another program locked, a device that
    // failed): what the reader made of the bytes says nothing of the file.
    bool ReadFailed() const { return readFailed_; }

private:
    veltrane::win32::ScopedHandle file_;
    uint64_t size_ = 0;
    bool readFailed_ = false;
};

// An output file, created on construction. Unless Commit is called, the file
// is deleted when the sink goes away: a failed unpack leaves nothing behind.
class FileSink final : public ByteSink {
public:
    explicit FileSink(const std::wstring& path);
    ~FileSink() override;
    FileSink(const FileSink&) = delete;
    FileSink& operator=(const FileSink&) = delete;

    bool Valid() const { return static_cast<bool>(file_); }
    bool Write(const uint8_t* data, size_t size) override;
    // Keeps the file; false when closing it failed.
    bool Commit();
    uint64_t written() const { return written_; }

private:
    std::wstring path_;
    veltrane::win32::ScopedHandle file_;
    bool committed_ = false;
    uint64_t written_ = 0;
};

}  // namespace rundak::win
