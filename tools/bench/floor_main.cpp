// The floor of a scan: open, read and MD5-hash every file of a folder tree,
// nothing else. The benchmark compares the engine with it.
//   BenchFloor.exe <folder>
#include <windows.h>
#include <wincrypt.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Totals {
    unsigned files = 0;
    unsigned long long bytes = 0;
};

// The caller's buffer is reused for each file and must not be empty, since a zero-byte read ends
// the loop. A file that cannot be opened is left out of both totals.
void HashFile(HCRYPTPROV provider, const std::wstring& path, std::vector<BYTE>& buffer, Totals& totals) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    HCRYPTHASH hash = 0;
    if (CryptCreateHash(provider, CALG_MD5, 0, 0, &hash)) {
        DWORD read = 0;
        while (ReadFile(file, buffer.data(), static_cast<DWORD>(buffer.size()), &read, nullptr) && read > 0) {
            CryptHashData(hash, buffer.data(), read, 0);
            totals.bytes += read;
        }
        BYTE digest[16];
        DWORD size = sizeof digest;
        // Asking for the value makes the provider finish the MD5 computation, so that step is part
        // of the measured work; the digest itself is not used.
        CryptGetHashParam(hash, HP_HASHVAL, digest, &size, 0);
        CryptDestroyHash(hash);
    }
    CloseHandle(file);
    ++totals.files;
}

// Depth first, with one search handle open per folder level. A folder that cannot be listed is
// skipped and the walk goes on.
void Walk(HCRYPTPROV provider, const std::wstring& folder, std::vector<BYTE>& buffer, Totals& totals) {
    WIN32_FIND_DATAW entry;
    HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        const std::wstring name = entry.cFileName;
        // Without this the walk would recurse into the same folder or its parent without end.
        // `continue` still runs the loop condition, so the search moves on.
        if (name == L"." || name == L"..") continue;
        const std::wstring path = folder + L"\\" + name;
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            Walk(provider, path, buffer, totals);
        else
            HashFile(provider, path, buffer, totals);
    } while (FindNextFileW(find, &entry));
    FindClose(find);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: BenchFloor <folder>\n");
        return 2;
    }
    HCRYPTPROV provider = 0;
    // CRYPT_VERIFYCONTEXT needs no stored key container, and hashing uses no keys.
    if (!CryptAcquireContextW(&provider, nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT)) return 1;
    std::vector<BYTE> buffer(1 << 20);
    Totals totals;
    Walk(provider, argv[1], buffer, totals);
    CryptReleaseContext(provider, 0);
    std::printf("files: %u\nbytes: %llu\n", totals.files, totals.bytes);
    return 0;
}
