// Whether a file on disk is an archive that holds a detected member. The
// file is read through the suite's own archive libraries of the program
// folder (Libraries\Zelvor.dll for ZIP, Libraries\Rundak.dll for RAR), which
// only list the members, and names are compared under the one rule that
// sanitises them for the scan's rows (outside/archivenames).
#pragma once

#include "outside/rundak/caller/rundak_library.h"
#include "outside/zelvor/caller/zelvor_library.h"

#include <optional>
#include <string>

namespace veltrane {

enum class MemberPresence {
    Held,     // an archive the readers open, holding the member
    NotHeld,  // no archive they open, or one without the member
    Unknown,  // could not be told: the file cannot be read now, or a reader is missing
};

class ArchiveReaders {
public:
    explicit ArchiveReaders(std::wstring programFolder) : programFolder_(std::move(programFolder)) {}

    // memberPath as the row stores it after the archive's "^^^".
    MemberPresence Holds(const std::wstring& archive, const std::wstring& memberPath) const;

private:
    void Load() const;

    std::wstring programFolder_;
    // Loaded at the first question, kept for the later ones.
    mutable bool loaded_ = false;
    mutable std::optional<zelvor::ZelvorLibrary> zip_;
    mutable std::optional<archive::RundakLibrary> rar_;
};

}  // namespace veltrane
