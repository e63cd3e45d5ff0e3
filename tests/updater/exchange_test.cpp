/*
 * Follows one exchange with the update server in the order it happens: the request text is built,
 * the answer is verified against the request's stamp, and a decision is drawn from its fields and
 * the installed versions. Verification takes both the field reader and the hash as arguments, and
 * the decision takes the field reader, so Field and FakeHash replace the real ones and Answer
 * builds matching texts. The last tests cover the number readers for narrow and wide texts.
 */
#include "updater/core/exchange.h"
#include "suite/text/numeric_text.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace veltrane::updater {

using suite::ParseLeadingNumber;
using suite::LeadingWholeNumber;
namespace {

// Answers are "name=value;" fields here; a stand-in hash tags its input so a
// test can see exactly what was hashed.
std::string Field(std::string_view name, std::string_view answer) {
    const std::string key = std::string(name) + "=";
    size_t at = answer.find(key);
    // A hit counts only at the start of the text or after a space or semicolon. Looking for app in
    // "myapp=1; app=2;" first hits position 2, which follows a y, and goes on to position 9.
    while (at != std::string_view::npos && at > 0 && answer[at - 1] != ' ' && answer[at - 1] != ';')
        at = answer.find(key, at + 1);
    // A missing field and a field with an empty value both give an empty text, so callers cannot
    // tell them apart.
    if (at == std::string_view::npos) return {};
    const size_t start = at + key.size();
    // A last field without its semicolon runs to the end of the answer.
    const size_t end = answer.find(';', start);
    return std::string(answer.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
}

std::string FakeHash(uint32_t algorithm, std::string_view text) {
    // Whatever is not kHashSha1 is labelled md5, so a wrong algorithm number shows up as a
    // mismatch only where SHA-1 was expected.
    return (algorithm == kHashSha1 ? "sha1(" : "md5(") + std::string(text) + ")";
}

std::string Answer(const std::string& resp, const std::string& stamp, const std::string& app = "2",
                   const std::string& db = "7") {
    // Both tags cover resp and the stamp, but with different fixed pieces around them and a
    // different algorithm. The stamp itself is not a field of the answer, so the checker has to
    // bring its own copy.
    return "resp=" + resp + "; app=" + app + "; db=" + db + "; tag-x=" + FakeHash(kHashSha1, resp + "V6" + stamp + "RUB3") +
           "; tag-y=" + FakeHash(kHashMd5, "Z8" + resp + "RUB6" + stamp) + ";";
}

TEST(RequestBody, HasTheFieldsOfEachRequestType) {
    RunValues values;
    values.installedProgVer = 2;
    values.installedDbVer = 0;
    // The request type is still the default here. The same values object then serves all three
    // bodies, and the exact comparisons show that fields of one type do not leak into another: app
    // and db are set from the start but appear only in the package request.
    EXPECT_EQ(BuildRequestBody(values, "abc"), "msg=0; uid=default; rdata=abc;");
    values.requestType = kRequestPackage;
    values.packageSelector = 1;
    EXPECT_EQ(BuildRequestBody(values, "abc"), "msg=2; uid=default; rdata=abc; app=2; db=0; ret=1;");
    values.requestType = kRequestFeedback;
    values.feedbackTid = 6;
    values.feedbackSType = 7;
    EXPECT_EQ(BuildRequestBody(values, "abc"), "msg=3; uid=default; rdata=abc; tid=6; stype=7; dist=0;");
}

TEST(RequestBody, StampTextFollowsTheDateLayout) {
    // Day 9 and hour 8 are padded to 09 and 08. The parts have no separators, so without the
    // padding the digits could be read in more than one way.
    EXPECT_EQ(RequestStampText(2026, "Dec", 9, 8, 14, 47), "TIMESTAMP#2026Dec09081447#");
}

TEST(ResponseCheck, AcceptsOnlyBothSaltedValuesOfThisStamp) {
    const std::string good = Answer("1", "stamp-1");
    EXPECT_TRUE(VerifyResponse(good, "stamp-1", Field, FakeHash));
    EXPECT_FALSE(VerifyResponse(good, "stamp-2", Field, FakeHash)) << "an answer to another request";

    std::string badY = good;
    // The replacement has the same length and touches one tag only, so the refusal proves that
    // this tag is compared by itself and not just the other one.
    badY.replace(badY.find("md5(Z8"), 6, "md5(Z9");
    EXPECT_FALSE(VerifyResponse(badY, "stamp-1", Field, FakeHash)) << "tag-x holds, tag-y does not";
    std::string badX = good;
    badX.replace(badX.find("V6"), 2, "V7");
    EXPECT_FALSE(VerifyResponse(badX, "stamp-1", Field, FakeHash));

    EXPECT_FALSE(VerifyResponse("resp=1;", "s", Field, FakeHash)) << "9 characters or fewer";
    // The hash returns "short" for any input and both tags say "short", so the comparison alone
    // would succeed. Only the minimum length can refuse this answer.
    EXPECT_FALSE(VerifyResponse("resp=1; tag-x=short; tag-y=short;", "s", Field,
                                [](uint32_t, std::string_view) { return std::string("short"); }))
        << "tags under 16 characters";
    EXPECT_FALSE(VerifyResponse(good, "stamp-1", Field, [](uint32_t, std::string_view) { return std::string(); }))
        << "a failed hash never matches";
}

// The server's three values are texts, not numbers, so that a row can hold something that is no
// number or does not fit 32 bits.
struct DecisionCase {
    const char* name;
    int32_t requestKind;
    int32_t updateMode;
    int32_t installedProg;
    int32_t installedDb;
    const char* resp;
    const char* app;
    const char* db;
    ResponseAction expected;
};

class DecisionTable : public ::testing::TestWithParam<DecisionCase> {};

TEST_P(DecisionTable, FollowsTheRunKindAndMode) {
    const auto& c = GetParam();
    RunValues values;
    values.requestKind = c.requestKind;
    values.updateMode = c.updateMode;
    values.installedProgVer = c.installedProg;
    values.installedDbVer = c.installedDb;
    // The stamp is arbitrary because deciding does not verify; that is a separate call with its
    // own test.
    const auto decision = DecideResponse(Answer(c.resp, "s", c.app, c.db), values, Field);
    EXPECT_EQ(decision.action, c.expected) << c.name;
}

// For an update run a newer program outweighs a newer database: with app 3 against 2 and db 7
// against 5 the result is NewerProgramOnly. For a version check with a newer database the mode
// picks the outcome: 0 fails, 1 takes the update, 2 records the versions. An installed database
// version of 0 leads to an update even when the server also reports 0. The limit rows sit one
// apart: 2147483647 is recorded, 2147483648 fails.
INSTANTIATE_TEST_SUITE_P(
    Runs, DecisionTable,
    ::testing::Values(
        DecisionCase{"update, newer db", kKindUpdate, 0, 2, 5, "1", "2", "7", ResponseAction::TakeUpdate},
        DecisionCase{"update, db current", kKindUpdate, 0, 2, 7, "1", "2", "7", ResponseAction::UpToDate},
        DecisionCase{"update, nothing installed", kKindUpdate, 0, 2, 0, "1", "2", "0", ResponseAction::TakeUpdate},
        DecisionCase{"update, newer program", kKindUpdate, 0, 2, 5, "1", "3", "7",
                     ResponseAction::NewerProgramOnly},
        DecisionCase{"check, current", kKindVersionCheck, 1, 2, 7, "2", "2", "7", ResponseAction::Nothing},
        DecisionCase{"check mode 0, newer db", kKindVersionCheck, 0, 2, 5, "1", "2", "7",
                     ResponseAction::FailUnknown},
        DecisionCase{"check mode 1, newer db", kKindVersionCheck, 1, 2, 5, "1", "2", "7",
                     ResponseAction::TakeUpdate},
        DecisionCase{"check mode 2, newer db", kKindVersionCheck, 2, 2, 5, "1", "2", "7",
                     ResponseAction::RecordLatest},
        DecisionCase{"check mode 1, newer program", kKindVersionCheck, 1, 2, 7, "1", "3", "7",
                     ResponseAction::Nothing},
        DecisionCase{"check mode 0, newer program", kKindVersionCheck, 0, 2, 7, "1", "3", "7",
                     ResponseAction::FailUnknown},
        DecisionCase{"check mode 2, newer program", kKindVersionCheck, 2, 2, 7, "1", "3", "7",
                     ResponseAction::RecordLatest},
        DecisionCase{"check, no db installed", kKindVersionCheck, 1, 2, 0, "9", "2", "0",
                     ResponseAction::TakeUpdate},
        DecisionCase{"resp 4", kKindUpdate, 1, 2, 5, "4", "2", "7", ResponseAction::FailUnknown},
        DecisionCase{"resp not a number", kKindUpdate, 1, 2, 5, "x", "2", "7", ResponseAction::FailUnknown},
        DecisionCase{"resp 2.6 rounds to 3", kKindUpdate, 1, 2, 5, " 2.6", "2", "7", ResponseAction::TakeUpdate},
        // A version beyond its 32-bit field is never recorded clamped.
        DecisionCase{"db beyond 32 bits", kKindUpdate, 1, 2, 5, "1", "2", "2147483648", ResponseAction::FailUnknown},
        DecisionCase{"app beyond 32 bits", kKindVersionCheck, 2, 2, 5, "1", "99999999999", "7",
                     ResponseAction::FailUnknown},
        DecisionCase{"db at the 32-bit limit", kKindVersionCheck, 2, 2, 5, "1", "2", "2147483647",
                     ResponseAction::RecordLatest}));

TEST(Decision, FeedbackAnswerAsksForNothing) {
    RunValues values;
    values.requestType = kRequestFeedback;
    // The answer reports versions like any other; the feedback request type alone settles the
    // outcome.
    EXPECT_EQ(DecideResponse(Answer("1", "s"), values, Field).action, ResponseAction::Nothing);
}

TEST(Decision, CarriesTheServersVersionsRounded) {
    RunValues values;
    values.updateMode = 2;
    const auto decision = DecideResponse(Answer("1", "s", "3.5", "12.5"), values, Field);
    // Halves go to the even neighbour: 3.5 becomes 4, while 12.5 becomes 12 and not 13.
    EXPECT_EQ(decision.serverProgVer, 4);
    EXPECT_EQ(decision.serverDbVer, 12);
}

TEST(NumericText, ReadsTheLeadingNumber) {
    // LeadingWholeNumber turns a text without a number into 0 and clamps one that is too large, so
    // its result cannot reveal either case. ParseLeadingNumber returns no value for a text without
    // a number, which keeps it apart from a real 0.
    EXPECT_EQ(LeadingWholeNumber("  42abc"), 42);
    EXPECT_EQ(LeadingWholeNumber("abc"), 0);
    EXPECT_EQ(LeadingWholeNumber("-3"), -3);
    EXPECT_EQ(LeadingWholeNumber("99999999999999999999"), INT32_MAX);
    EXPECT_FALSE(ParseLeadingNumber("").has_value());
    EXPECT_FALSE(ParseLeadingNumber(" - ").has_value());
}

// Counts and codes stored as wide texts (the engine's command line, the
// lists' threat counts, the installed database version).
TEST(NumericText, ReadsTheLeadingWholeNumberOfAWideText) {
    // The wide reader works in 64 bits and clamps at both ends. A result of 0 may mean a real
    // zero, an empty text or one that starts with a letter.
    EXPECT_EQ(suite::LeadingNumber(L"  12abc"), 12);
    EXPECT_EQ(suite::LeadingNumber(L" 12 threats"), 12);
    EXPECT_EQ(suite::LeadingNumber(L"-5"), -5);
    EXPECT_EQ(suite::LeadingNumber(L"x1"), 0);
    EXPECT_EQ(suite::LeadingNumber(L""), 0);
    EXPECT_EQ(suite::LeadingNumber(L"999999999999999999999999"), INT64_MAX);
    EXPECT_EQ(suite::LeadingNumber(L"-999999999999999999999999"), INT64_MIN);
}

}  // namespace
}  // namespace veltrane::updater
