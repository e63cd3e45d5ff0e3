// Where the update server is: HKLM "SOFTWARE\Veltrane\Update" values
// "ServerHost" (text) and "ServerPort" (DWORD). Without them the suite asks
// "update.veltrane.net" on the HTTP default port. Tests and private
// installations point the two values elsewhere (127.0.0.1 and a port).
#pragma once

#include <cstdint>
#include <string>

namespace veltrane::net {

inline constexpr const wchar_t* kDefaultUpdateHost = L"update.veltrane.net";
inline constexpr const wchar_t* kUpdateServerKey = L"SOFTWARE\\Veltrane\\Update";
inline constexpr const wchar_t* kServerHostValue = L"ServerHost";
inline constexpr const wchar_t* kServerPortValue = L"ServerPort";

struct UpdateServer {
    std::wstring host = kDefaultUpdateHost;
    int32_t port = -1;  // the HTTP default
};

UpdateServer ReadUpdateServer();

}  // namespace veltrane::net
