#pragma once

#include "libs/win32/scoped_handles.h"

#include <windows.h>

#include <condition_variable>
#include <cstddef>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace veltrane::testing {

// A job that every process a started program makes belongs to. A thread of
// its own takes the job's notices as they come: each new process is opened
// at once, so one that ends before the test asks for it is still known by
// its name and exit code. A process is taken as ended only when the job says
// so: Wine shows a process object as signalled, and without an image, until
// its first thread runs. Closing the job ends what still runs.
class ProcessJob {
public:
    ProcessJob();
    ~ProcessJob();
    ProcessJob(const ProcessJob&) = delete;
    ProcessJob& operator=(const ProcessJob&) = delete;

    // Starts the program in the job; its handle, or none.
    win32::ScopedHandle Start(const std::filesystem::path& program);

    // The next process of the job, after the one this last gave, whose image
    // has the name; none when none starts in the time.
    win32::ScopedHandle NextStarted(const wchar_t* imageName, DWORD timeoutMs);

    // What the job told so far, one process event per line: a failure says
    // which processes began and how they ended.
    std::wstring Notices() const;

private:
    struct Member {
        DWORD id = 0;
        win32::ScopedHandle process;
        std::wstring name;
        bool ended = false;
    };

    void TakeNotices();
    // Reads the names not yet known; true while some member still has none.
    bool NameNewMembers();
    void Note(DWORD id, const std::wstring& what);

    win32::ScopedHandle job_;
    win32::ScopedHandle port_;
    mutable std::mutex lock_;
    std::condition_variable named_;
    std::vector<Member> members_;
    std::size_t nextMember_ = 0;
    std::wstring notices_;
    std::thread reader_;
};

}  // namespace veltrane::testing
