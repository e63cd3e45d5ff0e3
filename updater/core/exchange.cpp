/*
 * Builds the text of a request and judges the answer to it, keeping no state between calls. Field
 * reading and hashing are passed in as functions, and the run's values are only read. The stamp
 * ties the steps together: the one put into BuildRequestBody must also be given to VerifyResponse,
 * because both check values are computed over it. DecideResponse does not repeat that check, so it
 * belongs after it.
 */
#include "updater/core/exchange.h"

#include "suite/text/numeric_text.h"

#include <cstdio>

namespace veltrane::updater {

using suite::ParseLeadingNumber;
using suite::LeadingNumber;
using suite::RoundToInt32;
using suite::FittingWholeNumber;
using suite::TrimBlanks;

namespace {

std::string TwoDigits(int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d", value);
    return text;
}

}  // namespace

// Numbers are padded with zeros to a fixed width, so 2024, "Mar", 5, 9, 7, 3 gives
// "TIMESTAMP#2024Mar05090703#".
std::string RequestStampText(int year, std::string_view monthName, int day, int hour, int minute, int second) {
    char yearText[16];
    std::snprintf(yearText, sizeof yearText, "%04d", year);
    std::string text = "TIMESTAMP#";
    text += yearText;
    text += monthName;
    text += TwoDigits(day) + TwoDigits(hour) + TwoDigits(minute) + TwoDigits(second);
    text += "#";
    return text;
}

// The common head is followed by fields that depend on the type: type 2 adds the installed
// versions and the package selector, type 3 the feedback numbers, and type 0 nothing.
std::string BuildRequestBody(const RunValues& values, std::string_view stamp) {
    std::string body = "msg=" + std::to_string(values.requestType) + "; uid=" + values.userId + "; rdata=";
    body += stamp;
    body += ";";
    if (values.requestType == kRequestPackage) {
        body += " app=" + std::to_string(values.installedProgVer) + "; db=" + std::to_string(values.installedDbVer) +
                "; ret=" + std::to_string(values.packageSelector) + ";";
    } else if (values.requestType == kRequestFeedback) {
        body += " tid=" + std::to_string(values.feedbackTid) + "; stype=" + std::to_string(values.feedbackSType) +
                "; dist=0;";
    }
    return body;
}

bool VerifyResponse(std::string_view answer, std::string_view stamp, const FieldReader& field,
                    const HashFunction& hash) {
    if (answer.size() <= 9) return false;
    const std::string x(TrimBlanks(field("tag-x", answer)));
    const std::string y(TrimBlanks(field("tag-y", answer)));
    // The hash function returns an empty text on failure. Demanding 16 characters here keeps an
    // answer with empty check values from matching such a failed hash.
    if (x.size() < 16 || y.size() < 16) return false;
    // Unlike the check values, resp is not trimmed: it enters both hashes exactly as the reader
    // returned it.
    const std::string resp = field("resp", answer);
    std::string sha1Text = resp + "V6";
    sha1Text += stamp;
    sha1Text += "RUB3";
    if (hash(kHashSha1, sha1Text) != x) return false;
    std::string md5Text = "Z8" + resp + "RUB6";
    md5Text += stamp;
    return hash(kHashMd5, md5Text) == y;
}

ResponseDecision DecideResponse(std::string_view answer, const RunValues& values, const FieldReader& field) {
    ResponseDecision decision;
    const auto code = ParseLeadingNumber(field("resp", answer));
    if (!code) {
        decision.action = ResponseAction::FailUnknown;
        return decision;
    }
    const int32_t resp = RoundToInt32(*code);
    if (resp != 1 && resp != 2 && resp != 3 && resp != 9) {
        decision.action = ResponseAction::FailUnknown;
        return decision;
    }
    // For package and feedback requests an accepted code is all that counts; the action stays
    // Nothing and both server versions stay 0.
    if (values.requestType != kRequestFirst) return decision;

    const std::string appText = field("app", answer);
    const std::string dbText = field("db", answer);
    // A version beyond its 32-bit field would be recorded clamped (TmpVar,
    // LstDB, the installed version) and hide every later one: the answer is
    // not understood.
    const auto appVersion = FittingWholeNumber(appText);
    const auto dbVersion = FittingWholeNumber(dbText);
    if (!appVersion || !dbVersion) {
        decision.action = ResponseAction::FailUnknown;
        return decision;
    }
    const double app = LeadingNumber(appText);
    const double db = LeadingNumber(dbText);
    decision.serverProgVer = *appVersion;
    decision.serverDbVer = *dbVersion;
    const bool newerProgram = app > values.installedProgVer;
    // With no database installed (0) this is false whatever the server offers, so a first database
    // is still fetched. With 5 installed, an offered 5 is current and a 6 is not.
    const bool databaseCurrent = values.installedDbVer != 0 && !(db > values.installedDbVer);

    if (values.requestKind == kKindUpdate) {
        if (newerProgram) {
            decision.action = ResponseAction::NewerProgramOnly;
        } else if (databaseCurrent) {
            decision.action = ResponseAction::UpToDate;
        } else {
            decision.action = ResponseAction::TakeUpdate;
        }
        return decision;
    }
    if (values.requestKind != kKindVersionCheck) return decision;

    // The update mode is consulted only when the server has something newer. In a version check
    // with a current program and database, even mode 0 ends in Nothing and not in FailUnknown.
    auto byMode = [&](ResponseAction onTake) {
        switch (values.updateMode) {
        case 1: return onTake;
        case 2: return ResponseAction::RecordLatest;
        default: return ResponseAction::FailUnknown;
        }
    };
    // The program is tested before the database, so a newer program hides a newer database: mode 1
    // then does nothing, and mode 2 records the versions.
    if (newerProgram) {
        decision.action = byMode(ResponseAction::Nothing);
    } else if (databaseCurrent) {
        decision.action = ResponseAction::Nothing;
    } else {
        decision.action = byMode(ResponseAction::TakeUpdate);
    }
    return decision;
}

}  // namespace veltrane::updater
