/*
 * Steers the local update server and reads back what it received, purely through files in a shared
 * folder. The constructor takes the port and folder from the environment, and the other methods
 * work below that folder. Answers are set by replacing files there, and recorded requests come
 * back as raw bytes that RequestHead and RequestBody split.
 */
#include "tests/updater/test_server.h"

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace veltrane::testing {

namespace {

std::wstring Environment(const wchar_t* name) {
    wchar_t value[2048];
    const DWORD n = GetEnvironmentVariableW(name, value, 2048);
    // When the buffer is too small, the call returns the size it needs, which is 2048 or more.
    // Such a value is treated like an unset one instead of being cut.
    return n > 0 && n < 2048 ? std::wstring(value, n) : std::wstring();
}

void WriteAll(const std::filesystem::path& file, const std::string& bytes) {
    const std::filesystem::path part = file.wstring() + L".part";
    {
        // The inner block closes the stream, which flushes it, before the file is moved. The move
        // then swaps in the complete file under its final name, so the server does not read a
        // half-written one.
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    MoveFileExW(part.wstring().c_str(), file.wstring().c_str(), MOVEFILE_REPLACE_EXISTING);
}

}  // namespace

TestServer::TestServer() {
    // An unset variable gives an empty text and _wtoi turns that into 0, which available() reports
    // as no server.
    port_ = _wtoi(Environment(L"VELTRANE_TEST_SERVER_PORT").c_str());
    folder_ = Environment(L"VELTRANE_TEST_SERVER_DIR");
}

void TestServer::Control(const std::map<std::string, std::string>& values) const {
    std::string text;
    for (const auto& [key, value] : values) text += key + "=" + value + "\n";
    WriteAll(folder_ / L"control.txt", text);
}

void TestServer::UpdateText(const std::string& bytes) const { WriteAll(folder_ / L"update-text.txt", bytes); }

void TestServer::DefaultUpdateText() const { DeleteFileW((folder_ / L"update-text.txt").wstring().c_str()); }

std::vector<std::string> TestServer::Requests() const {
    // Only the server's own records folder is listed.
    std::vector<std::filesystem::path> files;
    std::error_code error;
    // With the error code a missing folder gives an empty list instead of an exception.
    for (const auto& entry : std::filesystem::directory_iterator(folder_ / L"requests", error))
        if (entry.path().extension() == L".bin") files.push_back(entry.path());
    // Directory listing has no promised order. Sorting by path gives the arrival order as long as
    // the server's file names sort that way.
    std::sort(files.begin(), files.end());
    std::vector<std::string> requests;
    for (const auto& file : files) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream all;
        all << in.rdbuf();
        requests.push_back(all.str());
    }
    return requests;
}

void TestServer::ForgetRequests() const {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder_ / L"requests", error))
        std::filesystem::remove(entry.path(), error);
}

std::string RequestBody(const std::string& request) {
    const size_t end = request.find("\r\n\r\n");
    return end == std::string::npos ? std::string() : request.substr(end + 4);
}

std::string RequestHead(const std::string& request) {
    const size_t end = request.find("\r\n\r\n");
    // Adding 2 keeps the line break of the last header, so every header line ends alike. Without a
    // blank line the whole request counts as head and the body is empty.
    return end == std::string::npos ? request : request.substr(0, end + 2);
}

}  // namespace veltrane::testing
