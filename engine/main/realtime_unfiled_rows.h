// Real time's detections whose rows the threat database refused (another
// program holds its write lock, the disk is full). Real time has no scan end
// to name them at: they are tried again on its idle ticks and once more when
// it ends, and one still not written then is named in a real-time report of
// its own, never claimed to wait in the action queue.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace veltrane::engine {

struct Engine;

// "Threat found, but not added to the list ...: <display path> (<threat>)"
// while a row of the detection is kept, not written; nothing otherwise.
std::optional<std::wstring> UnfiledLine(Engine& engine, const std::wstring& name, int32_t archiveFlag,
                                        const std::wstring& path, const std::wstring& displayPath);

// When real time ends (the language still loaded): a last try, then a
// real-time report for each row still not written.
void NameUnfiledRealtimeRows(Engine& engine);

}  // namespace veltrane::engine
