// Real time's detections whose rows the threat database refused (another
// program holds its write lock, the disk is full). Real time has no scan end
// to name them at: they are tried again on its idle ticks and once more when
// it ends, and those still not written then are named in a real-time report
// of real time's end, never claimed to wait in the action queue.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace veltrane::engine {

struct Engine;

// "Threat found, but not added to the list ...: <display path> (<threat>)"
// while a row of the detection is kept, not written; nothing otherwise.
std::optional<std::wstring> UnfiledLine(Engine& engine, const std::wstring& name, int32_t archiveFlag,
                                        const std::wstring& path, const std::wstring& displayPath);

// What became of the kept rows at real time's end.
struct UnfiledRowsAtEnd {
    std::size_t named = 0;    // in the report of the end
    std::size_t unnamed = 0;  // lost: the report could not be written
};

// When real time ends (the language still loaded): a last try, then one
// report naming every row still not written (more only when one would be
// longer than the main program shows whole).
[[nodiscard]] UnfiledRowsAtEnd NameUnfiledRealtimeRows(Engine& engine);

// The real-time engine's exit code when kept rows were lost: neither
// written nor named.
inline constexpr int kExitUnfiledRowsLost = 3;

}  // namespace veltrane::engine
