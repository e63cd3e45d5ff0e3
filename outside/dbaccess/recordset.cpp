/*
 * Walks a cursor over rows already read and hands out their fields by name. The moves keep
 * position_ between -1 (before the first row) and the row count (past the last). CurrentRow turns
 * it into an index or nothing, and the field readers build on that.
 */
#include "outside/dbaccess/recordset.h"

#include <cstdio>

namespace veltrane::db {

namespace {

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

}  // namespace

std::string ValueText(const FieldValue& value) {
    if (const auto* i = std::get_if<int64_t>(&value)) return std::to_string(*i);
    if (const auto* d = std::get_if<double>(&value)) {
        char text[32];
        // Up to 15 significant digits without trailing zeros: 0.1 gives "0.1" and 2.0 gives "2".
        std::snprintf(text, sizeof text, "%.15g", *d);
        return text;
    }
    if (const auto* s = std::get_if<std::string>(&value)) return *s;
    return {};
}

Recordset::Recordset(std::vector<std::string> columns, std::vector<std::vector<FieldValue>> rows)
    : columns_(std::move(columns)), rows_(std::move(rows)) {}

bool Recordset::MoveFirst() {
    if (rows_.empty()) return false;
    position_ = 0;
    return true;
}

bool Recordset::MoveLast() {
    if (rows_.empty()) return false;
    position_ = static_cast<int64_t>(rows_.size()) - 1;
    return true;
}

// Stepping off the last row succeeds: with 3 rows the cursor goes from 2 to 3, and only the next
// call fails. Loops must therefore test IsEof, not this result.
bool Recordset::MoveNext() {
    if (IsEof()) return false;
    ++position_;
    return true;
}

// Likewise, row 0 steps to -1 with success; from past the end it returns to the last row.
bool Recordset::MovePrevious() {
    if (position_ < 0 || rows_.empty()) return false;
    --position_;
    return true;
}

std::optional<size_t> Recordset::CurrentRow() const {
    if (position_ < 0 || IsEof()) return std::nullopt;
    return static_cast<size_t>(position_);
}

std::optional<size_t> Recordset::ColumnIndex(std::string_view name) const {
    // When two columns share a name, the first one is taken.
    for (size_t i = 0; i < columns_.size(); ++i)
        if (SameNameIgnoringCase(columns_[i], name)) return i;
    return std::nullopt;
}

std::optional<FieldValue> Recordset::Field(std::string_view name) const {
    const auto row = CurrentRow();
    const auto column = ColumnIndex(name);
    if (!row || !column) return std::nullopt;
    return rows_[*row][*column];
}

std::optional<std::string> Recordset::FieldText(std::string_view name) const {
    const auto value = Field(name);
    if (!value) return std::nullopt;
    return ValueText(*value);
}

}  // namespace veltrane::db
