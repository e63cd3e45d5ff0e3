// The exported entries of Rundak.dll. Handles are checked against the set of
// open sessions, so a stale or foreign handle gets an error, not a crash.
#include <windows.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "outside/rundak/dll/archive_session.h"
#include "outside/rundak/rundak_api.h"

namespace {

using rundak::win::ArchiveSession;

// A function-local static is built on first use, and C++ guarantees that this happens once even
// when threads race.
std::mutex& SessionsLock() {
    static std::mutex lock;
    return lock;
}

// Owns each open session, keyed by its own address, which is also the handle the caller holds.
// Touch it only with SessionsLock held.
std::map<void*, std::unique_ptr<ArchiveSession>>& Sessions() {
    static std::map<void*, std::unique_ptr<ArchiveSession>> sessions;
    return sessions;
}

// The lock covers the lookup, not the use of the result. The pointer lives until RARCloseArchive
// removes the session, so a handle must not be closed while another call on it is running.
ArchiveSession* FindSession(void* handle) {
    std::lock_guard<std::mutex> guard(SessionsLock());
    auto it = Sessions().find(handle);
    return it == Sessions().end() ? nullptr : it->second.get();
}

std::wstring ArchivePath(const RAROpenArchiveDataEx& data) {
    if (data.ArcNameW != nullptr && data.ArcNameW[0] != L'\0') return data.ArcNameW;
    if (data.ArcName == nullptr || data.ArcName[0] == '\0') return {};
    const int count = MultiByteToWideChar(CP_ACP, 0, data.ArcName, -1, nullptr, 0);
    // With -1 as length the count includes the terminating zero: "a.rar" gives 6 and is cut to 5
    // below, 1 is an empty text and 0 a failed conversion.
    if (count <= 1) return {};
    std::wstring path(size_t(count), L'\0');
    MultiByteToWideChar(CP_ACP, 0, data.ArcName, -1, path.data(), count);
    path.resize(size_t(count - 1));
    return path;
}

}  // namespace

extern "C" {

__declspec(dllexport) void* RUNDAK_CALL RAROpenArchiveEx(RAROpenArchiveDataEx* data) {
    if (data == nullptr) return nullptr;
    // Set before anything can fail, so an error return leaves no stale values here.
    data->CmtSize = 0;
    data->CmtState = 0;
    data->Flags = 0;
    const std::wstring path = ArchivePath(*data);
    if (path.empty()) {
        data->OpenResult = ERAR_EOPEN;
        return nullptr;
    }
    auto session = std::make_unique<ArchiveSession>(path);
    unsigned int flags = 0;
    // Runs before the lock is taken, so a slow file does not hold up calls on other archives.
    const int result = session->Open(flags);
    data->Flags = flags;
    data->OpenResult = unsigned(result);
    if (result != ERAR_SUCCESS) return nullptr;  // the session closes its file here
    // Taken before the move below, which empties session.
    void* handle = session.get();
    std::lock_guard<std::mutex> guard(SessionsLock());
    Sessions().emplace(handle, std::move(session));
    return handle;
}

__declspec(dllexport) int RUNDAK_CALL RARReadHeaderEx(void* archive, RARHeaderDataEx* header) {
    ArchiveSession* session = FindSession(archive);
    if (session == nullptr) return ERAR_ECLOSE;
    if (header == nullptr) return ERAR_UNKNOWN;
    return session->ReadHeader(*header);
}

__declspec(dllexport) int RUNDAK_CALL RARProcessFileW(void* archive, int operation, wchar_t* destPath,
                                                      wchar_t* destName) {
    ArchiveSession* session = FindSession(archive);
    if (session == nullptr) return ERAR_ECLOSE;
    return session->Process(operation, destPath, destName);
}

__declspec(dllexport) int RUNDAK_CALL RARCloseArchive(void* archive) {
    // Declared outside the locked block so that the session is destroyed, and its file closed,
    // after the lock is released.
    std::unique_ptr<ArchiveSession> closing;
    {
        std::lock_guard<std::mutex> guard(SessionsLock());
        auto it = Sessions().find(archive);
        if (it == Sessions().end()) return ERAR_ECLOSE;
        closing = std::move(it->second);
        Sessions().erase(it);
    }
    return ERAR_SUCCESS;
}

}  // extern "C"
