// The local update server seen from a Windows test: its port, its control
// file (how it answers) and the requests it has recorded byte for byte.
// run-with-server starts it and hands both over in the environment.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace veltrane::testing {

class TestServer {
public:
    TestServer();
    bool available() const { return port_ > 0; }
    int port() const { return port_; }

    // Replaces the control file: "answer", "resp", "app", "db", "package",
    // "text", "sigs" (see update_server.py).
    void Control(const std::map<std::string, std::string>& values) const;
    // The update text the server sends; nothing restores its default text.
    void UpdateText(const std::string& bytes) const;
    void DefaultUpdateText() const;
    // Every request since the last Forget, in arrival order.
    std::vector<std::string> Requests() const;
    void ForgetRequests() const;

private:
    int port_ = 0;
    std::filesystem::path folder_;
};

// The body of a recorded request (after the blank line).
std::string RequestBody(const std::string& request);
// The request line and headers, up to the blank line.
std::string RequestHead(const std::string& request);

}  // namespace veltrane::testing
