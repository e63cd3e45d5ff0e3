// NetCon against the local update server: the request as it leaves, the
// events in order, and the answer's bytes unchanged.
#include "outside/netcon/net_con.h"

#include "tests/updater/test_server.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace veltrane::net {
namespace {

using testing::RequestBody;
using testing::RequestHead;
using testing::TestServer;

// Sends requests through NetCon to a local test server and checks both ends of the exchange: the
// request as the server recorded it, and the callbacks as EventLog noted them. The fixture resets
// the server before each test, so a canned answer or a recorded request does not carry over. Tests
// then choose the server's behaviour, call Send, and compare the log with the expected order of
// open, start, data and end. The header text here is both passed to SendRequest and searched for
// in the request that arrived.
constexpr char kAgent[] = "User-Agent: Veltrane Extended Network Agent 2.1\r\n";

// Keeps the callbacks as short strings, so that a whole exchange can be compared with one list.
class EventLog : public NetConEvents {
public:
    void ConnectionOpen(int32_t id) override { events.push_back("open"); }
    bool ConnectionStart(int32_t id, int64_t length) override {
        events.push_back("start " + std::to_string(length));
        // A test sets this to false to refuse the answer at its start.
        return acceptStart;
    }
    bool DataArrival(int32_t id, std::string_view data, int64_t) override {
        // Successive pieces are logged as one "data", because how an answer is split on the way is
        // not fixed. back() needs an earlier entry, so data must not be the first event.
        if (events.back() != "data") events.push_back("data");
        body.append(data);
        return true;
    }
    void ConnectionEnd(int32_t id, int64_t length) override { events.push_back("end " + std::to_string(length)); }

    bool acceptStart = true;
    std::vector<std::string> events;
    std::string body;
};

class NetConServer : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here ends SetUp and keeps the test body from running without a server.
        ASSERT_TRUE(server_.available()) << "run through run-with-server";
        server_.Control({});
        server_.DefaultUpdateText();
        // Comes last, so that a test counting requests sees only its own.
        server_.ForgetRequests();
    }
    // Each call uses a new connection that is gone on return, so the log can be read straight
    // afterwards. The log must outlive the call, since NetCon is handed its address.
    bool Send(const std::string& body, EventLog& log) {
        NetCon connection(&log);
        return connection.SendRequest(L"127.0.0.1", server_.port(), L"/api21", body, kAgent, kFlagPost);
    }

    TestServer server_;
};

TEST_F(NetConServer, DeliversEveryByteOfTheAnswerInOrder) {
    std::string bytes;
    // 300 rounds of 256 values make 76800 bytes, with zeros and line ends among them, so a text
    // conversion or a stop at a zero byte would show.
    for (int round = 0; round < 300; ++round)
        for (int b = 0; b < 256; ++b) bytes.push_back(static_cast<char>(b));
    server_.UpdateText(bytes);
    EventLog log;
    ASSERT_TRUE(Send("msg=2; uid=default; rdata=x; app=2; db=1; ret=0;", log));
    EXPECT_EQ(log.events, (std::vector<std::string>{"open", "start " + std::to_string(bytes.size()), "data",
                                                     "end " + std::to_string(bytes.size())}));
    // Compared inside EXPECT_TRUE so that a failure does not print both long byte strings.
    EXPECT_TRUE(log.body == bytes) << "the answer's bytes changed on the way";
}

TEST_F(NetConServer, SendsTheBodyAndTheOneHeaderAsGiven) {
    EventLog log;
    const std::string body = "msg=0; uid=default; rdata=0123456789abcdef0123456789abcdef01234567;";
    ASSERT_TRUE(Send(body, log));
    const auto requests = server_.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(RequestBody(requests[0]), body);
    const std::string head = RequestHead(requests[0]);
    // rfind with position 0 matches only at the very beginning, so this is a prefix test.
    EXPECT_EQ(head.rfind("POST /api21 HTTP/1.1\r\n", 0), 0u) << head;
    const size_t agent = head.find(kAgent);
    ASSERT_NE(agent, std::string::npos) << head;
    // Searching on from just past the found header shows whether a second one was added after it.
    EXPECT_EQ(head.find("User-Agent", agent + 1), std::string::npos) << head;
    EXPECT_NE(head.find("Content-Length: " + std::to_string(body.size()) + "\r\n"), std::string::npos) << head;
}

TEST_F(NetConServer, IncompleteOrRefusedAnswersAreFailures) {
    struct Case {
        const char* name;
        std::map<std::string, std::string> control;
        std::string body;
        bool acceptStart;
        // Only the beginning of the log is compared; what follows may depend on how far the answer
        // got. An empty list demands nothing.
        std::vector<std::string> firstEvents;
    } cases[] = {
        {"cut off mid-body", {{"package", "truncated"}}, "msg=2; db=0;", true, {"open"}},
        {"closed without an answer", {{"answer", "drop"}}, "msg=0;", true, {}},
        {"HTTP error", {{"answer", "status500"}}, "msg=0;", true, {}},
        {"start refused", {}, "msg=0;", false, {"open"}},
    };
    for (const auto& c : cases) {
        server_.Control(c.control);
        EventLog log;
        log.acceptStart = c.acceptStart;
        EXPECT_FALSE(Send(c.body, log)) << c.name;
        // Fatal, because std::equal below reads as many log entries as firstEvents has.
        ASSERT_GE(log.events.size(), c.firstEvents.size()) << c.name;
        EXPECT_TRUE(std::equal(c.firstEvents.begin(), c.firstEvents.end(), log.events.begin())) << c.name;
        // An end event would tell the listener that the answer is complete, so none may appear in
        // a failed exchange.
        for (const auto& event : log.events) EXPECT_EQ(event.rfind("end", 0), std::string::npos) << c.name;
        if (!c.acceptStart) {
            // Once the start is refused, no data may be delivered.
            EXPECT_TRUE(log.body.empty()) << c.name;
        }
    }
}

TEST_F(NetConServer, ConnectionTestReachesTheServerOnly) {
    EXPECT_TRUE(NetCon::IsConnected(L"127.0.0.1", server_.port()));
    // Relies on nothing listening on port 1 of the local machine.
    EXPECT_FALSE(NetCon::IsConnected(L"127.0.0.1", 1));
    EXPECT_FALSE(NetCon::IsConnected(L"", server_.port()));
    EventLog log;
    // Without a connection not even "open" is reported, unlike the refused start above, where the
    // log begins with it.
    EXPECT_FALSE(NetCon(&log).SendRequest(L"127.0.0.1", 1, L"/api21", "msg=0;", kAgent, kFlagPost));
    EXPECT_TRUE(log.events.empty());
}

}  // namespace
}  // namespace veltrane::net
