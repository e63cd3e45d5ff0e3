// The values one run of the updater carries from its command line through
// its requests: what is asked for, what is installed, and which answer the
// request in flight expects.
#pragma once

#include <cstdint>
#include <string>

namespace veltrane::updater {

// "msg=" of a request.
enum RequestType : int32_t { kRequestFirst = 0, kRequestPackage = 2, kRequestFeedback = 3 };
// How the answer to a first request is treated.
enum RequestKind : int32_t { kKindVersionCheck = 0, kKindUpdate = 2 };
// Which package file and member a download uses.
enum PackageTarget : int32_t { kTargetNone = 0, kTargetDatabase = 1, kTargetApplication = 2 };

struct RunValues {
    std::string userId = "default";
    int32_t requestType = kRequestFirst;
    int32_t requestKind = kKindVersionCheck;
    int32_t packageSelector = 0;  // "ret=": 0 database package, 1 application package
    int32_t packageTarget = kTargetNone;
    int32_t installedProgVer = 0;
    int32_t installedDbVer = 0;  // 0: no database installed yet
    int32_t updateMode = 0;      // 0 off, 1 take updates, 2 record what the server has
    int32_t feedbackTid = 0;
    int32_t feedbackSType = 0;
    bool fileMode = false;      // the answer in flight is a package written to a file
    bool textMode = false;      // the answer in flight is an update text
    bool textReceived = false;  // ... and it has arrived
};

}  // namespace veltrane::updater
