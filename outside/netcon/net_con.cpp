/*
 * Runs one blocking HTTP exchange per SendRequest call: it opens a WinHTTP session, connection and
 * request, sends, insists on status 200 and then passes the body to the events object chunk by
 * chunk. The three handles are locals, so an early return closes whatever is open, in reverse
 * order of opening. Events start only after the status check: a failure before it raises none, and
 * a failure after it returns false without ConnectionEnd.
 */
#include "outside/netcon/net_con.h"

#include "outside/netcon/response_fields.h"
#include "outside/netcon/winhttp_handle.h"

#include <vector>

namespace veltrane::net {

namespace {

// Long enough for a slow link, short enough that a dead server never leaves
// the updater (and whoever watches its status) waiting for good.
constexpr int kResolveTimeoutMs = 15000;
constexpr int kConnectTimeoutMs = 15000;
constexpr int kSendTimeoutMs = 30000;
constexpr int kReceiveTimeoutMs = 60000;

// Gives each byte the character of the same code, 0 to 255. Going through unsigned char keeps a
// byte such as 0xE9 from being sign-extended to 0xFFE9 where char is signed.
std::wstring Widen(std::string_view text) {
    std::wstring wide;
    wide.reserve(text.size());
    for (char c : text) wide.push_back(static_cast<wchar_t>(static_cast<unsigned char>(c)));
    return wide;
}

// An exact, case-sensitive match. SendRequest bypasses the proxy for these hosts, because a proxy
// would take such a name to mean itself.
bool IsLoopback(const std::wstring& host) {
    return host == L"127.0.0.1" || host == L"localhost" || host == L"::1";
}

// -1 when the server announced no length.
int64_t ContentLength(HINTERNET request) {
    // Read as text because WinHTTP's number flag yields a 32-bit value, too small for a body of 4
    // GB or more.
    wchar_t text[32] = {};
    DWORD size = sizeof text;
    if (!WinHttpQueryHeaders(request, WINHTTP_QUERY_CONTENT_LENGTH, WINHTTP_HEADER_NAME_BY_INDEX, text, &size,
                             WINHTTP_NO_HEADER_INDEX))
        return -1;
    int64_t value = 0;
    for (const wchar_t* p = text; *p; ++p) {
        if (*p < L'0' || *p > L'9') return -1;
        value = value * 10 + (*p - L'0');
        // Checked after each digit, so the value is at most 2^40 before the next multiplication by
        // ten and cannot overflow. A larger figure counts as no length at all.
        if (value > (int64_t{1} << 40)) return -1;
    }
    return value;
}

DWORD StatusCode(HINTERNET request) {
    DWORD code = 0;
    DWORD size = sizeof code;
    if (!WinHttpQueryHeaders(request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                             WINHTTP_HEADER_NAME_BY_INDEX, &code, &size, WINHTTP_NO_HEADER_INDEX))
        return 0;
    return code;
}

}  // namespace

bool NetCon::SendRequest(const std::wstring& host, int32_t port, const std::wstring& path, std::string_view body,
                         std::string_view extraHeaders, int32_t flag) {
    if (host.empty()) return false;
    // Taken before anything can fail, so a failed attempt uses up its number too.
    const int32_t connectionId = nextConnectionId_++;
    // No agent of WinHTTP's own: the caller's header line is the request's
    // only User-Agent.
    WinHttpHandle session(WinHttpOpen(nullptr,
                                      IsLoopback(host) ? WINHTTP_ACCESS_TYPE_NO_PROXY
                                                       : WINHTTP_ACCESS_TYPE_DEFAULT_PROXY,
                                      WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0));
    if (!session) return false;
    WinHttpSetTimeouts(session.get(), kResolveTimeoutMs, kConnectTimeoutMs, kSendTimeoutMs, kReceiveTimeoutMs);
    // kDefaultPort (-1) and other values outside 0 to 65535 become 80. A 0 passes through, and
    // WinHTTP reads it as the default port as well.
    const INTERNET_PORT serverPort = port < 0 || port > 65535 ? INTERNET_DEFAULT_HTTP_PORT
                                                              : static_cast<INTERNET_PORT>(port);
    WinHttpHandle connection(WinHttpConnect(session.get(), host.c_str(), serverPort, 0));
    if (!connection) return false;
    const bool post = flag == kFlagPost;
    WinHttpHandle request(WinHttpOpenRequest(connection.get(), post ? L"POST" : L"GET", path.c_str(), nullptr,
                                             WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES, 0));
    if (!request) return false;
    if (!extraHeaders.empty()) {
        const std::wstring headers = Widen(extraHeaders);
        if (!WinHttpAddRequestHeaders(request.get(), headers.c_str(), static_cast<DWORD>(headers.size()),
                                      WINHTTP_ADDREQ_FLAG_ADD | WINHTTP_ADDREQ_FLAG_REPLACE))
            return false;
    }
    // The size is passed both as the data at hand and as the total, so the whole body goes out
    // with the send call and no separate write follows.
    const DWORD bodySize = post ? static_cast<DWORD>(body.size()) : 0;
    void* bodyData = post && !body.empty() ? const_cast<char*>(body.data()) : WINHTTP_NO_REQUEST_DATA;
    if (!WinHttpSendRequest(request.get(), WINHTTP_NO_ADDITIONAL_HEADERS, 0, bodyData, bodySize, bodySize, 0))
        return false;
    if (!WinHttpReceiveResponse(request.get(), nullptr)) return false;
    if (StatusCode(request.get()) != 200) return false;

    if (events_) events_->ConnectionOpen(connectionId);
    const int64_t announced = ContentLength(request.get());
    // Listeners see 0 for an unknown length, while announced keeps the -1 that the completeness
    // check below depends on.
    const int64_t dataLength = announced < 0 ? 0 : announced;
    if (events_ && !events_->ConnectionStart(connectionId, dataLength)) return false;

    int64_t received = 0;
    std::vector<char> buffer;
    for (;;) {
        DWORD available = 0;
        if (!WinHttpQueryDataAvailable(request.get(), &available)) return false;
        if (available == 0) break;
        buffer.resize(available);
        DWORD read = 0;
        if (!WinHttpReadData(request.get(), buffer.data(), available, &read)) return false;
        if (read == 0) break;
        received += read;
        // The view points into a buffer that the next chunk overwrites, so a handler must copy
        // what it wants to keep.
        if (events_ && !events_->DataArrival(connectionId, std::string_view(buffer.data(), read), dataLength))
            return false;
    }
    // A connection that closed early delivers less than announced: the
    // answer is incomplete, never a success.
    if (announced >= 0 && received != announced) return false;
    if (events_) events_->ConnectionEnd(connectionId, received);
    return true;
}

std::string NetCon::GetResponseField(std::string_view name, std::string_view answer) {
    return net::GetResponseField(name, answer);
}

}  // namespace veltrane::net
