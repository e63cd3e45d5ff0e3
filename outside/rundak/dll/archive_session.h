// One open archive of the library interface: the file, the reader and the
// member read last.
#pragma once

#include <string>

#include "outside/rundak/archive_reader.h"
#include "outside/rundak/dll/win_file.h"
#include "outside/rundak/rundak_api.h"

namespace rundak::win {

class ArchiveSession {
public:
    explicit ArchiveSession(const std::wstring& path);
    ArchiveSession(const ArchiveSession&) = delete;
    ArchiveSession& operator=(const ArchiveSession&) = delete;

    // ERAR_* result of opening; the flags for RAROpenArchiveDataEx.
    int Open(unsigned int& flags);
    int ReadHeader(RARHeaderDataEx& header);
    int Process(int operation, const wchar_t* destPath, const wchar_t* destName);

private:
    int Extract(const wchar_t* destPath, const wchar_t* destName);

    std::wstring path_;
    FileSource source_;
    ArchiveReader reader_;
    MemberEntry entry_;
    bool haveEntry_ = false;
};

int ErrorCode(Status status);

}  // namespace rundak::win
