/*
 * Builds a request, collects the answer through the network events, then checks it and acts on it.
 * The flags in context_.values steer both sending and receiving: with fileMode the data goes to
 * packageFile_, otherwise it gathers in responseText_. TakeUpdate changes those flags and calls
 * ExecuteUpdate again from inside the first call, which replaces requestStamp_ and responseText_.
 * A package is installed within that nested call, while an update text is left in responseText_
 * for InstallIncremental once the call has returned.
 */
#include "updater/program/update_session.h"

#include "outside/cryptohash/crypto_hash.h"
#include "outside/netcon/response_fields.h"
#include "updater/program/config_entries.h"
#include "updater/program/run_environment.h"
#include "updater/program/signature_stores.h"

#include <climits>

namespace veltrane::updater {

namespace {

constexpr DWORD kProgressIntervalMs = 2000;
// Answers and update texts are held in memory: far more than any real one,
// and a server that sends without end is cut off instead of exhausting it.
constexpr size_t kMaxAnswerBytes = size_t{64} << 20;

std::string Hash(uint32_t algorithm, std::string_view text) {
    if (text.empty()) return {};
    return crypto::HashText(algorithm, text).value_or(std::string());
}

std::string Field(std::string_view name, std::string_view answer) { return net::GetResponseField(name, answer); }

// Negative values become 0 and large ones stop at the limit: -1 gives 0, and 3000000000 gives
// 2147483647.
int32_t ClampToInt32(int64_t value) {
    return value > INT32_MAX ? INT32_MAX : static_cast<int32_t>(value < 0 ? 0 : value);
}

}  // namespace

std::string UpdateSession::MakeRequestStamp() const {
    SYSTEMTIME now;
    GetLocalTime(&now);
    wchar_t month[32] = {};
    GetDateFormatW(LOCALE_USER_DEFAULT, 0, &now, L"MMM", month, 32);
    std::string monthText;
    // The month abbreviation follows the user's locale, so characters outside ASCII are possible;
    // each becomes "?" to keep one byte per character. If GetDateFormatW fails, the zeroed buffer
    // gives an empty month.
    for (const wchar_t* p = month; *p; ++p) monthText.push_back(*p < 128 ? static_cast<char>(*p) : '?');
    return Hash(kHashSha1, RequestStampText(now.wYear, monthText, now.wDay, now.wHour, now.wMinute, now.wSecond));
}

void UpdateSession::ExecuteUpdate() {
    auto& values = context_.values;
    // Taken once per request and kept, because VerifyResponse needs the same stamp that went into
    // the body; one made after the answer could differ by a second.
    requestStamp_ = MakeRequestStamp();
    const std::string body = BuildRequestBody(values, requestStamp_);
    responseText_.clear();
    values.textReceived = false;

    if (!net::NetCon::IsConnected(context_.server.host, context_.server.port)) {
        context_.status.Status(UpdStatusNoConnection);
        return;
    }
    // The connection events run during this call, so the mode flags must be set before it, and the
    // answer is in responseText_ or the package file when it returns.
    const bool sent = network_.SendRequest(context_.server.host, context_.server.port,
                                           L"/api21", body, kUserAgentHeader,
                                           net::kFlagPost);
    if (!sent) {
        // Also a download that never started or broke off: the package file
        // is incomplete and is never installed.
        packageFile_.Close();
        context_.status.Status(UpdStatusRequestFailed);
        return;
    }
    if (values.fileMode) {
        InstallPackage();
    } else if (values.textMode) {
        // The text is only handed over here. The flag tells TakeUpdate that this request got
        // through, since a failed one returns earlier with the flag still false.
        values.textReceived = true;
    } else if (VerifyResponse(responseText_, requestStamp_, Field, Hash)) {
        HandleResponse(responseText_);
    } else {
        context_.status.Status(UpdStatusAuthFailed);
    }
}

void UpdateSession::ConnectionOpen(int32_t) {
    if (!context_.values.fileMode) return;
    // Has to come before ConnectionStart, which opens the package file in this folder.
    ResetWorkFolder(context_.workFolder);
    context_.status.Progress(0);
}

bool UpdateSession::ConnectionStart(int32_t, int64_t dataLength) {
    if (!context_.values.fileMode) return dataLength <= static_cast<int64_t>(kMaxAnswerBytes);
    // Progress and DSize are 32-bit values.
    if (dataLength > INT32_MAX) return false;
    context_.status.DownloadSize(ClampToInt32(dataLength));
    // Makes the first block of this download report at once, whatever tick an earlier download
    // left in nextProgressTick_.
    progressWritten_ = false;
    return packageFile_.Open(context_.workFolder + L"\\" + PackageFileName(context_.values.packageTarget), dataLength);
}

bool UpdateSession::DataArrival(int32_t, std::string_view data, int64_t) {
    if (!context_.values.fileMode) {
        // ConnectionStart checked only the announced length; this counts the bytes that really
        // arrive. A total of exactly 67108864 bytes is still accepted.
        if (responseText_.size() + data.size() > kMaxAnswerBytes) return false;
        responseText_.append(data);
        return true;
    }
    if (!packageFile_.Write(data)) return false;
    const DWORD now = GetTickCount();
    // Signed difference: correct across the wrap of the millisecond counter.
    if (!progressWritten_ || static_cast<int32_t>(now - nextProgressTick_) >= 0) {
        progressWritten_ = true;
        // Limits the registry writes to about one every two seconds, however small the blocks are.
        nextProgressTick_ = now + kProgressIntervalMs;
        context_.status.Progress(ClampToInt32(packageFile_.received()));
    }
    return true;
}

void UpdateSession::ConnectionEnd(int32_t, int64_t) {
    if (!context_.values.fileMode) return;
    // The interval in DataArrival may have skipped the last blocks, so the final count is written
    // here.
    context_.status.Progress(ClampToInt32(packageFile_.received()));
    PausedWait(3000);
    packageFile_.Close();
}

void UpdateSession::HandleResponse(const std::string& answer) {
    // The answer refers to responseText_, which the nested ExecuteUpdate clears, so all that is
    // needed from it is taken into the decision first.
    const ResponseDecision decision = DecideResponse(answer, context_.values, Field);
    switch (decision.action) {
    case ResponseAction::Nothing:
        return;
    case ResponseAction::FailUnknown:
        context_.status.Status(UpdStatusUnknownResponse);
        return;
    case ResponseAction::NewerProgramOnly:
        // The program must be updated outside the suite first; a final
        // status ends the main program's wait instead of leaving it to time out.
        context_.status.Status(UpdStatusUnknownResponse);
        return;
    case ResponseAction::UpToDate:
        context_.status.Status(UpdStatusUpToDate);
        return;
    case ResponseAction::RecordLatest:
        context_.status.LatestVersions(decision.serverProgVer, decision.serverDbVer);
        return;
    case ResponseAction::TakeUpdate:
        TakeUpdate(decision);
        return;
    }
}

void UpdateSession::TakeUpdate(const ResponseDecision& decision) {
    auto& values = context_.values;
    // The new version and the zeroed counters go out before the status, so a process that polls
    // and sees "update found" does not read figures from an earlier run.
    context_.status.PendingVersion(decision.serverDbVer);
    context_.status.Progress(0);
    context_.status.DownloadSize(0);
    context_.status.Status(UpdStatusUpdateFound);

    // An installed version of 1 or more asks for an update text, while 0 asks for the full
    // package: version 5 sets textMode, version 0 sets fileMode. These values must be complete
    // before ExecuteUpdate, which builds the request body from them.
    if (values.installedDbVer > 0) values.textMode = true;
    values.packageTarget = kTargetDatabase;
    values.requestType = kRequestPackage;
    values.requestKind = kKindUpdate;
    values.packageSelector = 0;
    if (values.installedDbVer < 1) values.fileMode = true;
    PausedWait(3000);
    ExecuteUpdate();
    if (values.textMode && values.textReceived) InstallIncremental();
}

void UpdateSession::InstallIncremental() {
    const UpdateText text = ParseUpdateText(responseText_);
    responseText_.clear();
    if (!text.hasValidPart) {
        // Nothing in it can be trusted to be an update: no store changes and
        // no version recorded.
        context_.status.Status(UpdStatusUnknownResponse);
        return;
    }
    // Fixed figures, not measurements: the whole text has already arrived by now.
    context_.status.Progress(10);
    context_.status.DownloadSize(100000);
    PausedWait(5000);
    context_.status.Status(UpdStatusDownloaded);
    PausedWait(5000);
    context_.status.Status(UpdStatusStopping);
    PausedWait(5000);
    if (!ApplySignatureEntries(SignatureDatabasePath(), PatternFilePath(), text.entries)) {
        context_.status.Status(UpdStatusUnknownResponse);
        return;
    }
    // Recorded only after the stores have taken the entries; done earlier, a failed install would
    // leave a version on record that was never applied.
    RecordInstalledVersion(VersionOf(text));
    context_.status.Status(UpdStatusReplacing);
    PausedWait(5000);
    context_.status.Status(UpdStatusFinished);
}

files::InstalledVersion VersionOf(const UpdateText& text) { return {text.versionNumber, text.versionText}; }

void UpdateSession::RecordInstalledVersion(const files::InstalledVersion& version) {
    const int32_t recorded = RecordDatabaseVersion(context_.configDb, version.number, version.text);
    // The next version check compares against DBVar: without this it would
    // find the database missing and take the full package on every check.
    const int32_t onRecord = context_.status.ReadVersion(L"DBVar").value_or(0);
    // DBVar is only ever raised here: with 10 on record, 12 is written and 8 is not. A missing
    // value counts as 0.
    if (recorded > onRecord) context_.status.WriteVersion(L"DBVar", recorded);
}

std::wstring UpdateSession::SignatureDatabasePath() const { return context_.programFolder + L"\\System\\sigexf.db"; }
std::wstring UpdateSession::PatternFilePath() const { return context_.programFolder + L"\\System\\bytexf.db"; }

}  // namespace veltrane::updater
