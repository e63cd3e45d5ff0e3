// The conversation with the update server, without any transport: the
// request body, the salted check of an answer, and what a checked answer
// asks the run to do.
#pragma once

#include "updater/core/run_values.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace veltrane::updater {

inline constexpr uint32_t kHashSha1 = 0x8004;  // the CryptoAPI algorithm identifiers
inline constexpr uint32_t kHashMd5 = 0x8003;

inline constexpr const char* kRequestPath = "/api21";
inline constexpr const char* kUserAgentHeader = "User-Agent: Veltrane Extended Network Agent 2.1\r\n";

// Lower-case hex digest of the text's bytes; empty when hashing failed.
using HashFunction = std::function<std::string(uint32_t algorithm, std::string_view text)>;
// The value of a named field of an answer; empty when it is absent.
using FieldReader = std::function<std::string(std::string_view name, std::string_view answer)>;

// "TIMESTAMP#" + the local time as YYYYMMMDDHHNNSS + "#": the text whose
// SHA-1 is the request stamp. monthName is the locale's abbreviation.
std::string RequestStampText(int year, std::string_view monthName, int day, int hour, int minute, int second);

std::string BuildRequestBody(const RunValues& values, std::string_view stamp);

// True when the answer carries the two check values that only the server can
// compute for this request's stamp.
bool VerifyResponse(std::string_view answer, std::string_view stamp, const FieldReader& field,
                    const HashFunction& hash);

enum class ResponseAction {
    Nothing,          // up to date after a version check, feedback answered, newer program with mode 1
    FailUnknown,      // Status 9: "resp" not a number or not accepted, or an update with mode 0
    UpToDate,         // Status 30
    RecordLatest,     // LstApp and LstDB
    TakeUpdate,       // fetch the database update
    NewerProgramOnly, // a database update found a newer program, which this updater cannot take
};

struct ResponseDecision {
    ResponseAction action = ResponseAction::Nothing;
    int32_t serverProgVer = 0;
    int32_t serverDbVer = 0;
};

// What a verified answer to a first request asks for.
ResponseDecision DecideResponse(std::string_view answer, const RunValues& values, const FieldReader& field);

}  // namespace veltrane::updater
