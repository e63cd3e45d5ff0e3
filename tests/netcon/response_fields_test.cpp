/*
 * Runs a table of answers through GetResponseField, one generated test per row. A row holds a
 * whole answer, the field asked for and the value expected back. An absent field, an empty value
 * and an empty name all expect the empty string, so the result alone does not tell a caller which
 * it was.
 */
#include "outside/netcon/response_fields.h"

#include <gtest/gtest.h>

namespace veltrane::net {
namespace {

struct FieldCase {
    const char* name;
    const char* answer;
    const char* field;
    const char* value;
};

class ResponseFields : public ::testing::TestWithParam<FieldCase> {};

TEST_P(ResponseFields, FindTheNamedValue) {
    const auto& c = GetParam();
    // The generated tests are told apart by index, so the row's name goes into the failure text.
    EXPECT_EQ(GetResponseField(c.field, c.answer), c.value) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Answers, ResponseFields,
    ::testing::Values(FieldCase{"first", "resp=1; app=2; db=7;", "resp", "1"},
                      FieldCase{"after a blank", "resp=1; app=2; db=7;", "db", "7"},
                      FieldCase{"line breaks separate too", "resp=1\r\ntag-x=ab cd\r\n", "tag-x", "ab cd"},
                      FieldCase{"value kept as it stands", "resp= 2 ;", "resp", " 2 "},
                      FieldCase{"absent", "resp=1;", "db", ""},
                      FieldCase{"a name inside another is no match", "xdb=5; db=6;", "db", "6"},
                      FieldCase{"a name inside a value is no match", "tag-x=db=9; db=3;", "db", "3"},
                      FieldCase{"empty value", "db=; resp=1", "db", ""},
                      FieldCase{"no separator at the end", "resp=1; db=12", "db", "12"},
                      FieldCase{"the first of two", "db=1; db=2;", "db", "1"},
                      FieldCase{"empty name", "=1;", "", ""},
                      FieldCase{"empty answer", "", "resp", ""}));

}  // namespace
}  // namespace veltrane::net
