// A record set: the rows of one query, held in memory with a cursor, as a
// client-side cursor holds them. Record counts are exact, the cursor moves
// freely, and the set does not change when the table does.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace veltrane::db {

// NULL, integer, real, or text (UTF-8; blobs keep their raw bytes).
using FieldValue = std::variant<std::monostate, int64_t, double, std::string>;

// The value as text: integers in decimal, NULL as an empty text.
std::string ValueText(const FieldValue& value);

class Recordset {
public:
    Recordset(std::vector<std::string> columns, std::vector<std::vector<FieldValue>> rows);

    int32_t RecordCount() const { return static_cast<int32_t>(rows_.size()); }
    const std::vector<std::string>& columns() const { return columns_; }
    const std::vector<std::vector<FieldValue>>& rows() const { return rows_; }

    // Moves fail (and leave the cursor) where the cursor cannot go: past the
    // end, before the start, or to the first or last row of an empty set.
    bool MoveFirst();
    bool MoveLast();
    bool MoveNext();
    bool MovePrevious();
    // Before the first row, or an empty set.
    bool IsBof() const { return position_ < 0 || rows_.empty(); }
    // Past the last row, or an empty set.
    bool IsEof() const { return position_ >= static_cast<int64_t>(rows_.size()); }
    // Index of the current row; nothing at BOF or EOF.
    std::optional<size_t> CurrentRow() const;
    void MoveTo(size_t row) { position_ = static_cast<int64_t>(row); }
    void MoveToEnd() { position_ = static_cast<int64_t>(rows_.size()); }

    // Column names are matched without regard to ASCII case.
    std::optional<size_t> ColumnIndex(std::string_view name) const;
    // The named field of the current row; nothing at BOF, EOF or for an unknown column.
    std::optional<FieldValue> Field(std::string_view name) const;
    std::optional<std::string> FieldText(std::string_view name) const;

private:
    std::vector<std::string> columns_;
    std::vector<std::vector<FieldValue>> rows_;
    int64_t position_ = 0;
};

}  // namespace veltrane::db
