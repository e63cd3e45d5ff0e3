// NetCon::IsConnected: a TCP connection to the update server, opened and
// closed again. It tells the updater (and the main program, before it starts
// one) whether asking the server can work at all.
#include <winsock2.h>
#include <ws2tcpip.h>

#include "outside/netcon/net_con.h"

#include <string>

namespace veltrane::net {

namespace {

constexpr long kConnectWaitSeconds = 5;

// Pairs WSAStartup with WSACleanup, and cleans up only if startup succeeded. IsConnected declares
// it before the address list and the sockets, so it is destroyed last and Winsock is still up when
// they are released.
class WinsockSession {
public:
    WinsockSession() {
        WSADATA data;
        ok_ = WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }
    ~WinsockSession() {
        if (ok_) WSACleanup();
    }
    WinsockSession(const WinsockSession&) = delete;
    WinsockSession& operator=(const WinsockSession&) = delete;
    bool ok() const { return ok_; }

private:
    bool ok_ = false;
};

// Sole owner of the handle; a copy would close the same socket twice.
class ScopedSocket {
public:
    explicit ScopedSocket(SOCKET socket) : socket_(socket) {}
    ~ScopedSocket() {
        if (socket_ != INVALID_SOCKET) closesocket(socket_);
    }
    ScopedSocket(const ScopedSocket&) = delete;
    ScopedSocket& operator=(const ScopedSocket&) = delete;
    SOCKET get() const { return socket_; }

private:
    SOCKET socket_;
};

class ScopedAddresses {
public:
    ~ScopedAddresses() {
        if (list_) FreeAddrInfoW(list_);
    }
    // Lets GetAddrInfoW store its list here. It suits a single call, because a second would
    // overwrite the pointer without freeing the first list.
    ADDRINFOW** receive() { return &list_; }
    ADDRINFOW* get() const { return list_; }

private:
    ADDRINFOW* list_ = nullptr;
};

// The socket is made non-blocking so that select bounds the wait instead of the system's own
// connect timeout. The five seconds apply to each address, so three silent addresses can take
// about 15 seconds.
bool ConnectWithin(const ADDRINFOW& address) {
    ScopedSocket socket(::socket(address.ai_family, address.ai_socktype, address.ai_protocol));
    if (socket.get() == INVALID_SOCKET) return false;
    u_long nonBlocking = 1;
    ioctlsocket(socket.get(), FIONBIO, &nonBlocking);
    if (connect(socket.get(), address.ai_addr, static_cast<int>(address.ai_addrlen)) == 0) return true;
    // This error means the connection is under way; anything else is an immediate failure.
    if (WSAGetLastError() != WSAEWOULDBLOCK) return false;
    fd_set writable;
    fd_set failed;
    FD_ZERO(&writable);
    FD_ZERO(&failed);
    FD_SET(socket.get(), &writable);
    // Winsock reports a failed connect through the exception set, so watching only for writability
    // would wait out the full time on a refusal.
    FD_SET(socket.get(), &failed);
    timeval wait{kConnectWaitSeconds, 0};
    // Covers both the timeout, 0, and an error, which is negative.
    if (select(0, nullptr, &writable, &failed, &wait) <= 0) return false;
    if (FD_ISSET(socket.get(), &failed)) return false;
    int error = 0;
    int size = sizeof error;
    getsockopt(socket.get(), SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &size);
    return error == 0 && FD_ISSET(socket.get(), &writable);
}

}  // namespace

bool NetCon::IsConnected(const std::wstring& host, int32_t port) {
    if (host.empty()) return false;
    WinsockSession winsock;
    if (!winsock.ok()) return false;
    // A port outside the range falls back to 80, so 70000 becomes "80", while 0 is passed on as it
    // is.
    const std::wstring service = std::to_wstring(port < 0 || port > 65535 ? 80 : port);
    ADDRINFOW hints{};
    // Asks for IPv4 and IPv6 addresses alike; they are tried in the order returned, and the first
    // that connects ends the search.
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    ScopedAddresses addresses;
    if (GetAddrInfoW(host.c_str(), service.c_str(), &hints, addresses.receive()) != 0) return false;
    for (const ADDRINFOW* address = addresses.get(); address; address = address->ai_next)
        if (ConnectWithin(*address)) return true;
    return false;
}

}  // namespace veltrane::net
