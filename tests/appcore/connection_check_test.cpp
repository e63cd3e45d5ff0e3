// The main program's connection check asks the configured update server:
// a listening port there answers True, a closed one False.
#include <winsock2.h>
#include <ws2tcpip.h>

#include "app/core/shared/connection_check.h"
#include "outside/netcon/update_server.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// The server values for one test; the key is removed again afterwards
// (tests take the registry lock, and no test leaves the values behind).
class ServerSetting {
public:
    ServerSetting(const std::wstring& host, DWORD port) {
        RegCreateKeyExW(HKEY_LOCAL_MACHINE, veltrane::net::kUpdateServerKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                        &key_, nullptr);
        RegSetValueExW(key_, veltrane::net::kServerHostValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(host.c_str()),
                       static_cast<DWORD>((host.size() + 1) * sizeof(wchar_t)));
        RegSetValueExW(key_, veltrane::net::kServerPortValue, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&port),
                       sizeof port);
    }
    ~ServerSetting() {
        // Deletes the two values and closes the handle; the key itself stays.
        RegDeleteValueW(key_, veltrane::net::kServerHostValue);
        RegDeleteValueW(key_, veltrane::net::kServerPortValue);
        RegCloseKey(key_);
    }

private:
    HKEY key_ = nullptr;
};

// A TCP port on the loopback address. It never calls accept, because the system completes incoming
// connections into the listen backlog by itself.
class Listener {
public:
    Listener() {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
        socket_ = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(socket_, 4);
        int size = sizeof address;
        // The address was bound with port 0, so the system chose a free port. Only this call tells
        // which one, in network byte order.
        getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &size);
        port_ = ntohs(address.sin_port);
    }
    ~Listener() {
        Close();
        WSACleanup();
    }
    // May be called twice: the socket is marked invalid after closing, so the destructor does not
    // close it again.
    void Close() {
        if (socket_ != INVALID_SOCKET) closesocket(socket_);
        socket_ = INVALID_SOCKET;
    }
    DWORD port() const { return port_; }

private:
    SOCKET socket_ = INVALID_SOCKET;
    DWORD port_ = 0;
};

TEST(ConnectionCheck, AsksTheConfiguredUpdateServer) {
    Listener server;
    ASSERT_NE(server.port(), 0u);
    {
        ServerSetting setting(L"127.0.0.1", server.port());
        EXPECT_TRUE(veltrane::app::IsConnected());
    }
    // The port is kept for the second half, where the same number has no listener any more and the
    // check must answer false.
    const DWORD port = server.port();
    server.Close();
    ServerSetting closed(L"127.0.0.1", port);
    EXPECT_FALSE(veltrane::app::IsConnected());
}

}  // namespace
