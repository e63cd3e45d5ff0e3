// Databases made by tools/make-databases with options (the build makes them
// under testdata/made-databases): the rows given are there and are found.
#include "engine/database/byte_pattern_list.h"
#include "engine/database/dbase.h"
#include "outside/dbaccess/schema.h"

#include <gtest/gtest.h>

#include <windows.h>

using namespace veltrane;
using namespace veltrane::engine;

namespace {

std::filesystem::path MadeFolder() {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    return std::filesystem::path(self).parent_path().parent_path() / L"testdata" / L"made-databases";
}

TEST(MadeDatabases, GivenAndGeneratedSignatureRowsAreLookedUp) {
    DBase db;
    ASSERT_TRUE(db.OpenDatabase((MadeFolder() / db::schema::kSignatureFile).wstring(), L"",
                                db::schema::kSignaturePassword));
    ASSERT_TRUE(db.InitSignatureProcessing(L"VIRSIGS", L"SIGNATURE", L"HLEN", 32, L"SIGNATURE,HLEN"));
    EXPECT_EQ(db.GetSignatureCount(), 2002.0);  // version row, given row, 2000 generated
    // The builder stores digests in lower case, as the engine asks for them.
    EXPECT_TRUE(db.IsSignatureExists2("0123456789abcdef0123456789abcdef", 4096));
    EXPECT_EQ(db.ReadRecordInDirect(L"VIRSIGS", L"NAME", L"SIGNATURE='0123456789abcdef0123456789abcdef'", L"NAME"),
              L"Trojan.Given");
}

TEST(MadeDatabases, GivenPatternFollowsTheStandardTestPattern) {
    const auto patterns = LoadBytePatterns(MadeFolder());
    ASSERT_TRUE(patterns);
    ASSERT_EQ(patterns->size(), 2u);
    EXPECT_EQ((*patterns)[0].bytes.size(), 68u);
    EXPECT_EQ((*patterns)[1].name, "Given.Pattern");
}

}  // namespace
