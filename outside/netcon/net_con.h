// NetCon: the suite's network class. It posts one request to the update
// server over WinHTTP and hands the answer to its events on the caller's
// thread, before SendRequest returns: ConnectionOpen, ConnectionStart with
// the announced length, DataArrival for each chunk (raw bytes, unchanged, so
// packages arrive intact), ConnectionEnd once the whole body is there.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace veltrane::net {

class NetConEvents {
public:
    virtual ~NetConEvents() = default;
    virtual void ConnectionOpen(int32_t connectionId) {}
    // dataLength: the announced body length, 0 when the server gave none.
    // Answering false drops the connection; SendRequest then reports failure.
    virtual bool ConnectionStart(int32_t connectionId, int64_t dataLength) { return true; }
    virtual bool DataArrival(int32_t connectionId, std::string_view data, int64_t fullLength) { return true; }
    // Raised only when the body arrived whole (as long as announced).
    virtual void ConnectionEnd(int32_t connectionId, int64_t dataLength) {}
};

inline constexpr int32_t kDefaultPort = -1;  // the HTTP default, 80
inline constexpr int32_t kFlagPost = 1;      // send the body with POST; else GET without a body

class NetCon {
public:
    explicit NetCon(NetConEvents* events = nullptr) : events_(events) {}

    // True only when the request was sent, answered with HTTP 200, and the
    // body was delivered whole. extraHeaders is one or more "Name: value\r\n"
    // lines sent as they are (the only User-Agent the request carries).
    bool SendRequest(const std::wstring& host, int32_t port, const std::wstring& path, std::string_view body,
                     std::string_view extraHeaders, int32_t flag);

    // True when a TCP connection to the server can be opened: the network
    // works as far as the update server.
    static bool IsConnected(const std::wstring& host, int32_t port);

    static std::string GetResponseField(std::string_view name, std::string_view answer);

private:
    NetConEvents* events_;
    int32_t nextConnectionId_ = 1;
};

}  // namespace veltrane::net
