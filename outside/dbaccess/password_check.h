// The database password. SQLite has no encryption of its own; a database of
// the suite carries a salted PBKDF2-HMAC-SHA-256 check value of its password
// in the table DBGUARD, and the layer refuses to open the file unless the
// password given derives the same value. This keeps a wrong password failing
// as it must; it does not hide the file's content from anyone who can read it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace veltrane::db {

inline constexpr const char* kGuardTableSql =
    "CREATE TABLE DBGUARD (SALT TEXT NOT NULL, ROUNDS INTEGER NOT NULL, CHECKVALUE TEXT NOT NULL);";
inline constexpr uint32_t kDefaultGuardRounds = 10000;

struct PasswordCheck {
    std::string saltHex;   // lower-case hex of the salt bytes
    uint32_t rounds = 0;   // PBKDF2 iterations
    std::string checkHex;  // lower-case hex of the 32-byte derived key
};

// The password is taken as its UTF-8 bytes.
PasswordCheck MakePasswordCheck(std::wstring_view password, std::span<const uint8_t> salt, uint32_t rounds);
// False for a malformed stored check (bad hex, no rounds) as well as a wrong password.
bool PasswordMatches(const PasswordCheck& stored, std::wstring_view password);

std::string ToHex(std::span<const uint8_t> bytes);
std::optional<std::vector<uint8_t>> FromHex(std::string_view hex);

}  // namespace veltrane::db
