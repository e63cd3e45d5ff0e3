/*
 * Runs programs inside a Windows job object and records the processes the job reports. Start puts
 * a suspended program into the job and lets it run; the system posts the job's notices to a
 * completion port, and the reader thread turns them into members, image names and lines of text.
 * NextStarted sleeps on the condition variable until the reader has named a fitting member, then
 * hands its handle to the caller. One lock guards the members and the text, which both threads
 * touch.
 */
#include "tests/appcore/process_job.h"

#include "suite/window/quoted_program.h"
#include "tests/support/child_process.h"

#include <chrono>

namespace veltrane::testing {

namespace {

// Posted to the port to end the reader; the job's own notices carry the job
// handle as their key.
constexpr ULONG_PTR kStopKey = 1;
// How often a member that has no image yet is asked again.
constexpr DWORD kNamePollMs = 5;

std::wstring ImageName(HANDLE process) {
    wchar_t image[MAX_PATH] = {};
    DWORD size = MAX_PATH;
    if (!QueryFullProcessImageNameW(process, 0, image, &size)) return {};
    return std::filesystem::path(image).filename().wstring();
}

}  // namespace

// The port is linked before a process can join the job, so the first start is reported too. Handle
// values are multiples of four, so the job handle used as key cannot be mistaken for kStopKey.
ProcessJob::ProcessJob() : job_(CreateJobObjectW(nullptr, nullptr)) {
    port_.Reset(CreateIoCompletionPort(INVALID_HANDLE_VALUE, nullptr, 0, 1));
    JOBOBJECT_ASSOCIATE_COMPLETION_PORT link{};
    link.CompletionKey = job_.get();
    link.CompletionPort = port_.get();
    SetInformationJobObject(job_.get(), JobObjectAssociateCompletionPortInformation, &link, sizeof link);
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    SetInformationJobObject(job_.get(), JobObjectExtendedLimitInformation, &limits, sizeof limits);
    reader_ = std::thread([this] { TakeNotices(); });
}

ProcessJob::~ProcessJob() {
    // The reader uses the port, the lock and the members, so it has to end before they are
    // destroyed.
    PostQueuedCompletionStatus(port_.get(), 0, kStopKey, nullptr);
    reader_.join();
}

win32::ScopedHandle ProcessJob::Start(const std::filesystem::path& program) {
    std::wstring commandLine = app::QuotedProgram(program.wstring());
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (!CreateProcessTwice(nullptr, commandLine, FALSE, CREATE_SUSPENDED, program.parent_path().c_str(), startup,
                            info))
        return {};
    win32::ScopedHandle thread(info.hThread);
    // Still suspended here, the program cannot have made a child yet; a child made later joins its
    // parent's job on creation.
    AssignProcessToJobObject(job_.get(), info.hProcess);
    ResumeThread(thread.get());
    return win32::ScopedHandle(info.hProcess);
}

void ProcessJob::TakeNotices() {
    bool unnamed = false;
    for (;;) {
        DWORD message = 0;
        ULONG_PTR key = 0;
        LPOVERLAPPED data = nullptr;
        // While a name is outstanding, running out of the 5 ms is the normal way down to
        // NameNewMembers; otherwise the thread sleeps until a notice comes.
        const BOOL got = GetQueuedCompletionStatus(port_.get(), &message, &key, &data, unnamed ? kNamePollMs : INFINITE);
        if (got && key == kStopKey) return;
        if (got) {
            // A job notice carries the process id in the place of the OVERLAPPED pointer.
            const DWORD id = static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(data));
            std::lock_guard guard(lock_);
            if (message == JOB_OBJECT_MSG_NEW_PROCESS) {
                Member member;
                member.id = id;
                member.process.Reset(OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id));
                if (member.process) members_.push_back(std::move(member));
                else Note(id, L"began and ended before it was opened");
            } else if (message == JOB_OBJECT_MSG_EXIT_PROCESS || message == JOB_OBJECT_MSG_ABNORMAL_EXIT_PROCESS) {
                for (Member& member : members_)
                    if (member.id == id) member.ended = true;
                Note(id, L"ended");
            }
        } else if (!unnamed) {
            return;  // the port is gone
        }
        std::lock_guard guard(lock_);
        unnamed = NameNewMembers();
    }
}

bool ProcessJob::NameNewMembers() {
    bool unnamed = false;
    for (Member& member : members_) {
        if (!member.name.empty() || !member.process) continue;
        // An image once mapped keeps its name after the process ends.
        member.name = ImageName(member.process.get());
        if (!member.name.empty()) {
            Note(member.id, L"began as \"" + member.name + L"\"");
            named_.notify_all();
        } else if (member.ended) {
            Note(member.id, L"ended before it had an image");
            // Without a handle the member is skipped from now on, so it no longer keeps the reader
            // polling.
            member.process.Reset();
        } else {
            unnamed = true;
        }
    }
    return unnamed;
}

win32::ScopedHandle ProcessJob::NextStarted(const wchar_t* imageName, DWORD timeoutMs) {
    std::unique_lock guard(lock_);
    win32::ScopedHandle found;
    // The condition is tested once before any waiting, so a process named earlier is found at
    // once. Members passed over are given up: after a match at index 2, nextMember_ is 3 and
    // indexes 0 and 1 are not looked at again.
    named_.wait_for(guard, std::chrono::milliseconds(timeoutMs), [&] {
        for (std::size_t i = nextMember_; i < members_.size(); ++i) {
            Member& member = members_[i];
            if (!member.process || _wcsicmp(member.name.c_str(), imageName) != 0) continue;
            found = std::move(member.process);
            nextMember_ = i + 1;
            return true;
        }
        return false;
    });
    return found;
}

std::wstring ProcessJob::Notices() const {
    std::lock_guard guard(lock_);
    return notices_;
}

// The caller holds lock_, which must not be taken here again: std::mutex is not recursive.
void ProcessJob::Note(DWORD id, const std::wstring& what) {
    notices_ += L"\n  process " + std::to_wstring(id) + L" " + what;
}

}  // namespace veltrane::testing
