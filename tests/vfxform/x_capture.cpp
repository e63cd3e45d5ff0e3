/*
 * Captures the pixels the X server holds for a Wine window by running the Unix xwd program and
 * decoding its dump. CaptureXWindowWhen repeats the round of finding the X window, dumping it and
 * testing the image until the caller's condition holds or time runs out. Within a round,
 * CaptureXWindow passes the dump through a temporary file, and ParseXwd both decodes it and
 * decides whether it is complete. Failures come back as an empty optional, with the reason in
 * `why` when the caller gave one.
 */
#include "tests/vfxform/x_capture.h"

#include "libs/win32/message_pump.h"
#include "libs/win32/scoped_handles.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace veltrane::testing {
namespace {

// Reads high byte first, the order of the header fields. There is no bounds check: the caller
// makes sure that `at + 3` lies inside `b`.
uint32_t Big32(const std::vector<uint8_t>& b, size_t at) {
    return (uint32_t{b[at]} << 24) | (uint32_t{b[at + 1]} << 16) | (uint32_t{b[at + 2]} << 8) | b[at + 3];
}

void Say(std::string* why, const std::string& text) {
    if (why) *why = text;
}

}  // namespace

unsigned long XWindowOf(HWND window) {
    // Wine keeps the X window of a top-level window as a window property.
    return static_cast<unsigned long>(reinterpret_cast<ULONG_PTR>(GetPropA(window, "__wine_x11_whole_window")));
}

std::optional<XImage> ParseXwd(const std::vector<uint8_t>& b, std::string* why) {
    // Covers every header field read below, the last of which ends at byte 79. Say returns
    // nothing, so the comma expression yields the nullopt.
    if (b.size() < 100) return Say(why, "xwd dump shorter than its header"), std::nullopt;
    const uint32_t headerSize = Big32(b, 0);
    const uint32_t format = Big32(b, 8);
    const uint32_t depth = Big32(b, 12);
    const uint32_t width = Big32(b, 16);
    const uint32_t height = Big32(b, 20);
    const uint32_t byteOrder = Big32(b, 28);
    const uint32_t bitsPerPixel = Big32(b, 44);
    const uint32_t bytesPerLine = Big32(b, 48);
    const uint32_t colours = Big32(b, 76);
    if (format != 2 || (bitsPerPixel != 32 && bitsPerPixel != 24) || width == 0 || height == 0 || width > 10000 ||
        height > 10000)
        return Say(why, "xwd dump of an unexpected kind"), std::nullopt;
    // The pixels follow the header and a colour table of 12 bytes per entry.
    const size_t data = static_cast<size_t>(headerSize) + static_cast<size_t>(colours) * 12;
    // Rows may be padded but not short: 60 pixels at 32 bits need at least 240 bytes per line. A
    // dump still being written fails here too, which CaptureXWindow relies on.
    if (bytesPerLine < width * (bitsPerPixel / 8) || data + static_cast<size_t>(bytesPerLine) * height > b.size())
        return Say(why, "xwd dump shorter than its pixels"), std::nullopt;
    XImage image;
    image.width = static_cast<int>(width);
    image.height = static_cast<int>(height);
    image.depth = static_cast<int>(depth);
    image.pixels.resize(static_cast<size_t>(width) * height);
    const size_t step = bitsPerPixel / 8;
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            const size_t at = data + static_cast<size_t>(y) * bytesPerLine + x * step;
            uint32_t value = 0;
            // Both branches give the same value: opaque red is stored as 00 00 FF FF here and as
            // FF FF 00 00 in the other order, and reads as 0xFFFF0000 either way.
            if (byteOrder == 0) {  // least significant byte first
                for (size_t i = 0; i < step; ++i) value |= uint32_t{b[at + i]} << (8 * i);
            } else {
                for (size_t i = 0; i < step; ++i) value = (value << 8) | b[at + i];
            }
            // Without a 32-bit visual the top byte carries no alpha, so the pixel is made opaque:
            // 0x00FF0000 becomes 0xFFFF0000.
            if (depth <= 24) value |= 0xFF000000u;
            image.pixels[static_cast<size_t>(y) * width + x] = value;
        }
    }
    return image;
}

std::optional<XImage> CaptureXWindow(unsigned long xWindow, std::string* why) {
    if (!xWindow) return Say(why, "no X window"), std::nullopt;
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    // The process and window numbers keep test processes running side by side from sharing a dump.
    const std::wstring dumpWindows = std::wstring(temp) + L"vfx-capture-" + std::to_wstring(GetCurrentProcessId()) +
                                     L"-" + std::to_wstring(xWindow) + L".xwd";
    char unixPath[MAX_PATH * 4] = {};
    // Wine maps its paths to Unix ones; xwd needs the Unix name.
    using ToUnix = char*(CDECL*)(const wchar_t*);
    auto toUnix = reinterpret_cast<ToUnix>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name"));
    if (!toUnix) return Say(why, "not running under Wine"), std::nullopt;
    DeleteFileW(dumpWindows.c_str());
    {
        // Opened without sharing, so the inner scope has to close the handle before the file is
        // read back below.
        HANDLE created = CreateFileW(dumpWindows.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        win32::ScopedHandle holder(created);
    }
    char* converted = toUnix(dumpWindows.c_str());
    if (!converted) return Say(why, "no Unix name for the dump"), std::nullopt;
    lstrcpynA(unixPath, converted, sizeof unixPath);
    HeapFree(GetProcessHeap(), 0, converted);

    std::wstring command = L"/usr/bin/xwd -silent -id " + std::to_wstring(xWindow) + L" -out ";
    for (const char* c = unixPath; *c; ++c) command += static_cast<wchar_t>(*c);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // Wine starts a Unix program given by its Unix path.
    if (!CreateProcessW(L"/usr/bin/xwd", command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process))
        return Say(why, "xwd did not start: error " + std::to_string(GetLastError())), std::nullopt;
    win32::ScopedHandle processHandle(process.hProcess);
    win32::ScopedHandle threadHandle(process.hThread);
    std::vector<uint8_t> bytes;
    // A Unix child is not waitable like a Windows one: wait for the dump to
    // be complete instead (it stops growing and parses).
    for (int attempt = 0; attempt < 100; ++attempt) {
        // A dump counts as finished when two reads in a row have the same size and it parses:
        // sizes 0, 8000, 14500, 14500 lead to a parse on the fourth read. If xwd merely paused,
        // the parse fails and the loop goes on, for at least 5 seconds in all.
        Sleep(50);
        std::ifstream in(std::filesystem::path(dumpWindows), std::ios::binary);
        std::vector<uint8_t> now((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!now.empty() && now.size() == bytes.size()) {
            if (auto image = ParseXwd(now, why)) {
                DeleteFileW(dumpWindows.c_str());
                return image;
            }
        }
        bytes = std::move(now);
    }
    DeleteFileW(dumpWindows.c_str());
    // Keeps a more exact reason that ParseXwd left.
    if (why && why->empty()) *why = "xwd wrote no complete dump";
    return std::nullopt;
}

std::optional<XImage> CaptureXWindowWhen(HWND window, const std::function<bool(const XImage&)>& shows,
                                         std::string* why, DWORD boundMs) {
    const ULONGLONG end = GetTickCount64() + boundMs;
    for (;;) {
        win32::DoEvents();
        // The X window is looked up anew in each round, as it may not exist yet in the first.
        std::optional<XImage> image = CaptureXWindow(XWindowOf(window), why);
        // The time is checked after a capture, so even a bound of 0 gives one try. At the bound
        // the image returns although `shows` refused it, so callers must check its content
        // themselves.
        if ((image && shows(*image)) || GetTickCount64() >= end) return image;
        win32::WaitWithMessages(50);
    }
}

}  // namespace veltrane::testing
