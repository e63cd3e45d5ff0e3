// Building SQL texts safely. The callers of the database layer build their
// statements from table, field and condition texts; every value that comes
// from outside (a path, a threat name, a date) goes through SqlQuote so that
// an apostrophe in it is stored intact and can never end the literal early.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace veltrane::db {

// 'text' with every apostrophe doubled: O'Brien -> 'O''Brien'.
std::wstring SqlQuote(std::wstring_view text);
std::string SqlQuote(std::string_view text);

// column='value' with the value quoted, for conditions and assignments.
std::wstring SqlEquals(std::wstring_view column, std::wstring_view value);

// 'a','b','c': the values list of an insert, each value quoted.
std::wstring SqlValueList(std::initializer_list<std::wstring_view> values);

// "name" with embedded double quotes doubled: a column name as an identifier.
std::string SqlIdentifier(std::string_view name);

// The layer speaks UTF-16 to its callers and UTF-8 to SQLite. Unpaired
// surrogates become U+FFFD rather than being dropped silently.
std::string ToUtf8(std::wstring_view text);
std::wstring FromUtf8(std::string_view text);

}  // namespace veltrane::db
